// Decodes bzip2 data with its blocks spread over worker threads, giving the same bytes, byte count and
// failures as the sequential libbz2 decode (QvBzip2DecCore), which it falls back on whenever in doubt.
//
// Input is read ahead into a window and scanned for block and end-of-stream magics at every bit offset
// (QvBzip2BlockScanner). From the first block of each stream on, the stretch between one mark and the
// next becomes a job: the block wrapped as a stream of its own and decoded by a worker (QvBzip2BlockJob,
// QvBzip2WorkerSet). Jobs are written out strictly in stream order, each only once it decoded whole with
// its CRC and starts where the block before it ended; the block CRCs are folded into the stream's CRC,
// which is checked at its end mark. A stream ends at the byte after its CRC; "BZh" and a digit there
// start the next stream, anything else is left unread, as the sequential decode does.
//
// A mark can also be a chance pattern inside compressed data. When the next job fails, the block is
// tried again up to the next few marks; when that fails too, or the window holds no usable end, or
// anything else is off, the rest of the input is handed to the sequential decoder from the start of the
// block that was not written: from the stream's own header when no block of it was written yet, else
// behind a made-up first block (QvBzip2CrcPrefix) that carries the CRC state of the blocks written.
// Damaged input so fails with the sequential decoder's code after the same bytes.
//
// Memory is bounded: a fixed number of jobs in flight, each holding at most a cap of output (a larger
// block is decoded again when it is written), and a window of bounded size. Inputs below a minimum
// size, or runs that get no worker, are decoded sequentially.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "QvPipeLib/LinkNodes/Bzip2/QvBzip2BlockJob.h"
#include "QvPipeLib/LinkNodes/Bzip2/QvBzip2BlockScanner.h"
#include "QvPipeLib/LinkNodes/Bzip2/QvBzip2Core.h"

namespace QvPipeLib {

class QvBufStream;
class QvBzip2WorkerSet;

struct QvBzip2ParallelOptions {
  size_t minParallelBytes = size_t{1} << 20;  // less input than this: sequential
  int maxWorkers = 12;                         // further bounded by the process-wide permits
  int retries = 3;                             // further end marks tried for a failed block
  size_t jobOutputCap = size_t{4} << 20;       // decoded bytes a job keeps
  size_t maxWindow = size_t{64} << 20;         // compressed bytes held at most
};

class QvBzip2ParallelDecoder {
 public:
  QvBzip2ParallelDecoder();
  ~QvBzip2ParallelDecoder();
  QvBzip2ParallelDecoder(const QvBzip2ParallelDecoder&) = delete;
  QvBzip2ParallelDecoder& operator=(const QvBzip2ParallelDecoder&) = delete;

  void SetOptions(const QvBzip2ParallelOptions& options) { opt_ = options; }
  // Decodes in's data into out (which the caller finalizes). Off: stop after the first stream.
  void Run(QvBufStream& in, QvBufStream& out, bool concatenated);

  // After a run: the bytes of the streams decoded, and how many streams there were.
  uint64_t ConsumedBytes() const { return consumed_; }
  int Streams() const { return streams_; }
  // For tests: blocks written from workers, and whether the run went on sequentially.
  uint64_t ParallelBlocks() const { return parallelBlocks_; }
  bool HandedOver() const { return handedOver_; }

 private:
  enum class Spec { kOn, kNeedInput, kFull, kOff };

  bool Fill();
  void ScanNew();
  void MakeJobs();
  bool HaveBytes(uint64_t absEnd) const { return absEnd <= winBase_ + win_.size(); }
  const uint8_t* WinAt(uint64_t absByte) const { return win_.data() + (absByte - winBase_); }
  void Compact();
  void ParallelLoop();
  bool Retry(std::shared_ptr<QvBzip2BlockJob>& job);
  void Emit(const QvBzip2BlockJob& job);
  void HandOver();
  // The sequential decode of prefix, then the window from realStart on, then the rest of the input.
  void Sequential(const std::vector<uint8_t>& prefix, uint64_t realStart, size_t skipOut, int streamsBefore);

  QvBzip2ParallelOptions opt_;
  QvBzip2DecCore core_;
  QvBzip2Arena arena_;
  QvBufStream* in_ = nullptr;
  QvBufStream* out_ = nullptr;
  bool concatenated_ = true;
  bool inputEnded_ = false;
  std::vector<uint8_t> win_;
  uint64_t winBase_ = 0;  // absolute byte offset of win_[0]
  uint64_t scanBit_ = 0;  // every mark starting before this bit is in marks_ (or was dropped)
  std::deque<QvBzip2Mark> marks_;
  std::unique_ptr<QvBzip2WorkerSet> workers_;
  std::deque<std::shared_ptr<QvBzip2BlockJob>> jobs_;
  size_t maxJobs_ = 0;
  // Where the next job starts (speculation ahead of what is written).
  Spec spec_ = Spec::kOff;
  uint64_t specBit_ = 0;
  int specLevel_ = 9;
  // What has been written: the stream being decoded and the next block's bit.
  uint64_t streamStart_ = 0;
  int level_ = 9;
  uint64_t nextBit_ = 0;
  uint32_t combined_ = 0;
  uint64_t streamBlocks_ = 0;
  int doneStreams_ = 0;
  uint64_t consumed_ = 0;
  int streams_ = 0;
  uint64_t parallelBlocks_ = 0;
  bool handedOver_ = false;
  bool finished_ = false;
};

}  // namespace QvPipeLib
