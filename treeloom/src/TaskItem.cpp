// Task items: preparing, queueing, executing, cancelling and completing one transfer unit. Completion
// copies what it needs before calling the caller, who may delete the task (or its whole tree) from its
// completion callback; after that call nothing of the task is touched.
#include "treeloom/TaskItem.h"

#include "treeloom/TaskGroup.h"
#include "treeloom/TaskManager.h"

namespace Treeloom {

TaskItem::TaskItem(TaskProgressCallback progress, TaskCompletionCallback completion, TaskAlertCallback alert)
    : Task(std::move(progress), std::move(completion), std::move(alert)) {}

TaskItem::~TaskItem() { Retire(); }

int64_t TaskItem::CompletedSize() {
  float fraction = completed ? 1.0f : progress.load();
  return int64_t(float(TotalSize()) * fraction);
}

void TaskItem::PrepareToStart() {
  if (completed) return;
  TaskRef ref = Ref();
  _mPrepare([ref] { WithTask<TaskItem>(ref, [](TaskItem* item) { TaskManager::AddPreparedTaskItem(item); }); });
}

void TaskItem::Execute() {
  bool skip;
  {
    std::lock_guard<std::mutex> lock(_stateMutex);
    skip = cancelled || completed;
    if (!skip) executing = true;
  }
  if (skip) {
    if (completed) {
      // Completed before it was started (cancelled, or queued twice): give the slot back.
      TaskManager::RemoveTaskItem(this);
      TaskManager::StartNextTaskIfPossible();
    } else {
      MarkCompleted();
    }
    return;
  }
  _mExecute(MakeFinish());
}

std::function<void()> TaskItem::MakeFinish() {
  TaskRef ref = Ref();
  return [ref] { WithTask<TaskItem>(ref, [](TaskItem* item) { item->MarkCompleted(); }); };
}

void TaskItem::ReportProgress(double fraction) {
  float value = float(fraction);
  progress = value;
  if (progressCallback) progressCallback(this, value);
}

void TaskItem::Cancel() {
  bool wasExecuting;
  {
    std::lock_guard<std::mutex> lock(_stateMutex);
    cancelled = true;
    wasExecuting = executing;
  }
  if (completed) return;
  if (wasExecuting) {
    _mCancel();
  } else {
    MarkCompleted();
  }
}

void TaskItem::MarkCompleted() {
  if (completed) return;
  if (cancelled) SetResult(kTaskErrorCancelled);  // settled before the completed flag shows
  if (completed.exchange(true)) return;
  executing = false;
  TaskManager::RemoveTaskItem(this);
  bool wasCancelled = cancelled;
  if (wasCancelled) SetResult(kTaskErrorCancelled);
  TaskRef parentRef = parent ? parent->Ref() : TaskRef();
  TaskCompletionCallback callback = completionCallback;
  if (!wasCancelled && callback) callback(this);  // may delete this task
  TaskManager::StartNextTaskIfPossible();
  WithTask<TaskGroup>(parentRef, [](TaskGroup* group) {
    if (group->IsAllSubTaskCompleted()) group->MarkCompleted();
  });
}

}  // namespace Treeloom
