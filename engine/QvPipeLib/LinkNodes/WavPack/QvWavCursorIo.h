// The WAV byte source and sink over a pipe node's cursors (header only).
#pragma once

#include <algorithm>
#include <climits>

#include "QvPipeLib/LinkNodes/WavPack/QvWavIo.h"
#include "QvPipeLib/Pipe/QvBufStream.h"

namespace QvPipeLib {

// Lets the WAV code read and write through a pipe node's cursors, cutting each size_t length into
// pieces of at most kAll so that it fits the cursor's unsigned long argument; both classes hold
// only a reference, so the stream must outlive them.
class QvWavCursorReader : public QvWavReader {
 public:
  explicit QvWavCursorReader(QvBufStream& in) : in_(in) {}
  size_t Read(uint8_t* dest, size_t n) override {
    size_t total = 0;
    while (total < n) {
      unsigned long piece = static_cast<unsigned long>(std::min<size_t>(n - total, QvBufStream::kAll));
      unsigned long got = in_.ReadBytes(dest + total, piece, 0);
      total += got;
      // A short piece counts as the end of the input, so the loop doesn't ask again.
      if (got < piece) break;
    }
    return total;
  }

 private:
  QvBufStream& in_;
};

class QvWavCursorWriter : public QvWavWriter {
 public:
  explicit QvWavCursorWriter(QvBufStream& out) : out_(out) {}
  void Write(const uint8_t* data, size_t n) override {
    while (n > 0) {
      unsigned long piece = static_cast<unsigned long>(std::min<size_t>(n, QvBufStream::kAll));
      out_.WriteBytes(data, piece);
      data += piece;
      n -= piece;
    }
  }

 private:
  QvBufStream& out_;
};

}  // namespace QvPipeLib
