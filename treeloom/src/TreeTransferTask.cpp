// The shared steps of the one-request tree transfers. Handlers are entered through the task's anchor;
// End is the last thing each does, since the finish may delete the task and its owner.
#include "treeloom/TreeTransferTask.h"

#include "treeloom/Log.h"
#include "treeloom/TaskCodes.h"

namespace Treeloom {

bool TreeTransferTask::Begin(std::function<void()> finish) {
  {
    std::lock_guard<std::mutex> lock(_m);
    _finish = std::move(finish);
  }
  if (!cancelled) return true;
  End(kTaskErrorCancelled);
  return false;
}

void TreeTransferTask::Track(const std::function<std::shared_ptr<Stratoline::CloudRequest>()>& start) {
  std::unique_lock<std::mutex> lock(_m);
  _request = start();
  auto request = _request;
  lock.unlock();
  if (cancelled && request) request->cancelRequests();
}

bool TreeTransferTask::Answered(const Stratoline::CloudErrorPtr& error, const std::string& why) {
  {
    std::lock_guard<std::mutex> lock(_m);
    _request = nullptr;
  }
  if (completed) return false;
  if (cancelled || (error && error->code == Stratoline::kCSErrorCancelled)) {
    End(kTaskErrorCancelled);
    return false;
  }
  if (!error) return true;
  LogLine(why + error->localizedDescription);
  FallBack();
  return false;
}

void TreeTransferTask::FallBack() {
  {
    std::lock_guard<std::mutex> lock(_m);
    _handedOver = true;
  }
  TaskRef ref = Ref();
  HandOver([ref] {
    WithTask<TreeTransferTask>(ref, [](TreeTransferTask* t) {
      if (!t->completed) t->End(t->cancelled ? kTaskErrorCancelled : 0);
    });
  });
}

bool TreeTransferTask::HandedOver() {
  std::lock_guard<std::mutex> lock(_m);
  return _handedOver;
}

void TreeTransferTask::End(int32_t result) {
  if (result != 0) SetResult(result);
  std::function<void()> finish;
  {
    std::lock_guard<std::mutex> lock(_m);
    finish = _finish;
  }
  if (finish) finish();  // may delete this task and its owner
}

void TreeTransferTask::_mCancel() {
  std::shared_ptr<Stratoline::CloudRequest> request;
  bool handedOver;
  {
    std::lock_guard<std::mutex> lock(_m);
    request = _request;
    handedOver = _handedOver;
  }
  if (handedOver) return;  // the owner's file-by-file step ends the task
  // Between requests (the upload's quota) the next answer sees the cancel.
  if (request) request->cancelRequests();  // its answer ends the task
}

}  // namespace Treeloom
