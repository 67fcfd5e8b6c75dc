// QvAddTargetNode: the cork handshake and the writes of one member's data; see the header.
#include "QvArcLib/Zip/QvAddTargetNode.h"

#include <string>

#include "QvArcLib/Zip/QvSpanOutput.h"
#include "QvLib/QvError.h"
#include "QvLib/QvMsg.h"
#include "QvLib/QvMsgQueue.h"
#include "QvPipeLib/Pipe/QvDataStream.h"
#include "QvPipeLib/Pipe/QvPipeBuffer.h"

namespace QvArcLib {

// The pipe's thread runs operator(), which blocks in WaitForZipFileAccess until another thread
// calls Uncork and then passes one buffer after another to the shared output. mutex_ guards only
// uncorked_; the terminate count is atomic and is read again before each write.
QvAddTargetNode::QvAddTargetNode(QvSpanOutput* output, QvLib::QvThreadedMsgQueue& q1, QvLib::QvThreadedMsgQueue& q2)
    : QvTargetNode(q1, q2), output_(output) {}

QvAddTargetNode::~QvAddTargetNode() { delete own_; }

void QvAddTargetNode::Reset(QvSpanOutput* output) {
  QvTargetNode::Reset();
  output_ = output;
  // These fields are set outside the lock, so Reset must not overlap a running operator().
  written_ = 0;
  terminate_ = 0;
  std::lock_guard<std::mutex> lock(mutex_);
  uncorked_ = false;
}

void QvAddTargetNode::Uncork() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    uncorked_ = true;
  }
  cond_.notify_one();
}

bool QvAddTargetNode::WaitForZipFileAccess() {
  std::unique_lock<std::mutex> lock(mutex_);
  // The flag stays set, so an Uncork that comes before this wait is not lost. SetToTerminate
  // signals nothing by itself.
  cond_.wait(lock, [this] { return uncorked_; });
  return !Terminate();
}

void QvAddTargetNode::operator()() {
  QvPipeLib::QvDataStream* in = GetSourceDataStream();
  if (!WaitForZipFileAccess()) {
    in->Shutdown();
    return;
  }
  for (;;) {
    QvPipeLib::QvPipeBuffer* data = nullptr;
    if (!in->SwapEmptyBufferForNextDataBuffer(own_, data)) break;
    // The swap hands back the buffer just written; own_ holds the new one, so the destructor frees
    // it if a throw leaves the loop.
    own_ = data;
    if (Terminate()) {
      in->Shutdown();
      return;
    }
    const size_t n = static_cast<size_t>(data->Unread());
    if (n > 0 && (output_ == nullptr || !output_->WriteSpanned(data->m_pReadPos, n, kSpanData))) {
      if (QvLib::QvThreadedMsgQueue* q = MsgQueue1()) {
        QvLib::QvMsg m(433, QvLib::kLibraryArchive);
        const std::string path = output_ ? output_->Path() : std::string();
        m.AddStringParameter(QvLib::FidString(path.c_str()).c_str());
        q->AddToQueue(m, QvLib::kQvLevelFatal);
      }
      throw QvLib::QvFatalError(7008);
    }
    written_ += static_cast<int64_t>(n);
    if (!RunUICallback()) throw QvLib::QvFatalError(7002);
  }
}

}  // namespace QvArcLib
