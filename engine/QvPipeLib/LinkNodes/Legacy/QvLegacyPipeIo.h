// The byte source and sink of the legacy decoder cores over a node's input and output cursors.
//
// The source hands out the held input buffer's unread bytes without copying and counts a chunk as
// consumed (ReadSkip, which adds to the input's byte counter) when the next one is asked for, or, at
// the end, all but the bytes the decoder left unused. The sink copies into the output cursor.
#pragma once

#include "QvPipeLib/LinkNodes/Legacy/QvLegacyIo.h"
#include "QvPipeLib/Pipe/QvBufStream.h"

namespace QvPipeLib {

class QvPipeByteSource final : public QvByteSource {
 public:
  explicit QvPipeByteSource(QvBufStream& in) : in_(in) {}
  std::span<const uint8_t> Next() override {
    if (held_ != 0) {
      in_.ReadSkip(held_);
      held_ = 0;
    }
    unsigned char* p = nullptr;
    held_ = in_.ReadQueue(p, QvBufStream::kAll, 0);
    return {p, static_cast<size_t>(held_)};
  }
  void Stop(size_t unused) override {
    if (held_ != 0) in_.ReadSkip(held_ - (unused < held_ ? unused : held_));
    held_ = 0;
  }

 private:
  QvBufStream& in_;
  unsigned long held_ = 0;
};

class QvPipeByteSink final : public QvByteSink {
 public:
  explicit QvPipeByteSink(QvBufStream& out) : out_(out) {}
  void Put(const uint8_t* data, size_t n) override {
    while (n != 0) {
      const unsigned long piece = n > QvBufStream::kAll ? QvBufStream::kAll : static_cast<unsigned long>(n);
      out_.WriteBytes(data, piece);
      data += piece;
      n -= piece;
    }
  }

 private:
  QvBufStream& out_;
};

}  // namespace QvPipeLib
