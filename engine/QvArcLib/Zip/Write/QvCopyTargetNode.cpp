// QvCopyTargetNode: member data into the span output.
#include "QvArcLib/Zip/Write/QvCopyTargetNode.h"

#include "QvArcLib/Zip/Split/QvSpanOutput.h"
#include "QvLib/FidString.h"
#include "QvLib/QvError.h"
#include "QvLib/QvMsg.h"
#include "QvLib/QvMsgQueue.h"
#include "QvLib/QvProgress.h"
#include "QvPipeLib/Pipe/QvDataStream.h"
#include "QvPipeLib/Pipe/QvPipeBuffer.h"

namespace QvArcLib {

// Drains the pipe's data stream into the span output until the stream has no more buffers. Reset
// sets the output and progress and zeroes the count before a run; operator() then swaps, writes,
// counts and calls the UI callback for each buffer.
QvCopyTargetNode::QvCopyTargetNode(QvLib::QvThreadedMsgQueue& q1, QvLib::QvThreadedMsgQueue& q2)
    : QvTargetNode(q1, q2) {}

QvCopyTargetNode::~QvCopyTargetNode() { delete own_; }

void QvCopyTargetNode::Reset(QvSpanOutput* output, QvLib::QvProgress* progress) {
  QvTargetNode::Reset();
  output_ = output;
  progress_ = progress;
  written_ = 0;
}

void QvCopyTargetNode::operator()() {
  QvPipeLib::QvDataStream* in = GetSourceDataStream();
  for (;;) {
    QvPipeLib::QvPipeBuffer* data = nullptr;
    if (!in->SwapEmptyBufferForNextDataBuffer(own_, data)) break;
    // The buffer just received becomes the one handed back in the next swap, so its data must be
    // written before the loop comes round.
    own_ = data;
    const uint64_t n = data->Unread();
    // An empty buffer needs no output, while data without an output counts as a failed write.
    if (n > 0 && (output_ == nullptr || !output_->WriteSpanned(data->m_pReadPos, static_cast<size_t>(n), kSpanData))) {
      if (MsgQueue1() != nullptr) {
        QvLib::QvMsg m(433, QvLib::kLibraryArchive);
        m.AddStringParameter(QvLib::FidString(output_ ? output_->Path().c_str() : "").c_str());
        MsgQueue1()->AddToQueue(m, QvLib::kQvLevelFatal);
      }
      throw QvLib::QvFatalError(7008);
    }
    written_ += static_cast<int64_t>(n);
    if (progress_ != nullptr) progress_->AddToCurrentBytes(static_cast<long long>(n));
    if (!RunUICallback()) throw QvLib::QvFatalError(7002);
  }
}

}  // namespace QvArcLib
