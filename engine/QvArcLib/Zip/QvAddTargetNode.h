// QvAddTargetNode: the end of an add pipe, writing one member's finished (compressed, encrypted) data
// to the archive's shared output.
//
// The node starts corked: it waits until the item's process stage uncorks it, so pipes of later
// members read and compress ahead while only the member being processed touches the output. A
// terminate request (SetToTerminate, then Uncork) makes a waiting or running node shut its input down
// and end without writing another byte. A failed write posts message 433 (the output's name) on the
// node's first message queue at level 40 and ends the run with QvFatalError 7008.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "QvPipeLib/Pipe/QvNode.h"

namespace QvPipeLib {
class QvPipeBuffer;
}

namespace QvArcLib {

class QvSpanOutput;

class QvAddTargetNode : public QvPipeLib::QvTargetNode {
 public:
  QvAddTargetNode(QvSpanOutput* output, QvLib::QvThreadedMsgQueue& q1, QvLib::QvThreadedMsgQueue& q2);
  ~QvAddTargetNode() override;

  // New output; corked again, no terminate request, nothing written.
  void Reset(QvSpanOutput* output);
  void Uncork();
  virtual void SetToTerminate() { ++terminate_; }
  virtual bool Terminate() const { return terminate_.load() != 0; }
  // Waits until uncorked; true when no termination was asked for.
  bool WaitForZipFileAccess();
  int64_t BytesWritten() const { return written_; }
  void operator()() override;

 private:
  QvSpanOutput* output_;
  QvPipeLib::QvPipeBuffer* own_ = nullptr;
  int64_t written_ = 0;
  std::mutex mutex_;
  bool uncorked_ = false;
  std::atomic<int> terminate_{0};
  std::condition_variable cond_;
};

}  // namespace QvArcLib
