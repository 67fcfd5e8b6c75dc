// The running list and the active names go through UserDefaults::update, so a change never loses
// another made at the same moment.
#include "core/dff/QXDFFHelper.h"

#include <QFileInfo>
#include <QStandardPaths>

#include "core/dff/QXDuplicateFileFinderOperation.h"
#include "platform/Clock.h"
#include "platform/Scheduler.h"
#include "platform/UserDefaults.h"

namespace quova {
namespace {

const QString kRunning = QStringLiteral("DFFRunningList");
const QString kLastRun = QStringLiteral("DFFLastRun");
const QString kActive = QStringLiteral("activeDffNames");

// Runs the whole read, change and store inside one update call, which is why callers pass a
// function and not a finished list. An absent key reads as an empty list. With dropWhenAbsent the
// change is skipped then and an invalid value handed back, so a removal does not turn an absent
// key into an empty list.
void changeList(const QString& key, const std::function<QStringList(QStringList)>& change, bool dropWhenAbsent) {
  UserDefaults::standard().update(key, [&](const QVariant& v) -> QVariant {
    if (dropWhenAbsent && !v.isValid()) return {};
    return change(v.toStringList());
  });
}

}  // namespace

void QXDFFHelper::clearRunningList() { UserDefaults::standard().removeObject(kRunning); }

void QXDFFHelper::addToRunningList(const QString& path) {
  // Appends without looking for the path first, so a task added twice is listed twice; removal
  // takes out every copy at once.
  changeList(kRunning, [&](QStringList l) { return l << path; }, false);
}

void QXDFFHelper::removeFromRunningList(const QString& path) {
  changeList(kRunning, [&](QStringList l) {
    l.removeAll(path);
    return l;
  }, true);
}

QStringList QXDFFHelper::runningList() { return UserDefaults::standard().stringArrayForKey(kRunning); }

void QXDFFHelper::setLastRun(const QString& path) {
  const QString now = Clock::shared().now().toString("yyyy/MM/dd HH:mm:ss");
  // One map holds the times of all tasks, keyed by task file path, so only this path's entry may
  // be touched.
  UserDefaults::standard().update(kLastRun, [&](const QVariant& v) -> QVariant {
    QVariantMap m = v.toMap();
    m[path] = now;
    return m;
  });
}

QString QXDFFHelper::getLastRun(const QString& path) { return UserDefaults::standard().dictionaryForKey(kLastRun).value(path).toString(); }

QStringList QXDFFHelper::activeNames() { return UserDefaults::standard().stringArrayForKey(kActive); }

void QXDFFHelper::addActiveName(const QString& name) {
  changeList(kActive, [&](QStringList l) {
    // Loading a schedule again must not list its name twice.
    if (!l.contains(name)) l << name;
    return l;
  }, false);
}

void QXDFFHelper::removeActiveName(const QString& name) {
  changeList(kActive, [&](QStringList l) {
    l.removeAll(name);
    return l;
  }, true);
}

void QXDFFHelper::removeScheduleInfoWithOperation(const QXDuplicateFileFinderOperation& task) {
  Scheduler& s = Scheduler::shared();
  const QString key = taskKey(task.bgtFile);
  // When the schedule is not loaded nothing changes, and the active name stays listed too.
  if (!s.isLoaded(ScheduleKind::DuplicateFinder, key)) return;
  s.unload(ScheduleKind::DuplicateFinder, key);
  removeActiveName(task.name);
}

void QXDFFHelper::loadScheduleInfoWithOperation(const QXDuplicateFileFinderOperation& task) {
  Scheduler::shared().load(ScheduleKind::DuplicateFinder, taskKey(task.bgtFile));
  addActiveName(task.name);
}

QString QXDFFHelper::tasksFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Quova/QuovaDFF";
}

// Only the last extension goes: "a.b.txt" gives "a.b". The operation names its results and ignore
// files by the same rule.
QString QXDFFHelper::taskKey(const QString& taskPath) { return QFileInfo(taskPath).completeBaseName(); }

}  // namespace quova
