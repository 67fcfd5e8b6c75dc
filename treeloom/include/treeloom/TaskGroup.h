// A composite task: its sub-tasks run under it, and it completes when the last of them has completed
// (also when cancelled; its completion callback then still fires). _mPrepare builds the sub-tasks of a
// folder task and calls its continuation exactly once. The sub-task list is guarded by a lock; calls into
// sub-tasks are made on a copy, outside it.
#pragma once

#include <list>
#include <mutex>
#include <vector>

#include "treeloom/Task.h"

namespace Treeloom {

class TaskGroup : public Task {
 public:
  TaskGroup(TaskProgressCallback progress, TaskCompletionCallback completion, TaskCompletionCallback itemCompletion,
            TaskAlertCallback alert);
  ~TaskGroup() override;

  std::list<Task*> subTasks;
  TaskCompletionCallback itemCompletionCallback;

  int TotalItemCount() override;
  int64_t TotalSize() override;
  int64_t CompletedSize() override;
  float Progress() override;
  void PrepareToStart() override;
  void Cancel() override;
  void MarkCompleted() override;

  virtual void _mPrepare(std::function<void()> next) { next(); }
  virtual void _mCancel() {}

  void AddSubTask(Task* task);
  bool IsAllSubTaskCompleted();
  std::vector<Task*> SubTasksSnapshot();

 protected:
  // A continuation for _mPrepare: the first call starts the sub-tasks (or completes the group).
  std::function<void()> MakeContinuation();
  void StartSubTasks();

  std::mutex _subTasksMutex;
};

}  // namespace Treeloom
