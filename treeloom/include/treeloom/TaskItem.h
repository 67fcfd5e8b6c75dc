// One transfer unit. PrepareToStart runs _mPrepare and queues the item with the task manager, which calls
// Execute when a slot is free; the subclass's _mExecute starts the transfer and calls the finish function
// when it is over; _mCancel stops a running transfer, whose answer then finishes the item. The finish
// function may be called late or more than once: only the first call counts and a deleted task is never
// reached.
#pragma once

#include <functional>
#include <mutex>

#include "treeloom/Task.h"

namespace Treeloom {

class TaskItem : public Task {
 public:
  TaskItem(TaskProgressCallback progress, TaskCompletionCallback completion, TaskAlertCallback alert);
  ~TaskItem() override;

  std::atomic<float> progress{0.0f};

  int TotalItemCount() override { return 1; }
  int64_t CompletedSize() override;
  float Progress() override { return progress.load(); }
  void PrepareToStart() override;
  void Cancel() override;
  void MarkCompleted() override;

  virtual void _mPrepare(std::function<void()> next) { next(); }
  virtual void _mExecute(std::function<void()> finish) { finish(); }
  virtual void _mCancel() {}

  // Called by the task manager only.
  void Execute();

 protected:
  // A finish function for _mExecute: completes the item if it still exists.
  std::function<void()> MakeFinish();
  // Stores a progress report and passes it on.
  void ReportProgress(double fraction);

  std::mutex _stateMutex;  // orders Execute against Cancel

 private:
  friend class TaskManager;
  int _waitingEntries = 0;  // the item's places in the task manager's waiting list, under its mutex
};

}  // namespace Treeloom
