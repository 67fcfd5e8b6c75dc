// QvCopySourceNode: the corked raw reader of a copy pipe.
#include "QvArcLib/Zip/Write/QvCopySourceNode.h"

#include <algorithm>

#include "QvLib/QvFileIO.h"
#include "QvLib/QvHooks.h"
#include "QvPipeLib/Pipe/QvDataStream.h"
#include "QvPipeLib/Pipe/QvPipeBuffer.h"

namespace QvArcLib {

namespace {
// Feeds one member's raw bytes from a shared input into the pipe's data stream. Reset prepares the
// next run, operator() then blocks in WaitForZipFileAccess, and UnCork supplies the count and
// releases it. The copy ends at the count, at a read of 0 bytes or on a terminate request.
constexpr const wchar_t* kUnit = L"QvCopySourceNode.cpp";
// One read never asks for more than this, whatever the buffer's size.
constexpr int64_t kBlock = 1 << 20;
}  // namespace

QvCopySourceNode::QvCopySourceNode(QvLib::QvThreadedMsgQueue& q1, QvLib::QvThreadedMsgQueue& q2)
    : QvSourceNode(q1, q2) {}

QvCopySourceNode::~QvCopySourceNode() { delete held_; }

void QvCopySourceNode::Reset(QvLib::QvFileIO* input) {
  QvSourceNode::Reset();
  std::lock_guard<std::mutex> lock(mutex_);
  input_ = input;
  total_ = 0;
  toCopy_ = 0;
  uncorked_ = false;
  terminate_.store(0);
}

void QvCopySourceNode::UnCork(int64_t bytes) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    toCopy_ = bytes < 0 ? 0 : bytes;
    uncorked_ = true;
  }
  cond_.notify_one();
}

bool QvCopySourceNode::WaitForZipFileAccess() {
  std::unique_lock<std::mutex> lock(mutex_);
  // The predicate looks at uncorked_ alone, so a waiting node needs UnCork after SetToTerminate
  // too; terminate_ only decides the answer.
  cond_.wait(lock, [this] { return uncorked_; });
  return terminate_.load() == 0;
}

void QvCopySourceNode::operator()() {
  if (input_ == nullptr || !input_->IsOpen()) QvLib::QvAssertFailed(kUnit, __LINE__);
  QvPipeLib::QvDataStream* out = GetDataStream();
  if (WaitForZipFileAccess() && input_ != nullptr && input_->IsOpen()) {
    while (toCopy_ > 0 && terminate_.load() == 0) {
      if (held_ == nullptr) held_ = out->AcquireEmptyBuffer();
      // With 2,500,000 bytes to copy and larger buffers, the reads ask for 1,048,576, 1,048,576
      // and 402,848 bytes.
      const int64_t want = std::min<int64_t>({toCopy_, static_cast<int64_t>(held_->Capacity()), kBlock});
      const uint32_t got = input_->Read(reinterpret_cast<char*>(held_->Start()), static_cast<unsigned long>(want));
      if (got == 0) break;  // end of file or a read error: the item sees the short count
      held_->SetSize(got);
      out->WriteDataBuffer(held_);
      held_ = nullptr;
      total_ += got;
      toCopy_ -= got;
    }
  }
  // After a read of 0 bytes held_ still has its unfilled buffer, so its address goes along with
  // the close.
  out->WriteClose(&held_);
  out->SetNoMoreData();
}

}  // namespace QvArcLib
