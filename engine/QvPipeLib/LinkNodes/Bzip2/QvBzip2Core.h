// bzip2 compression and decompression over libbz2, in steps.
//
// QvBzip2EncCore writes one bzip2 stream with the given block size (1 to 9, in 100 000 bytes): run
// steps while input comes, then finish steps until the stream is complete.
//
// QvBzip2DecCore decodes a stream and stops exactly at its end, counting the bytes it took. When more
// input follows, it looks at the next four bytes: another stream header ("BZh" and a block-size digit)
// starts the next stream, as parallel compressors write their output as concatenated streams; anything
// else is left unread as trailing bytes, the way the bzip2 tool treats them. ConsumedBytes() is then
// the exact length of the streams decoded.
//
// With deferred errors on, the bytes libbz2 wrote in the call that found a fault are answered first and
// the failure is thrown by the next step, so that everything decoded before the fault reaches the output
// whatever the sizes of the output pieces.
//
// Codes: initialisation failure 7001 (QvFatalError); compression failure 7011; corrupt data, bad magic
// and a truncated stream 7010; libbz2's unexpected end 7006; memory 7001.
#pragma once

#include <bzlib.h>

#include <cstddef>
#include <cstdint>
#include <exception>

#include "QvPipeLib/Pipe/QvCoreStep.h"

namespace QvPipeLib {

class QvBzip2EncCore {
 public:
  explicit QvBzip2EncCore(int blockSize);
  ~QvBzip2EncCore();
  QvBzip2EncCore(const QvBzip2EncCore&) = delete;
  QvBzip2EncCore& operator=(const QvBzip2EncCore&) = delete;

  // A block size outside 1 to 9 is reported as a failed check and kept (the run then fails: 7001).
  void Reset(int blockSize);
  QvCoreStep Step(const uint8_t* in, size_t inLen, uint8_t* out, size_t outCap, bool finish);

 private:
  void End();

  bz_stream strm_{};
  int blockSize_ = 9;
  bool open_ = false;
  bool ended_ = false;
};

class QvBzip2DecCore {
 public:
  QvBzip2DecCore();
  ~QvBzip2DecCore();
  QvBzip2DecCore(const QvBzip2DecCore&) = delete;
  QvBzip2DecCore& operator=(const QvBzip2DecCore&) = delete;

  void Reset();
  // Off: stop after the first stream.
  void SetConcatenated(bool on) { concatenated_ = on; }
  void SetDeferredErrors(bool on) { deferred_ = on; }

  QvCoreStep Step(const uint8_t* in, size_t inLen, uint8_t* out, size_t outCap, bool finish);

  bool Ended() const { return ended_; }
  uint64_t ConsumedBytes() const { return consumed_; }
  int Streams() const { return streams_; }

 private:
  void Open();
  void End();
  // One libbz2 call over in[0..inLen); adds to consumed_; returns the step and whether it ended.
  QvCoreStep Call(const uint8_t* in, size_t inLen, uint8_t* out, size_t outCap);

  bz_stream strm_{};
  // Throws fault now, or keeps it for the next step when deferring and s produced bytes.
  void Fail(std::exception_ptr fault, const QvCoreStep& s);

  bool concatenated_ = true;
  bool deferred_ = false;
  std::exception_ptr pending_;
  bool open_ = false;
  bool ended_ = false;
  bool between_ = false;  // a stream has ended; deciding whether another follows
  uint8_t peek_[4] = {};
  size_t peekFill_ = 0;
  size_t peekFed_ = 0;
  uint64_t consumed_ = 0;
  int streams_ = 0;
};

}  // namespace QvPipeLib
