// The abstract transfer task. Callers build a tree of tasks, call PrepareToStart on the top one, wait for
// its completed flag and may Cancel at any time; they own the top task and delete it after completion (a
// group deletes its sub-tasks). Result() tells how the task ended: 0 for success, otherwise the task code
// that ended it (2007 when cancelled).
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "treeloom/TaskAnchor.h"
#include "treeloom/TaskCodes.h"

namespace Treeloom {

class TaskGroup;

class Task {
 public:
  Task(TaskProgressCallback progress, TaskCompletionCallback completion, TaskAlertCallback alert);
  virtual ~Task();
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;

  TaskGroup* parent = nullptr;
  TaskProgressCallback progressCallback;
  TaskCompletionCallback completionCallback;
  TaskAlertCallback alertCallback;
  std::atomic<bool> cancelled{false};
  std::atomic<bool> completed{false};
  std::atomic<bool> executing{false};

  virtual int TotalItemCount() = 0;
  virtual int64_t TotalSize() = 0;
  virtual int64_t CompletedSize() = 0;
  virtual float Progress() = 0;
  virtual void PrepareToStart() = 0;
  virtual void Cancel() = 0;
  virtual void MarkCompleted() = 0;
  virtual std::string OperatingItemName();

  int32_t Result() const { return _result.load(); }
  TaskRef Ref() const { return _anchor; }

 protected:
  // Asks the caller; no alert callback counts as a stop.
  TaskAlertResponse Alert(TaskErrorCode code, std::vector<std::string>* messages);
  void SetResult(int32_t code) { _result.store(code); }
  // Every concrete destructor calls this first (see TaskAnchor).
  void Retire() { _anchor->Retire(); }

  std::shared_ptr<TaskAnchor> _anchor;
  std::atomic<int32_t> _result{0};
};

}  // namespace Treeloom
