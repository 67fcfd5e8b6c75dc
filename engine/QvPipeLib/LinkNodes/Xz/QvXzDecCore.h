// The xz decoder over liblzma, in steps.
//
// liblzma checks everything the format defines: the stream header and footer with their CRC-32s, the
// block headers, every block's check, and the index against the blocks decoded. By default the
// decoder reads concatenated streams with stream padding between them, as xz files may hold; in
// single-stream mode it stops after the first stream's footer and StreamBytes() tells exactly how many
// input bytes that stream took (header, blocks, index and footer), so that a reader of concatenated
// streams finds the next one. Multi-block streams decode on several threads when threads are set.
//
// Codes: a truncated stream 7006, bad magic 7015, a corrupt stream (CRC, check, index, LZMA2 data)
// 7010, reserved flags or a check this system does not verify 7016, memory above the limit 7001.
#pragma once

#include <cstdint>

#include "QvPipeLib/LinkNodes/Lzma/QvLzmaCoder.h"

namespace QvPipeLib {

class QvXzDecCore {
 public:
  using Result = QvLzmaCoder::Result;

  QvXzDecCore() = default;
  void Reset();

  void SetConcatenated(bool on) { concatenated_ = on; }
  void SetMemLimit(uint64_t bytes) { memLimit_ = bytes; }
  void SetThreads(int threads) { threads_ = threads < 1 ? 1 : threads; }

  // ret is LZMA_STREAM_END at the end (of the input in concatenated mode, of the first stream in
  // single-stream mode); later steps consume nothing. Failures throw.
  Result Step(const uint8_t* in, size_t inLen, uint8_t* out, size_t outCap, bool finish);

  bool Ended() const { return ended_; }
  uint64_t StreamBytes() const { return coder_.TotalIn(); }
  uint64_t TotalOut() const { return coder_.TotalOut(); }

 private:
  void Start();

  QvLzmaCoder coder_;
  bool concatenated_ = true;
  uint64_t memLimit_ = UINT64_MAX;
  int threads_ = 1;
  bool started_ = false;
  bool ended_ = false;
};

}  // namespace QvPipeLib
