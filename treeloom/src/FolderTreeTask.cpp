// FolderTreeTask: see FolderTreeTask.h.
#include "treeloom/FolderTreeTask.h"

#include "treeloom/Log.h"
#include "treeloom/NCloudFolder.h"
#include "treeloom/RetryPolicy.h"

namespace Treeloom {

bool FolderTreeTask::Preparing() {
  std::lock_guard<std::mutex> lock(_m);
  return _preparing;
}

bool FolderTreeTask::BeginPreparation(std::function<void()> next) {
  {
    std::lock_guard<std::mutex> lock(_m);
    _next = std::move(next);
    _preparing = true;
  }
  if (!cancelled) return true;
  EndPreparation(kTaskErrorCancelled);
  return false;
}

void FolderTreeTask::EndPreparation(int32_t result) {
  std::function<void()> next;
  {
    std::lock_guard<std::mutex> lock(_m);
    if (!_preparing) return;
    _preparing = false;
    next = _next;
  }
  if (result != 0) SetResult(result);
  if (next) next();  // may complete the group and so delete it
}

void FolderTreeTask::_mCancel() { EndPreparation(kTaskErrorCancelled); }

void FolderTreeTask::BeginLateStep(Task* from, std::function<void()> done) {
  std::lock_guard<std::mutex> lock(_m);
  _late = true;
  _lateFrom = from;
  _lateDone = std::move(done);
}

bool FolderTreeTask::Stepping() {
  std::lock_guard<std::mutex> lock(_m);
  return _preparing || _late;
}

bool FolderTreeTask::Late() {
  std::lock_guard<std::mutex> lock(_m);
  return _late;
}

void FolderTreeTask::EndStep(int32_t result) {
  std::function<void()> done;
  Task* from = nullptr;
  {
    std::lock_guard<std::mutex> lock(_m);
    if (_late) {
      _late = false;
      done = std::move(_lateDone);
      _lateDone = nullptr;
      from = _lateFrom;
      _lateFrom = nullptr;
    }
  }
  if (!done) return EndPreparation(result);
  if (result != 0 && result != kTaskErrorCancelled) SetResult(result);
  // The sub-task that handed the tree back is still open, so none of the new ones can complete the
  // group meanwhile.
  std::shared_ptr<TaskAnchor> anchor = _anchor;
  for (Task* t : SubTasksSnapshot()) {
    if (!anchor->Alive()) return;
    if (t == from || t->completed || t->executing) continue;
    if (cancelled) {
      t->Cancel();
    } else {
      t->PrepareToStart();
    }
  }
  done();  // ends that sub-task, which may complete the group and so delete it
}

bool FolderTreeTask::CheckSignedIn(bool signedIn) {
  if (signedIn) return true;
  LogLine(kNotLoggedInText);
  if (Alert(kTaskErrorInvalidAccount, nullptr) == kTaskAlertRetry) {
    TaskRef ref = Ref();
    RunAfter(std::chrono::milliseconds(0), [ref] {
      WithTask<FolderTreeTask>(ref, [](FolderTreeTask* t) {
        if (t->Preparing()) t->_mPrepare(t->_next);
      });
    });
    return false;
  }
  EndPreparation(kTaskErrorInvalidAccount);
  return false;
}

}  // namespace Treeloom
