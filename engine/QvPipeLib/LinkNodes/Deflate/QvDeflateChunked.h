// Deflate with several coder threads, independent of the pipe.
//
// The input is cut into chunks (the size over the coders, rounded up to 64 KiB, within the chunk
// limits). Each chunk is compressed on a coder thread into complete, non-final blocks (the last chunk
// ends with the final block), with the 32 KiB (Deflate64: 64 KiB) of input before it as history that
// its matches may reach into, so cutting costs almost nothing; the chunks are spliced in input order
// into one stream: every byte is shifted by the bits the previous chunk left pending, and at each stored-block
// header, which the encoder marks, the padding is made again so the stored lengths and bytes land on a
// byte boundary of the joined stream.
//
// The input is compressed to its end whatever size was announced; the bytes actually read are
// recorded, and when they differ from the announced size the run fails after the output is complete
// (7006 when the input was shorter, 7009 when longer), so a member never carries a stream that does not
// match its header. Coder threads take permits of the shared QvCoderThreadLimiter.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "QvPipeLib/LinkNodes/Deflate/QvDeflateEncoder.h"

namespace QvPipeLib {

// Chunks of at most 4 MiB keep every coder busy to the end (chunks of one input compress at different
// speeds) and let the first coders start early, since the input is read on one thread; the history
// lost at each cut costs well under 0.1% of output.
struct QvDeflateChunkLimits {
  uint32_t minChunk = 128u << 10;
  uint32_t maxChunk = 4u << 20;
  int extraInFlight = 32;  // chunks beyond one per coder that may wait to be spliced; -1: coders / 4
};

class QvDeflateChunked {
 public:
  QvDeflateChunked();
  ~QvDeflateChunked();

  // coders is clamped to 1..32.
  void Reset(int64_t size, int level, DeflateType type, int coders, const QvDeflateChunkLimits& limits = {});
  int Coders() const { return coders_; }
  uint32_t ChunkSize() const;

  // Compresses the whole input into one finished stream handed to sink (whole bytes, marker 0 except
  // the last write). Returns the compressed size.
  uint64_t Run(QvDeflateSource& source, QvDeflateSink& sink);
  uint64_t BytesRead() const { return bytesRead_; }
  uint64_t BytesWritten() const { return bytesWritten_; }

 private:
  uint64_t RunChunked(QvDeflateSource& source, QvDeflateSink& sink, uint32_t chunk);

  std::vector<std::unique_ptr<QvDeflateEncoder>> encoders_;
  int64_t size_ = 0;
  int level_ = 6;
  DeflateType type_ = kDeflate;
  int coders_ = 1;
  QvDeflateChunkLimits limits_;
  uint64_t bytesRead_ = 0;
  uint64_t bytesWritten_ = 0;
};

}  // namespace QvPipeLib
