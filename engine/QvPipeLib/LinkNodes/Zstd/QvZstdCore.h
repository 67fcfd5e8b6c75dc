// Zstandard compression and decompression over libzstd's streaming interface, in steps.
//
// QvZstdEncCore writes one frame per member: input is compressed with the continue directive, and
// when the input ends the frame is ended and flushed completely. A pledged size (0 or more) is given
// to the library; an input shorter or longer than pledged fails the member with 7011, so an unfinished
// frame is never stored as success. An empty input with nothing pledged writes nothing at all.
//
// QvZstdDecCore decodes frames one after another (concatenated frames, skippable frames, frames with
// or without a checksum) until the input ends; when the last frame is incomplete it fails with 7006.
//
// Codes: library memory failure 7001; otherwise 7011 when compressing and 7010 when decompressing.
#pragma once

#include <zstd.h>

#include <cstddef>
#include <cstdint>

#include "QvPipeLib/Pipe/QvCoreStep.h"

namespace QvPipeLib {

class QvZstdEncCore {
 public:
  QvZstdEncCore(int64_t size, int level, int workers);
  ~QvZstdEncCore();
  QvZstdEncCore(const QvZstdEncCore&) = delete;
  QvZstdEncCore& operator=(const QvZstdEncCore&) = delete;

  // A level outside 1 to 19 is reported as a failed check and passed to the library unchanged.
  void Reset(int64_t size, int level, int workers);
  QvCoreStep Step(const uint8_t* in, size_t inLen, uint8_t* out, size_t outCap, bool finish);

 private:
  ZSTD_CCtx* cctx_;
  int64_t size_ = -1;
  uint64_t taken_ = 0;
  bool ended_ = false;
};

class QvZstdDecCore {
 public:
  QvZstdDecCore();
  ~QvZstdDecCore();
  QvZstdDecCore(const QvZstdDecCore&) = delete;
  QvZstdDecCore& operator=(const QvZstdDecCore&) = delete;

  void Reset();
  QvCoreStep Step(const uint8_t* in, size_t inLen, uint8_t* out, size_t outCap, bool finish);

 private:
  ZSTD_DCtx* dctx_;
  size_t last_ = 0;     // the library's last hint: 0 when a frame has just been completed
  bool any_ = false;    // input has been seen
  bool ended_ = false;
};

}  // namespace QvPipeLib
