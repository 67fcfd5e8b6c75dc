// Writes new and edited tasks: the task file in $XDG_DATA_HOME/Quova/QuovaDFF/ID/ID.bgt (atomically)
// and the task's schedule, which is then loaded and the task's name made active. Tasks of the editor
// start on their chosen day and time (the first start after now, stepping by the frequency); the
// default Documents and Downloads tasks run daily at 12:00 with a 7-day guard.
#pragma once

#include <QDateTime>
#include <QString>

#include "core/dff/DffTaskFile.h"

namespace quova {

class DffTaskWriter {
 public:
  // "yyyyMMddHHmmss" (editor) or "yyyyMMddHHmmssSSS" (default tasks) of now; the next free one when a
  // task folder of that identifier exists.
  static QString makeIdentifier(bool defaultTask);
  static QString taskPath(const QString& identifier);
  static bool writeTaskFile(const QString& path, const DffTaskFields& task);
  // Saves and loads the schedule of an editor's task; "" or why it cannot be scheduled.
  static QString saveSchedule(const QString& taskPath, const QDateTime& start, qint64 frequencyDays);
  // The default task of the defaults key ("DocumentsDFFPath" or "DownloadsDFFPath"), written with its
  // schedule; answers the task file's path (stored under the key).
  static QString addDefaultTask(const QString& defaultsKey);
  static QString defaultFolder(const QString& defaultsKey);
  // A new task's suggested time: the coming half hour (minute 30 while the minute is at most 30), else
  // the next whole hour (after 23:30, midnight of the next day).
  static QDateTime suggestedStart(const QDateTime& now);
};

}  // namespace quova
