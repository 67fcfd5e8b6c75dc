// The list is rebuilt from the files on every refresh; deletion marks and running flags come back by
// task file path (the running flag through the running list), so both survive a rebuild.
#include "core/dff/DffTaskList.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <algorithm>

#include "core/dff/DffTaskWriter.h"
#include "core/dff/QXDFFHelper.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"

namespace quova {

// The lists stay empty until loadBgtFiles() and then loadResults() are called.
DffTaskList::DffTaskList(QObject* parent) : QObject(parent) {}

// Each call replaces the task objects, so a pointer taken before it no longer belongs to the list.
// `results` is not touched here: call loadResults() afterwards, or it keeps the old objects.
void DffTaskList::loadBgtFiles() {
  operations.clear();
  existingTaskNames.clear();
  for (const QString& key : {QStringLiteral("DocumentsDFFPath"), QStringLiteral("DownloadsDFFPath")}) {
    QString path = UserDefaults::standard().stringForKey(key);
    // An unset path and one whose file has gone are treated alike: a new default task is written
    // and its path stored under the key, so the next load finds it.
    if (path.isEmpty() || !QFileInfo::exists(path)) path = DffTaskWriter::addDefaultTask(key);
    auto task = std::make_shared<QXDuplicateFileFinderOperation>(path);
    task->isDefaultTask = true;
    operations << task;
    // The default tasks' names go in unchecked and first, so a default task is listed in any case
    // and another file of the same name gives way to it.
    existingTaskNames << task->name.toLower();
  }
  QList<DffTaskPtr> found;
  QDirIterator it(QXDFFHelper::tasksFolder(), QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    if (QFileInfo(path).suffix().toLower() != "bgt") continue;
    bool listed = false;
    // addDefaultTask() writes its files below the same tasks folder, so the walk meets them again.
    for (const DffTaskPtr& t : operations) listed = listed || t->bgtFile == path;
    if (listed) continue;
    auto task = std::make_shared<QXDuplicateFileFinderOperation>(path);
    // A file that is no task, or a second task of a name, is not listed.
    if (task->isInvalid || existingTaskNames.contains(task->name.toLower())) continue;
    found << task;
    existingTaskNames << task->name.toLower();
  }
  // The comparison is case-sensitive, so "Zoo" comes before "apple". The default tasks are already
  // in `operations` and stay ahead of the sorted ones.
  std::stable_sort(found.begin(), found.end(), [](const DffTaskPtr& a, const DffTaskPtr& b) { return a->name < b->name; });
  operations << found;
  // isMarked() compares pointers, so each mark has to move to the new object of the same file. A
  // marked task that is no longer listed keeps its old object, and deleteOperations() still
  // handles it.
  for (DffTaskPtr& marked : aboutDeleteOperations)
    for (const DffTaskPtr& t : operations)
      if (t->bgtFile == marked->bgtFile) marked = t;
  emit reloaded();
}

// Holds the same objects as `operations`, in the same order but with other row numbers. The rows
// given to dismiss() count in this list.
void DffTaskList::loadResults() {
  results.clear();
  for (const DffTaskPtr& t : operations)
    if (!t->result.isEmpty()) results << t;
}

bool DffTaskList::isMarked(const DffTaskPtr& task) const { return aboutDeleteOperations.contains(task); }

// The order of the tests is the precedence: a marked task that is running shows Running, and a
// marked one with results shows Deleted.
DffTaskList::State DffTaskList::state(const DffTaskPtr& t) const {
  if (t->isRunning) return State::Running;
  if (isMarked(t)) return State::Deleted;
  return t->result.isEmpty() ? State::Ready : State::Complete;
}

// With several rows, edit is never offered, and a mix of marked and unmarked tasks allows nothing:
// three rows with one marked give no button. Two unmarked rows with a default task among them give
// run but not remove. Running tasks do not switch run off there, since run() skips them.
DffTaskList::Buttons DffTaskList::buttons(const QList<int>& rows) const {
  QList<DffTaskPtr> selected;
  for (int r : rows)
    if (r >= 0 && r < operations.size()) selected << operations[r];
  Buttons b;
  if (selected.isEmpty()) return b;
  if (selected.size() == 1) {
    const DffTaskPtr& t = selected.first();
    if (isMarked(t)) b.undo = !t->isRunning;
    else if (!t->isRunning) b.run = b.edit = b.remove = true;
    if (t->isDefaultTask) b.remove = b.undo = false;
    return b;
  }
  qsizetype marked = 0;
  bool aDefault = false;
  for (const DffTaskPtr& t : selected) {
    marked += isMarked(t) ? 1 : 0;
    aDefault = aDefault || t->isDefaultTask;
  }
  if (marked == 0) {
    b.run = true;
    b.remove = !aDefault;
  } else if (marked == selected.size()) {
    b.undo = true;
  }
  return b;
}

// The active list holds task names, not paths.
bool DffTaskList::isOperationActive(const QXDuplicateFileFinderOperation& task) {
  return QXDFFHelper::activeNames().contains(task.name);
}

int DffTaskList::rowOf(const QString& path) const {
  for (int r = 0; r < operations.size(); ++r)
    if (operations[r]->bgtFile == path) return r;
  return -1;
}

void DffTaskList::run(const QList<int>& rows) {
  for (int r : rows) {
    // Out-of-range rows are skipped as well, so a stale selection does no harm.
    if (r < 0 || r >= operations.size() || operations[r]->isRunning || operations[r]->runInProgress()) continue;
    const DffTaskPtr task = operations[r];
    task->removeResult();
    task->isRunning = true;
    // Entered before the run starts, so that a list rebuilt during the run can restore the flag
    // from the path.
    QXDFFHelper::addToRunningList(task->bgtFile);
    emit rowChanged(r);
    // The run can outlast this list, so the block holds the list weakly. It holds the task by
    // shared pointer, which keeps the operation alive until it ends.
    QPointer<DffTaskList> self(this);
    task->runWithCompletionBlock([self, task](QList<DffGroupPtr>, bool) {
      task->isRunning = false;
      if (!self) return;
      // The list may have been rebuilt meanwhile.
      const int row = self->rowOf(task->bgtFile);
      // The task's file may have left the list during the run; then there is no row to update.
      if (row < 0) return;
      // After a rebuild this is a different object from `task`, with a running flag of its own
      // that must be cleared too.
      self->operations[row]->isRunning = false;
      // The task that ran holds its groups already; a task object of a rebuilt list reads them.
      if (self->operations[row] != task) self->operations[row]->loadResult();
      emit self->rowChanged(row);
    });
  }
}

// Only marks the tasks; their files and schedules stay until deleteOperations(), so undoDeletion()
// has nothing to restore but the mark.
void DffTaskList::markForDeletion(const QList<int>& rows) {
  for (int r : rows)
    if (r >= 0 && r < operations.size() && !operations[r]->isDefaultTask && !isMarked(operations[r])) aboutDeleteOperations << operations[r];
}

void DffTaskList::undoDeletion(const QList<int>& rows) {
  for (int r : rows)
    if (r >= 0 && r < operations.size()) aboutDeleteOperations.removeAll(operations[r]);
}

// The schedule goes first, so it cannot start a run on a task file that has just been deleted.
// `operations` keeps the tasks until the next loadBgtFiles().
void DffTaskList::deleteOperations() {
  for (const DffTaskPtr& t : aboutDeleteOperations) {
    QXDFFHelper::removeScheduleInfoWithOperation(*t);
    QFile::remove(t->resultPath());
    QFile::remove(t->bgtFile);
  }
  aboutDeleteOperations.clear();
}

// Call it after the task has been changed, as the schedule is loaded again from the task. An
// inactive task stays unscheduled; its edit takes effect when toggleActive() loads it.
void DffTaskList::reloadScheduleWhenActive(const DffTaskPtr& task) {
  if (!isOperationActive(*task)) return;
  QXDFFHelper::removeScheduleInfoWithOperation(*task);
  QXDFFHelper::loadScheduleInfoWithOperation(*task);
}

void DffTaskList::toggleActive(const DffTaskPtr& task) {
  if (isOperationActive(*task)) QXDFFHelper::removeScheduleInfoWithOperation(*task);
  else QXDFFHelper::loadScheduleInfoWithOperation(*task);
}

// 0 is refused and leaves the task unchanged, 45 is stored as 30, and 1 to 30 are stored as given.
bool DffTaskList::setFrequency(const DffTaskPtr& task, qint64 days) {
  if (days < 1) return false;
  task->updateFrequency(qMin<qint64>(days, 30));
  reloadScheduleWhenActive(task);
  return true;
}

void DffTaskList::setStartTime(const DffTaskPtr& task, const QTime& time) {
  task->updateStartTime(time);
  reloadScheduleWhenActive(task);
}

void DffTaskList::setStartDate(const DffTaskPtr& task, const QDate& date) {
  task->updateStartDate(date);
  reloadScheduleWhenActive(task);
}

// `results` is left alone during the loop, so the row numbers stay valid until all rows are done.
void DffTaskList::dismiss(const QList<int>& rows) {
  QStringList running = QXDFFHelper::runningList();
  for (int r : rows) {
    if (r < 0 || r >= results.size()) continue;
    results[r]->removeResult();
    running.removeAll(results[r]->bgtFile);
  }
  // Stored before the reload, because the rebuilt tasks take their running flags from this list.
  // loadResults() comes last, as it picks from the rebuilt `operations`.
  UserDefaults::standard().setObject("DFFRunningList", running);
  loadBgtFiles();
  loadResults();
}

void DffTaskList::dismissAll() {
  QList<int> rows;
  for (int r = 0; r < results.size(); ++r) rows << r;
  dismiss(rows);
}

}  // namespace quova
