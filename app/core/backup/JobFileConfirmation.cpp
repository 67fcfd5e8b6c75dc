// The job is read as the runner reads it (without composing its archive path, which would make its
// folder); the archive is named by its folder and name as the job file holds them.
#include "core/backup/JobFileConfirmation.h"

#include <QFileInfo>

#include "core/backup/BackupJobFile.h"
#include "core/backup/BackupJobPaths.h"
#include "platform/Prompter.h"

namespace quova {

// Turns a job file into a text the user can judge, then asks whether to run it. question() returns
// that text, or fills `problem` and returns an empty one; `problem` must not be null and is left
// untouched on success. askToRun() relies on that: it starts with an empty string and takes any
// text in it as a refusal.
QString JobFileConfirmation::question(const QString& jobFile, QString* problem) {
  const BackupJobReadResult read = BackupJobFile::read(jobFile);
  const QString name = QFileInfo(jobFile).fileName();
  if (read.isInvalid) {
    *problem = QString("'%1' does not appear to be a valid job specifications file.").arg(name);
    if (!read.problem.isEmpty()) *problem += "\n\n" + read.problem;
    return {};
  }
  const BackupJobSettings& job = read.settings;
  if (const QString why = BackupJobFile::destinationProblem(job); !why.isEmpty()) {
    *problem = QString("'%1' does not appear to be a valid job specifications file.\n\n%2").arg(name, why);
    return {};
  }
  QStringList items;
  for (const QString& item : job.originFiles) items << "  " + item;
  const QString archive = job.zipName + "." + BackupJobPaths::extension(job.compressionFormat);
  // Any type but Update and Freshen is announced as a replacement of the archive.
  const QString how = job.jobType == BackupJobSettings::Update    ? "updates"
                      : job.jobType == BackupJobSettings::Freshen ? "freshens"
                                                                  : "writes anew, replacing an archive of that name,";
  return QString("The job runs with your rights. It reads:\n\n%1\n\nand %2 the archive \"%3\" in the folder \"%4\".")
      .arg(items.isEmpty() ? QString("  (no items)") : items.join('\n'), how, archive, job.zipPath);
}

bool JobFileConfirmation::askToRun(const QString& jobFile) {
  QString problem;
  const QString text = question(jobFile, &problem);
  if (!problem.isEmpty()) {
    Prompter::shared().runAlert({"Quova", problem, {}, AlertRequest::Style::Warning});
    return false;
  }
  AlertRequest ask{QString("Run the backup job \"%1\"?").arg(QFileInfo(jobFile).fileName()), text, {"Cancel", "Run Job"},
                   AlertRequest::Style::Warning};
  // Buttons are numbered in the order listed: "Cancel" is the first, "Run Job" the first plus 1.
  // Any other answer means no.
  return Prompter::shared().runAlert(ask) == kAlertFirstButton + 1;
}

}  // namespace quova
