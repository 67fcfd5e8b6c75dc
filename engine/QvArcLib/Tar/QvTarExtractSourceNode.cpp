// Copies the member's bytes buffer by buffer; a read of nothing before the end is a truncated archive.
#include "QvArcLib/Tar/QvTarExtractSourceNode.h"

#include "QvLib/QvError.h"
#include "QvArcLib/Tar/QvTarReader.h"
#include "QvPipeLib/Pipe/QvDataStream.h"
#include "QvPipeLib/Pipe/QvPipeBuffer.h"

namespace QvArcLib {

// Feeds a pipe with exactly the given number of bytes from the reader, one buffer at a time, and
// closes the stream both at the normal end and before it throws.
QvTarExtractSourceNode::QvTarExtractSourceNode(QvTarReader& file, long long size, QvLib::QvThreadedMsgQueue& queue1,
                                               QvLib::QvThreadedMsgQueue& queue2)
    : QvPipeLib::QvSourceNode(queue1, queue2), file_(&file), remaining_(size) {}

QvTarExtractSourceNode::~QvTarExtractSourceNode() { delete held_; }

void QvTarExtractSourceNode::operator()() {
  QvPipeLib::QvDataStream* out = GetDataStream();
  if (held_ == nullptr) held_ = out->AcquireEmptyBuffer();
  while (remaining_ > 0) {
    // Never asks for more than the member has left, so the reader stops right behind its data and
    // the block padding stays for the caller.
    unsigned long want = static_cast<unsigned long>(
        remaining_ < static_cast<long long>(held_->Capacity()) ? remaining_ : static_cast<long long>(held_->Capacity()));
    size_t got = file_->Read(held_->Start(), want);
    if (got == 0) {
      out->WriteClose(&held_);
      out->SetNoMoreData();
      if (file_->Failed()) throw QvLib::QvFatalError(7007);
      throw QvLib::QvSevereError(7006);
    }
    remaining_ -= static_cast<long long>(got);
    held_->SetSize(static_cast<unsigned long>(got));
    out->WriteDataBuffer(held_);
    // Cleared before the next acquire: if that throws, the destructor must not delete a buffer
    // already handed on.
    held_ = nullptr;
    held_ = out->AcquireEmptyBuffer();
  }
  out->WriteClose(&held_);
  out->SetNoMoreData();
}

}  // namespace QvArcLib
