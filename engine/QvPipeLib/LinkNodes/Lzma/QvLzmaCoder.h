// One liblzma coder driven in steps: the common core of the LZMA and xz encoders and decoders.
//
// The owner initialises the lzma_stream (raw filters, an xz stream encoder or decoder) and then calls
// Step with the input it has and the output room it has; each step reports the bytes consumed and
// produced and whether liblzma has reached the end of its stream. With finish set, liblzma is told that
// no more input follows. Failures come back as liblzma's code; QvLzmaFail turns a code into the pipe's
// failure. The stream always uses QvLzmaAlloc.
#pragma once

#include <lzma.h>

#include <cstddef>
#include <cstdint>

namespace QvPipeLib {

class QvLzmaCoder {
 public:
  struct Result {
    size_t consumed = 0;
    size_t produced = 0;
    lzma_ret ret = LZMA_OK;  // LZMA_OK, LZMA_STREAM_END, LZMA_BUF_ERROR (no progress) or a failure
  };

  QvLzmaCoder();
  ~QvLzmaCoder();
  QvLzmaCoder(const QvLzmaCoder&) = delete;
  QvLzmaCoder& operator=(const QvLzmaCoder&) = delete;

  // The stream to initialise (lzma_raw_encoder and friends); End() releases what it holds.
  lzma_stream* Stream() { return &strm_; }
  void End();

  Result Step(const uint8_t* in, size_t inLen, uint8_t* out, size_t outCap, bool finish);

  uint64_t TotalIn() const { return strm_.total_in; }
  uint64_t TotalOut() const { return strm_.total_out; }

 private:
  lzma_stream strm_;
};

// Which side failed decides the code of a corrupt stream and of an unexpected end.
enum class QvLzmaSide { kEncoder, kLzmaDecoder, kXzDecoder };

// Throws the pipe failure for a liblzma code: memory 7001, corrupt data 7010 (encoder 7011), bad
// format 7015, unsupported options or check 7016, truncated input 7010 for LZMA and 7006 for xz,
// anything else 7030.
[[noreturn]] void QvLzmaFail(lzma_ret ret, QvLzmaSide side);

}  // namespace QvPipeLib
