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
