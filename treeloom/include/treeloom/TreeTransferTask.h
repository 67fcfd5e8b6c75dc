// What the one-request tree upload and download share: the runner's finish, the request under way (so a
// cancel reaches it), the outcome of its answer (done, a cancel, or the hand-over) and the hand-over to the
// owner's file-by-file transfer, after which the owner's file tasks stand for the tree and end it.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include <stratoline/CloudService.h>

#include "treeloom/TaskItem.h"

namespace Treeloom {

class TreeTransferTask : public TaskItem {
 public:
  using TaskItem::TaskItem;

  void _mCancel() override;

 protected:
  // Keeps the runner's finish; false when a cancel came first (the task has ended then).
  bool Begin(std::function<void()> finish);
  // Starts a request under the lock, so its answer cannot clear it before it is kept, and cancels it
  // when a cancel came meanwhile.
  void Track(const std::function<std::shared_ptr<Stratoline::CloudRequest>()>& start);
  // The request's answer: true when the caller goes on with its success; otherwise the task has ended
  // or is handed over, with the error logged after why.
  bool Answered(const Stratoline::CloudErrorPtr& error, const std::string& why);
  // Hands the tree to the owner's file-by-file transfer; the task ends once that has its sub-tasks.
  void FallBack();
  bool HandedOver();
  void End(int32_t result);

 private:
  // Starts the owner's file-by-file transfer of the tree; done is called once it has its sub-tasks.
  virtual void HandOver(std::function<void()> done) = 0;

  std::mutex _m;  // guards the fields below
  std::function<void()> _finish;
  std::shared_ptr<Stratoline::CloudRequest> _request;
  bool _handedOver = false;  // the owner's file tasks stand for the tree now
};

}  // namespace Treeloom
