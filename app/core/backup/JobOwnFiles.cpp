// The name patterns follow the archive path's composition: the job's name, the text its append option
// gives (any date or time of that form), the format's extension; the sub-folder option's names are the
// folders that may hold earlier archives.
#include "core/backup/JobOwnFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/backup/BackupJobLog.h"
#include "core/backup/BackupJobPaths.h"

namespace quova {
namespace {

// Builds, from a job's options, a list of places, each a folder known by device and inode plus a
// pattern for the names the job makes there; why() and whyPath() then test an item against that
// list. The constructor looks the folders up once, so they must exist by then. The weekday names
// serve both the appended text and the sub-folder names.
const char* const kWeekdays = "(Sunday|Monday|Tuesday|Wednesday|Thursday|Friday|Saturday)";

// Must stay in step with BackupJobPaths::appendedText: a form not matched here would let an
// earlier archive in as a source. Example: the zip name "Docs" with option 5 matches
// "DocsMonday.zip".
QString appendedPattern(int option) {
  switch (option) {
    case 1: return R"(\d\d-\d\d-\d\d)";
    case 2: return R"(\d{4}-\d\d-\d\d)";
    case 3: return R"(\d\d-\d\d-\d\d)";
    case 4: return R"(\d{4}-\d\d-\d\d-\d\d-\d\d-\d\d)";
    case 5: return kWeekdays;
    case 6: return R"(\d\d)";
    default: return {};
  }
}

QRegularExpression whole(const QString& pattern) {
  return QRegularExpression(QRegularExpression::anchoredPattern(pattern));
}

bool statOf(const QString& path, struct stat* st) { return ::stat(QFile::encodeName(path).constData(), st) == 0; }

}  // namespace

JobOwnFiles::JobOwnFiles(const BackupJobSettings& job, const QString& jobFile, const QString& zipPath) {
  // Escaped, so that signs such as "+" or "(" in the job's name are matched as themselves.
  const QString stem = QRegularExpression::escape(job.zipName) + appendedPattern(job.zipAppendOption);
  const QString archive = stem + "\\." + QRegularExpression::escape(BackupJobPaths::extension(job.compressionFormat));
  const QRegularExpression archiveName = whole(archive);
  // Mirrors the mkdtemp template of the job runner: ".Docs.zip.qvjob." and six characters.
  const QRegularExpression workName = whole("\\." + archive + "\\.qvjob\\..{6}");
  const QRegularExpression logName = whole(stem + "\\.log\\.txt");

  // The archive's folder, and with the sub-folder form every sub-folder of its name form.
  QStringList folders{QFileInfo(zipPath).absolutePath()};
  if (job.needSubfolder) {
    QString sub;
    switch (job.subfolderOption) {
      case 0: sub = kWeekdays; break;
      case 1:
      case 2: sub = R"(\d\d)"; break;
      case 3: sub = QRegularExpression::escape(BackupJobPaths::subFolderString(3, {})); break;
      default: break;
    }
    const QRegularExpression subName = whole(sub);
    if (!sub.isEmpty())
      for (const QString& name : QDir(job.zipPath).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden))
        if (subName.match(name).hasMatch()) folders << job.zipPath + "/" + name;
  }
  for (const QString& f : folders) {
    addFolder(f, archiveName, "it is this job's archive");
    addFolder(f, workName, "it is this job's work folder");
    if (job.needLogging && job.logType == 1) addFolder(f, logName, "it is this job's log");
  }
  if (job.needLogging && job.logType != 1) {
    const QString log = BackupJobLog::destination(job, jobFile, zipPath);
    if (!log.isEmpty()) addFolder(QFileInfo(log).absolutePath(), logName, "it is this job's log");
  }
}

void JobOwnFiles::addFolder(const QString& folder, const QRegularExpression& name, const QString& what) {
  struct stat st {};
  // A folder that cannot be looked up adds no place.
  if (statOf(folder, &st)) places_.append({st.st_dev, st.st_ino, name, what});
}

// Comparing device and inode finds the folder under any path, through a symbolic link too. The
// first matching place gives the reason.
QString JobOwnFiles::why(const struct stat& folder, const QString& name) const {
  for (const Place& p : places_)
    if (p.device == folder.st_dev && p.inode == folder.st_ino && p.name.match(name).hasMatch()) return p.what;
  return {};
}

QString JobOwnFiles::whyPath(const QString& path) const {
  if (places_.isEmpty()) return {};
  // Cleaning drops a trailing slash; "/a/b/" would otherwise give an empty file name.
  QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
  struct stat st {};
  if (!statOf(QFileInfo(clean).absolutePath(), &st)) return {};
  return why(st, QFileInfo(clean).fileName());
}

}  // namespace quova
