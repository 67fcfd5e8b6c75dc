// The handle of one local transfer. The transfer and a cancellation race to answer; whichever claims the
// answer first reports, so the completion runs exactly once. Cancelling posts an immediate cancelled
// answer, so a delayed or slow transfer stops at once; the transfer itself sees the flag between chunks
// and removes its partial file.
#pragma once

#include <atomic>
#include <functional>

#include "stratoline/CloudRequest.h"
#include "stratoline/CompletionQueue.h"

namespace Stratoline {

class LocalRequest : public CloudRequest, public std::enable_shared_from_this<LocalRequest> {
 public:
  explicit LocalRequest(std::function<void()> answerCancelled) : _answerCancelled(std::move(answerCancelled)) {}

  void cancelRequests() override {
    if (_cancelled.exchange(true)) return;
    auto self = shared_from_this();
    CompletionQueue::shared().post([self] {
      if (self->Claim()) self->_answerCancelled();
      self->_answerCancelled = nullptr;
    });
  }

  bool Cancelled() const { return _cancelled.load(); }
  // True for the one caller that may answer.
  bool Claim() { return !_answered.exchange(true); }

 private:
  std::atomic<bool> _cancelled{false};
  std::atomic<bool> _answered{false};
  std::function<void()> _answerCancelled;
};

}  // namespace Stratoline
