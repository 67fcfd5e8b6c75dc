// QvAddTargetNode: the cork handshake, the bytes held while corked and the writes of one member's data;
// see the header.
#include "QvArcLib/Zip/Write/QvAddTargetNode.h"

#include <string>

#include "QvArcLib/Zip/Split/QvSpanOutput.h"
#include "QvLib/QvError.h"
#include "QvLib/QvMsg.h"
#include "QvLib/QvMsgQueue.h"
#include "QvPipeLib/Pipe/QvDataStream.h"
#include "QvPipeLib/Pipe/QvPipeBuffer.h"

namespace QvArcLib {

namespace {
std::atomic<size_t> g_heldTotal{0};
std::atomic<size_t> g_holdBudget{QvAddTargetNode::kHoldBudget};
}  // namespace

size_t QvAddTargetNode::HeldTotal() { return g_heldTotal.load(); }
void QvAddTargetNode::SetHoldBudget(size_t bytes) { g_holdBudget = bytes; }

// Adds first and refunds on refusal, so two nodes asking at once can't both take the last room.
// With 511 MiB counted and the 512 MiB default budget, a 2 MiB request is added, found to reach
// 513 and subtracted again. A node that may not wait is counted even beyond the budget.
bool QvAddTargetNode::Hold(size_t n) {
  const size_t before = g_heldTotal.fetch_add(n);
  if (mayWait_ && before + n > g_holdBudget.load()) {
    g_heldTotal.fetch_sub(n);
    return false;
  }
  heldCounted_ += n;
  return true;
}

// Gives back exactly what Hold counted for this node; a second call subtracts zero, so the
// destructor, Reset and WriteHeld can all call it.
void QvAddTargetNode::DropHeld() {
  g_heldTotal.fetch_sub(heldCounted_);
  heldCounted_ = 0;
  // A large member's buffer is not kept for the small ones this node will mostly carry.
  if (held_.capacity() > (256u << 10)) {
    // Swapping with an empty vector releases the memory, which clear() would leave allocated.
    std::vector<uint8_t>().swap(held_);
  } else {
    held_.clear();
  }
}

QvAddTargetNode::QvAddTargetNode(QvSpanOutput* output, QvLib::QvThreadedMsgQueue& q1, QvLib::QvThreadedMsgQueue& q2)
    : QvTargetNode(q1, q2), output_(output) {}

QvAddTargetNode::~QvAddTargetNode() {
  DropHeld();
  delete own_;
}

// Call only between runs: the held bytes and their count are changed here without the mutex.
void QvAddTargetNode::Reset(QvSpanOutput* output) {
  QvTargetNode::Reset();
  output_ = output;
  written_ = 0;
  terminate_ = 0;
  DropHeld();
  heldWriteFailed_ = false;
  std::lock_guard<std::mutex> lock(mutex_);
  uncorked_ = false;
  endedCorked_ = false;
}

// Zero bytes succeed without touching the output, even when it is null, so WriteHeld needs no
// check for an empty hold.
bool QvAddTargetNode::WriteOut(const uint8_t* p, size_t n) {
  if (n > 0 && (output_ == nullptr || !output_->WriteSpanned(p, n, kSpanData))) {
    if (QvLib::QvThreadedMsgQueue* q = MsgQueue1()) {
      QvLib::QvMsg m(433, QvLib::kLibraryArchive);
      const std::string path = output_ ? output_->Path() : std::string();
      m.AddStringParameter(QvLib::FidString(path.c_str()).c_str());
      q->AddToQueue(m, QvLib::kQvLevelFatal);
    }
    return false;
  }
  written_ += static_cast<int64_t>(n);
  return true;
}

bool QvAddTargetNode::WriteHeld() {
  const bool ok = WriteOut(held_.data(), held_.size());
  DropHeld();
  return ok;
}

void QvAddTargetNode::Uncork() {
  bool ended;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (uncorked_) return;
    uncorked_ = true;
    // Read under the same lock that sets uncorked_. The node tests uncorked_ and sets endedCorked_
    // under that lock too, so exactly one side takes over the held bytes.
    ended = endedCorked_;
  }
  if (!ended) {
    cond_.notify_one();
    return;
  }
  // The node ended while corked: its thread is gone, the held bytes go out from here.
  if (Terminate()) {
    DropHeld();
    return;
  }
  // The node's run is over and can no longer report an error, so the failure is kept in a flag.
  if (!WriteHeld()) heldWriteFailed_ = true;
}

bool QvAddTargetNode::WaitForZipFileAccess() {
  std::unique_lock<std::mutex> lock(mutex_);
  cond_.wait(lock, [this] { return uncorked_; });
  return !Terminate();
}

void QvAddTargetNode::operator()() {
  QvPipeLib::QvDataStream* in = GetSourceDataStream();
  bool corked = true;
  for (;;) {
    QvPipeLib::QvPipeBuffer* data = nullptr;
    // Hands the previous buffer back in exchange for the next one; own_ is null on the first pass,
    // and the last buffer stays with the node until a later run or the destructor.
    if (!in->SwapEmptyBufferForNextDataBuffer(own_, data)) break;
    own_ = data;
    if (Terminate()) {
      in->Shutdown();
      return;
    }
    const size_t n = static_cast<size_t>(data->Unread());
    if (corked) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        corked = !uncorked_;
      }
      // The size test comes first, so Hold only counts bytes that are then really stored: 3 MiB
      // held plus 2 MiB arriving exceeds the 4 MiB limit and leaves the shared total alone.
      if (corked && held_.size() + n <= kHoldLimit && Hold(n)) {
        held_.insert(held_.end(), data->m_pReadPos, data->m_pReadPos + n);
        continue;
      }
      if (corked) {
        if (!mayWait_) throw QvLib::QvFatalError(7001);
        // Too much to hold: wait for this member's turn.
        if (!WaitForZipFileAccess()) {
          in->Shutdown();
          return;
        }
        corked = false;
      }
      // Runs once, on the first buffer after the uncork, and before that buffer is written, which
      // keeps the data in order.
      if (!WriteHeld()) throw QvLib::QvFatalError(7008);
    }
    if (!WriteOut(data->m_pReadPos, n)) throw QvLib::QvFatalError(7008);
    if (!RunUICallback()) throw QvLib::QvFatalError(7002);
  }
  if (corked) {
    // The local flag may be stale, as the uncork can come after the last buffer; then control
    // falls through and the held bytes are written below.
    std::unique_lock<std::mutex> lock(mutex_);
    if (!uncorked_) {
      // Uncork writes the held bytes.
      endedCorked_ = true;
      return;
    }
  }
  if (Terminate()) return;
  if (!WriteHeld()) throw QvLib::QvFatalError(7008);
}

}  // namespace QvArcLib
