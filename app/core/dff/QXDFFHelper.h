// The duplicate finder's bookkeeping in the user defaults: the running list of tasks started from the
// task manager ("DFFRunningList", emptied at every launch), the start of each task's last run
// ("DFFLastRun", "yyyy/MM/dd HH:mm:ss") and the names of the tasks whose schedule is loaded
// ("activeDffNames"), with the loading and unloading of a task's schedule. Main thread only; each
// change reads, changes and stores its value under the store's lock.
#pragma once

#include <QString>
#include <QStringList>

namespace quova {

class QXDuplicateFileFinderOperation;

class QXDFFHelper {
 public:
  static void clearRunningList();
  static void addToRunningList(const QString& taskPath);
  static void removeFromRunningList(const QString& taskPath);
  static QStringList runningList();
  static void setLastRun(const QString& taskPath);
  static QString getLastRun(const QString& taskPath);  // "" when none
  static QStringList activeNames();
  static void addActiveName(const QString& name);
  static void removeActiveName(const QString& name);
  static void removeScheduleInfoWithOperation(const QXDuplicateFileFinderOperation& task);
  static void loadScheduleInfoWithOperation(const QXDuplicateFileFinderOperation& task);

  // $XDG_DATA_HOME/Quova/QuovaDFF: one folder per task identifier.
  static QString tasksFolder();
  // The identifier: the task file's name without its extension.
  static QString taskKey(const QString& taskPath);
};

}  // namespace quova
