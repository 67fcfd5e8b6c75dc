// Task groups: preparing, cancelling and completing a set of sub-tasks. Calls into sub-tasks are made on
// a copy of the list; since any of them may complete the group and so let its owner delete it, the group's
// anchor is checked after each call.
#include "treeloom/TaskGroup.h"

namespace Treeloom {

TaskGroup::TaskGroup(TaskProgressCallback progress, TaskCompletionCallback completion,
                     TaskCompletionCallback itemCompletion, TaskAlertCallback alert)
    : Task(std::move(progress), std::move(completion), std::move(alert)),
      itemCompletionCallback(std::move(itemCompletion)) {}

TaskGroup::~TaskGroup() {
  Retire();
  std::list<Task*> tasks;
  {
    std::lock_guard<std::mutex> lock(_subTasksMutex);
    tasks.swap(subTasks);
  }
  for (Task* t : tasks) delete t;
}

std::vector<Task*> TaskGroup::SubTasksSnapshot() {
  std::lock_guard<std::mutex> lock(_subTasksMutex);
  return std::vector<Task*>(subTasks.begin(), subTasks.end());
}

int TaskGroup::TotalItemCount() {
  int n = 0;
  for (Task* t : SubTasksSnapshot()) n += t->TotalItemCount();
  return n;
}

int64_t TaskGroup::TotalSize() {
  int64_t n = 0;
  for (Task* t : SubTasksSnapshot()) n += t->TotalSize();
  return n;
}

int64_t TaskGroup::CompletedSize() {
  int64_t n = 0;
  for (Task* t : SubTasksSnapshot()) n += t->CompletedSize();
  return n;
}

float TaskGroup::Progress() {
  int64_t total = TotalSize();
  if (total == 0) return 1.0f;
  return float(CompletedSize()) / float(total);
}

void TaskGroup::AddSubTask(Task* task) {
  task->parent = this;
  std::lock_guard<std::mutex> lock(_subTasksMutex);
  subTasks.push_back(task);
}

bool TaskGroup::IsAllSubTaskCompleted() {
  std::lock_guard<std::mutex> lock(_subTasksMutex);
  for (Task* t : subTasks) {
    if (!t->completed) return false;
  }
  return true;
}

std::function<void()> TaskGroup::MakeContinuation() {
  TaskRef ref = Ref();
  auto once = std::make_shared<std::atomic<bool>>(false);
  return [ref, once] {
    if (once->exchange(true)) return;
    WithTask<TaskGroup>(ref, [](TaskGroup* group) { group->StartSubTasks(); });
  };
}

void TaskGroup::PrepareToStart() { _mPrepare(MakeContinuation()); }

void TaskGroup::StartSubTasks() {
  auto tasks = SubTasksSnapshot();
  if (cancelled || tasks.empty()) {
    MarkCompleted();
    return;
  }
  std::shared_ptr<TaskAnchor> anchor = _anchor;
  for (Task* t : tasks) {
    if (!anchor->Alive()) return;
    t->PrepareToStart();
  }
}

void TaskGroup::Cancel() {
  std::shared_ptr<TaskAnchor> anchor = _anchor;
  cancelled = true;
  _mCancel();
  for (Task* t : SubTasksSnapshot()) {
    if (!anchor->Alive()) return;
    if (!t->completed) t->Cancel();
  }
}

void TaskGroup::MarkCompleted() {
  if (completed) return;
  // The result is settled before the completed flag shows, so whoever sees the flag reads the result.
  // Two racing callers settle the same result.
  if (cancelled) {
    SetResult(kTaskErrorCancelled);
  } else if (Result() == 0) {
    for (Task* t : SubTasksSnapshot()) {
      if (t->Result() != 0) {
        SetResult(t->Result());
        break;
      }
    }
  }
  if (completed.exchange(true)) return;
  TaskRef parentRef = parent ? parent->Ref() : TaskRef();
  TaskCompletionCallback callback = completionCallback;
  if (callback) callback(this);  // may delete this group
  WithTask<TaskGroup>(parentRef, [](TaskGroup* group) {
    if (group->IsAllSubTaskCompleted()) group->MarkCompleted();
  });
}

}  // namespace Treeloom
