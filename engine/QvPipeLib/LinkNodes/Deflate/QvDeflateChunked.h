// Deflate with several coder threads, independent of the pipe.
//
// The input is cut into chunks (the size over the coders, rounded up to 64 KiB, within the chunk
// limits, which are smaller at levels 0 and 1; the last coders' worth of chunks of a large input in
// quarter chunks, so that the coders end together, and at levels 0 and 1 the first coders' worth too,
// so that they start soon). Each chunk is compressed on a coder thread into complete, non-final
// blocks, with the 32 KiB (Deflate64: 64 KiB) of input before it as history that its matches may
// reach into, so cutting costs almost nothing; the chunks are spliced in input order into one stream:
// every byte is shifted by the bits the previous chunk left pending, and at each stored-block header,
// which the encoder marks, the padding is made again so the stored lengths and bytes land on a byte
// boundary of the joined stream. An empty final block (ten bits) ends the stream, since the last
// chunk is only known once it has been read.
//
// The input is compressed to its end whatever size was announced; the bytes actually read are
// recorded (BytesRead, on every path, also after a failure), and when they differ from the announced
// size the run fails after the output is complete (7006 when the input was shorter, 7009 when longer),
// so a member never carries a stream that does not match its header. A caller that writes the header
// from the real counts may accept the change instead (SetAcceptSizeChange): the stream is complete and
// matches BytesRead. Coder threads take permits of the shared QvCoderThreadLimiter.
//
// Threads of the chunked run: one coder thread per coder (no more than the announced size has chunks)
// lives for the whole run and loops: it takes the read turn, its encoder reads the next chunk straight
// into the encoder's own buffer (the turn passes on once the chunk is in), compresses it under a
// permit, and hands it over in order; whichever coder finds the oldest unwritten chunk done while no
// one is splicing splices it and every later one done by then, so there is no reading, dispatching or
// writing thread for the coders to wait on. At most coders + extraInFlight chunks are read and not yet
// spliced; the caller's thread only waits for the coders. The source and the sink are called from one
// coder at a time; the sink's Progress after each spliced chunk can stop the run (7030). Buffers are
// reused for the whole run; encoders are borrowed from the shared QvDeflateEncoderPool for it.
//
// An input of one piece is coded on the caller's thread. Up to 16 MiB it is read whole first, coded
// under a permit into memory and then written, so that the many small members of an add, each on its
// own pipe thread, share the cores' permits with the chunk coders instead of running beside them; a
// longer one (with a single coder) streams from source to sink without a permit.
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
  // Levels 0 and 1 code about five times as fast, so a coder's 4 MiB ends in tens of milliseconds and
  // the last chunks' unequal speeds leave coders idle: they cut at most this (0: maxChunk).
  uint32_t fastMaxChunk = 1u << 20;
  int extraInFlight = 32;  // chunks beyond one per coder that may wait to be spliced; -1: coders / 4
};

class QvDeflateChunked {
 public:
  QvDeflateChunked();
  ~QvDeflateChunked();

  // coders is clamped to 1..32. Clears SetAcceptSizeChange.
  void Reset(int64_t size, int level, DeflateType type, int coders, const QvDeflateChunkLimits& limits = {});
  // With accept, input longer or shorter than the size given to Reset is not a failure.
  void SetAcceptSizeChange(bool accept) { acceptSizeChange_ = accept; }
  int Coders() const { return coders_; }
  uint32_t ChunkSize() const;

  // Compresses the whole input into one finished stream handed to sink (whole bytes, marker 0).
  // Returns the compressed size. The source and the sink are called from one thread at a time, not
  // always the caller's.
  uint64_t Run(QvDeflateSource& source, QvDeflateSink& sink);
  uint64_t BytesRead() const { return bytesRead_; }
  uint64_t BytesWritten() const { return bytesWritten_; }

 private:
  uint64_t RunWhole(QvDeflateSource& source, QvDeflateSink& sink);
  uint64_t EncodeStreaming(QvDeflateEncoder& enc, QvDeflateSource& source, QvDeflateSink& sink);
  uint64_t RunChunked(QvDeflateSource& source, QvDeflateSink& sink, uint32_t chunk);

  int64_t size_ = 0;
  int level_ = 6;
  DeflateType type_ = kDeflate;
  int coders_ = 1;
  QvDeflateChunkLimits limits_;
  uint64_t bytesRead_ = 0;
  uint64_t bytesWritten_ = 0;
  bool acceptSizeChange_ = false;
};

}  // namespace QvPipeLib
