// The grain pipe's nodes and its run.
#include "QvArcLib/VDisk/QvVmdkDecompress.h"

#include <algorithm>
#include <cstring>

#include "QvArcLib/VDisk/QvVDiskErrors.h"
#include "QvLib/QvFileIO.h"
#include "QvPipeLib/LinkNodes/Deflate/QvInflate.h"
#include "QvPipeLib/Pipe/QvPipe.h"
#include "QvPipeLib/Pipe/QvPipeBuffer.h"

namespace VDiskLib {

// Feeds one grain's compressed bytes through a source, Inflate and target node into the caller's
// buffer. QvVmdkDecompress rebinds the reused nodes before each run, builds a pipe around them and
// executes it. The two message queues are shared by the nodes and emptied after each run, so
// nothing posted for one grain carries over to the next.
void QvVmdkSourceNode::Reset(QvLib::QvFileIO& file, uint64_t count) {
  QvFileSourceNode::Reset(file);
  count_ = count;
}

void QvVmdkSourceNode::operator()() {
  StartRun();
  uint64_t left = count_;
  while (left > 0) {
    const uint64_t want = std::min<uint64_t>(left, Held().Capacity());
    const uint32_t got = File().Read(reinterpret_cast<char*>(Held().Start()), static_cast<unsigned long>(want));
    // Short reads are fine, but the file ending before count bytes is an error.
    if (got == 0) throw QvLib::QvSevereError(7006);
    Send(got);
    left -= got;
  }
  Close();
}

QvVmdkTargetNode::QvVmdkTargetNode(QvLib::QvThreadedMsgQueue& q1, QvLib::QvThreadedMsgQueue& q2)
    : QvTargetNode(q1, q2), spare_(new QvPipeLib::QvPipeBuffer(size_t{0x100000})) {}

QvVmdkTargetNode::~QvVmdkTargetNode() { delete spare_; }

void QvVmdkTargetNode::Reset(uint8_t* buffer, uint64_t capacity) {
  QvTargetNode::Reset();
  buffer_ = buffer;
  capacity_ = capacity;
  written_ = 0;
}

void QvVmdkTargetNode::operator()() {
  QvPipeLib::QvDataStream* in = GetSourceDataStream();
  for (;;) {
    QvPipeLib::QvPipeBuffer* data = nullptr;
    if (!in->SwapEmptyBufferForNextDataBuffer(spare_, data)) return;
    // The filled buffer becomes the spare for the next swap, so the node owns one buffer at a time
    // and the destructor frees whichever it holds.
    spare_ = data;
    const uint64_t n = data->Unread();
    const uint64_t fit = std::min(n, capacity_ - written_);
    if (fit > 0) std::memcpy(buffer_ + written_, data->m_pReadPos, fit);
    written_ += fit;
    // What fits is copied first: with 536 bytes of room and 1000 unread, 536 are written before
    // the throw.
    if (fit < n) throw QvLib::QvFatalError(7010);
    if (!RunUICallback()) throw QvLib::QvFatalError(7002);
  }
}

bool QvVmdkUICallBack::operator()(QvLib::QvThreadedMsgQueue&) {
  q1_.MakeEmpty();
  q2_.MakeEmpty();
  return true;
}

QvVmdkDecompress::QvVmdkDecompress()
    : unbound_(new QvLib::QvFileIO()),
      source_(std::make_unique<QvVmdkSourceNode>(*unbound_, messages_, errors_)),
      target_(messages_, errors_),
      callback_(messages_, errors_) {}

QvVmdkDecompress::~QvVmdkDecompress() {
  // The source was built on *unbound_, so it goes first.
  source_.reset();
  delete unbound_;
}

uint64_t QvVmdkDecompress::operator()(QvLib::QvFileIO& file, uint64_t count, uint8_t* buffer, uint64_t capacity) {
  if (inflate_) inflate_->Reset(QvPipeLib::kDeflate);
  else inflate_ = std::make_unique<QvPipeLib::QvInflate>(QvPipeLib::kDeflate, messages_, errors_);
  source_->Reset(file, count);
  target_.Reset(buffer, capacity);
  target_.SetUICallback(&callback_);
  try {
    QvPipeLib::QvPipe pipe(messages_, errors_, *source_);
    pipe.AddNode(*inflate_);
    pipe.SetTargetNode(target_);
    pipe.Execute(callback_);
  } catch (const QvLib::QvError&) {
    messages_.MakeEmpty();
    errors_.MakeEmpty();
    QvVDiskFail(kVdGrain);
  }
  messages_.MakeEmpty();
  errors_.MakeEmpty();
  return target_.Written();
}

uint64_t QvVmdkDecompress::StreamBytes() const { return inflate_ ? inflate_->BytesIn() : 0; }

}  // namespace VDiskLib
