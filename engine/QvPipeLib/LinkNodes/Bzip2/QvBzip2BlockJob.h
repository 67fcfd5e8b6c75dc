// One bzip2 block decoded on its own: the block's bits, wherever they start, are shifted to a byte
// boundary and wrapped as a one-block stream ("BZh" and the stream's block-size digit, the block, the
// end-of-stream magic and a combined CRC equal to the block's own CRC), which libbz2 then decodes. The
// library checks the block CRC and the wrapped stream's CRC, so a job succeeds only when the bits decode
// to exactly one whole block ending where the next magic was found, with the CRC it carries.
//
// A job holds up to a cap of decoded bytes; a block that expands beyond it is still decoded to the end
// (to check it) and marked as overflowing, and its output is produced again when it is written out.
// The libbz2 working memory of each decoder comes from a small cache (QvBzip2Arena) that lives as long
// as the thread using it, so that a worker does not map and unmap megabytes per block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace QvPipeLib {

class QvBzip2Arena {
 public:
  QvBzip2Arena() = default;
  ~QvBzip2Arena();
  QvBzip2Arena(const QvBzip2Arena&) = delete;
  QvBzip2Arena& operator=(const QvBzip2Arena&) = delete;
  void* Alloc(size_t n);
  void Free(void* p);

 private:
  struct Slot {
    void* p = nullptr;
    size_t n = 0;
    bool used = false;
  };
  Slot slots_[6];
};

struct QvBzip2BlockJob {
  // Set when the job is made.
  uint64_t startBit = 0;  // absolute bit offset of the block magic
  uint64_t endBit = 0;    // absolute bit offset of the next magic
  bool endIsStreamEnd = false;
  int level = 9;
  uint32_t blockCrc = 0;
  std::vector<uint8_t> wrapped;
  // Set by the decoder.
  std::vector<uint8_t> out;
  uint64_t outSize = 0;
  bool ok = false;
  bool overflow = false;
  bool done = false;  // guarded by the worker set's lock
};

// Wraps bits [startBit, endBit) of window (offsets relative to the window) for the job.
void QvBzip2WrapBlock(const uint8_t* window, size_t windowLen, uint64_t startBit, uint64_t endBit, int level,
                      QvBzip2BlockJob& job);

// Decodes a wrapped one-block stream; every decoded piece goes to sink. Answers whether it decoded to the
// end with every check passed and all of its input used; memory failure throws QvFatalError 7001.
bool QvBzip2DecodeWrapped(const uint8_t* wrapped, size_t n, QvBzip2Arena& arena,
                          const std::function<void(const uint8_t*, size_t)>& sink);

// Runs the job: output kept up to outCap bytes, the rest counted.
void QvBzip2RunJob(QvBzip2BlockJob& job, QvBzip2Arena& arena, size_t outCap);

}  // namespace QvPipeLib
