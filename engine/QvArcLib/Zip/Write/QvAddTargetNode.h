// QvAddTargetNode: the end of an add pipe, writing one member's finished (compressed, encrypted) data
// to the archive's shared output.
//
// The node starts corked: only the member being processed touches the output, while pipes of later
// members read and compress ahead. While corked the node keeps what arrives in memory (up to
// kHoldLimit bytes, while all nodes of the process together hold at most kHoldBudget), so a small
// member's pipe runs to its end without waiting: when the uncork finds the node finished, Uncork
// itself writes the held bytes on the caller's thread, and no hand-over to the pipe's thread is
// needed. A member larger than the limit, or one that finds the budget spent, waits there until
// uncorked, then the node writes what it held and the rest as it comes. A terminate request (SetToTerminate, then Uncork)
// makes a waiting or running node shut its input down and end without writing another byte, and drops
// what it held. A failed write posts message 433 (the output's name) on the node's first message queue
// at level 40 and ends the run with QvFatalError 7008 (for a write by Uncork, HeldWriteFailed answers
// true afterwards).
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "QvPipeLib/Pipe/QvNode.h"

namespace QvPipeLib {
class QvPipeBuffer;
}

namespace QvArcLib {

class QvSpanOutput;

class QvAddTargetNode : public QvPipeLib::QvTargetNode {
 public:
  static constexpr size_t kHoldLimit = 4u << 20;
  static constexpr size_t kHoldBudget = size_t{512} << 20;
  // The bytes all nodes of the process hold, and the most they may hold (kHoldBudget unless set).
  static size_t HeldTotal();
  static void SetHoldBudget(size_t bytes);

  QvAddTargetNode(QvSpanOutput* output, QvLib::QvThreadedMsgQueue& q1, QvLib::QvThreadedMsgQueue& q2);
  ~QvAddTargetNode() override;

  // New output; corked again, no terminate request, nothing written or held.
  void Reset(QvSpanOutput* output);
  // Lets the node write; when the node already ended corked, writes its held bytes here.
  void Uncork();
  virtual void SetToTerminate() { ++terminate_; }
  virtual bool Terminate() const { return terminate_.load() != 0; }
  // With false, a member larger than the hold limit fails with QvFatalError 7001 while corked instead
  // of waiting for its uncork (the node runs on the thread that would give it).
  void SetMayWait(bool may) { mayWait_ = may; }
  // Waits until uncorked; true when no termination was asked for.
  bool WaitForZipFileAccess();
  int64_t BytesWritten() const { return written_; }
  // The held bytes Uncork wrote could not be written (message 433 is queued).
  bool HeldWriteFailed() const { return heldWriteFailed_; }
  void operator()() override;

 private:
  bool WriteOut(const uint8_t* p, size_t n);
  bool WriteHeld();
  // Counts n more held bytes against the budget; false (nothing counted) when they do not fit and
  // the node may wait.
  bool Hold(size_t n);
  // Drops the held bytes and gives back their share of the budget.
  void DropHeld();

  QvSpanOutput* output_;
  QvPipeLib::QvPipeBuffer* own_ = nullptr;
  int64_t written_ = 0;
  std::vector<uint8_t> held_;
  size_t heldCounted_ = 0;
  bool heldWriteFailed_ = false;
  bool mayWait_ = true;
  std::mutex mutex_;
  bool uncorked_ = false;
  bool endedCorked_ = false;
  std::atomic<int> terminate_{0};
  std::condition_variable cond_;
};

}  // namespace QvArcLib
