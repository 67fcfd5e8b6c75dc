// The text of a job's log, built during the run and written at its end: the start lines (job file,
// "Zip File:", start time), what the steps append, and the finish line. The file is the archive's name
// without its extension plus "log.txt", put beside the job file, beside the archive or into a chosen
// folder, replacing the old log (written beside it and renamed over it) or appended to it after an
// empty line. Appends may come from the run's threads one step at a time; a lock keeps them whole.
#pragma once

#include <QDateTime>
#include <QString>
#include <mutex>

#include "core/backup/BackupJobSettings.h"

namespace quova {

class BackupJobLog {
 public:
  void append(const QString& text);
  QString text() const;
  bool contains(const QString& text) const;
  bool isEmpty() const;

  // "Backup.zip" -> "Backup.log.txt".
  static QString logFileName(const QString& zipPath);
  // The "Zip File:" line for the job's archive target.
  static QString zipFileLine(const BackupJobSettings& job, const QString& zipPath, const QDateTime& now);
  static QString dateTime(const QDateTime& t);

  // Starts the log (replacing any text): the temporary file's path in a new "qvAO.XXXXXX" folder, then
  // the job file, "Zip File:" and start lines. False when no temporary folder could be made.
  bool start(const BackupJobSettings& job, const QString& jobFile, const QString& zipPath);
  QString tmpPath() const;
  // Appends the finish line and writes the file, once a run (later calls do nothing); then copies it
  // to its local destination, when it has one. The archive path is the archive's final path.
  void finish(const BackupJobSettings& job, const QString& jobFile, const QString& zipPath);
  bool finished() const;
  // The local file the log goes to (empty when it goes to a cloud folder).
  static QString destination(const BackupJobSettings& job, const QString& jobFile, const QString& zipPath);

 private:
  mutable std::mutex mutex_;
  QString text_;
  QString tmpPath_;
  bool finished_ = false;
};

}  // namespace quova
