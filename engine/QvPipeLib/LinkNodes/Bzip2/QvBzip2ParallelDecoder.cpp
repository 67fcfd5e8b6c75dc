// The block-parallel bzip2 decode; see QvBzip2ParallelDecoder.h.
#include "QvPipeLib/LinkNodes/Bzip2/QvBzip2ParallelDecoder.h"

#include <algorithm>

#include "QvLib/QvError.h"
#include "QvPipeLib/LinkNodes/Bzip2/QvBzip2Bits.h"
#include "QvPipeLib/LinkNodes/Bzip2/QvBzip2CrcPrefix.h"
#include "QvPipeLib/LinkNodes/Bzip2/QvBzip2WorkerSet.h"
#include "QvPipeLib/Pipe/QvBufStream.h"
#include "QvPipeLib/Pipe/QvPipeBuffer.h"

namespace QvPipeLib {
namespace {

// Reads four bytes, so each caller first checks that the window holds them.
bool IsHeader(const uint8_t* p) { return p[0] == 'B' && p[1] == 'Z' && p[2] == 'h' && p[3] >= '1' && p[3] <= '9'; }

// The byte after a stream whose end mark starts at bit `endMark`.
uint64_t StreamEndByte(uint64_t endMark) { return (endMark + 80 + 7) / 8; }

}  // namespace

QvBzip2ParallelDecoder::QvBzip2ParallelDecoder() = default;
// Defined here because the header only declares QvBzip2WorkerSet, and the unique_ptr needs the
// whole type to delete it.
QvBzip2ParallelDecoder::~QvBzip2ParallelDecoder() = default;

// Appending can move the window's storage, so a pointer from WinAt must not be kept across this
// call. An empty read is remembered as the end of input.
bool QvBzip2ParallelDecoder::Fill() {
  if (inputEnded_) return false;
  unsigned char* p = nullptr;
  const unsigned long n = in_->ReadQueue(p, QvBufStream::kAll, 0);
  if (n == 0) {
    inputEnded_ = true;
    return false;
  }
  win_.insert(win_.end(), p, p + n);
  in_->ReadSkip(n);
  return true;
}

void QvBzip2ParallelDecoder::ScanNew() {
  const uint64_t base = 8 * winBase_;
  const uint64_t end = 8 * (winBase_ + win_.size());
  if (end < base + 48 || scanBit_ + 48 > end) return;
  std::vector<QvBzip2Mark> found;
  QvBzip2BlockScanner::Scan(win_.data(), win_.size(), scanBit_ - base, end - base, base, found);
  marks_.insert(marks_.end(), found.begin(), found.end());
  // A 48-bit mark can start no later than end - 48, so the next scan resumes one bit after that.
  // With 100 bytes held, end is 800, the last start tried is 752 and scanning goes on at 753; a
  // mark cut by the window's edge is found once more bytes arrive.
  scanBit_ = end - 47;
}

void QvBzip2ParallelDecoder::Compact() {
  // HandOver restarts at the stream's header while none of its blocks is written, and at the next
  // block after that, so everything from that point must stay.
  const uint64_t keep = streamBlocks_ == 0 ? streamStart_ : nextBit_ / 8;
  const uint64_t drop = keep > winBase_ ? keep - winBase_ : 0;
  // Erasing moves the rest of the window down, so it waits until at least 1 MiB and half the
  // window can go. With 3 MiB held and 1 MiB done, nothing is dropped yet.
  if (drop < (size_t{1} << 20) || drop < win_.size() / 2) return;
  win_.erase(win_.begin(), win_.begin() + static_cast<std::ptrdiff_t>(drop));
  winBase_ += drop;
}

void QvBzip2ParallelDecoder::MakeJobs() {
  const uint64_t maxSegmentBits = 8 * static_cast<uint64_t>(opt_.maxWindow / 4);
  // kOff lasts for the rest of the run, while kFull and kNeedInput are judged afresh on each call.
  while (spec_ != Spec::kOff) {
    if (jobs_.size() >= maxJobs_) {
      spec_ = Spec::kFull;
      return;
    }
    spec_ = Spec::kOn;
    while (!marks_.empty() && marks_.front().bit < specBit_) marks_.pop_front();
    if (marks_.empty()) {
      // Nothing seen at the block's start yet: wait for it unless the scan is already past it.
      spec_ = scanBit_ > specBit_ || inputEnded_ ? Spec::kOff : Spec::kNeedInput;
      return;
    }
    // An end mark right at the block's start is a stream without blocks, which is left to the
    // sequential decode.
    if (marks_.front().bit != specBit_ || marks_.front().end) {
      spec_ = Spec::kOff;
      return;
    }
    if (marks_.size() < 2) {
      // The mark that ends the block is still ahead, unless the block is implausibly long.
      spec_ = inputEnded_ || scanBit_ - specBit_ > maxSegmentBits ? Spec::kOff : Spec::kNeedInput;
      return;
    }
    const QvBzip2Mark at = marks_[0];
    const QvBzip2Mark next = marks_[1];
    if (at.bit != specBit_ || at.end) {
      spec_ = Spec::kOff;
      return;
    }
    uint64_t endByte = 0;
    if (next.end) {
      // The end mark and CRC take 80 bits and are padded to a whole byte: a mark at bit 1003 ends
      // at bit 1083, so the next stream would start at byte 136. Four more bytes are needed to
      // tell whether one does, and this is settled before the marks are used up.
      endByte = StreamEndByte(next.bit);
      if (!HaveBytes(endByte + 4) && !inputEnded_) {
        spec_ = Spec::kNeedInput;
        return;
      }
    }
    auto job = std::make_shared<QvBzip2BlockJob>();
    job->startBit = at.bit;
    job->endBit = next.bit;
    job->endIsStreamEnd = next.end;
    const uint64_t base = 8 * winBase_;
    // The wrapper gets bit positions relative to the window, while the job keeps absolute ones
    // that stay valid when Compact moves winBase_.
    QvBzip2WrapBlock(win_.data(), win_.size(), at.bit - base, next.bit - base, specLevel_, *job);
    workers_->Submit(job);
    jobs_.push_back(job);
    // Only the start mark goes; the mark that ended this block is also the start of the next one.
    marks_.pop_front();
    if (!next.end) {
      specBit_ = next.bit;
    } else if (concatenated_ && HaveBytes(endByte + 4) && IsHeader(WinAt(endByte))) {
      specLevel_ = WinAt(endByte)[3] - '0';
      // The next stream's first block lies behind its 32 header bits. The end mark still queued is
      // before this bit and is dropped on the next round.
      specBit_ = 8 * endByte + 32;
    } else {
      spec_ = Spec::kOff;
    }
  }
}

void QvBzip2ParallelDecoder::Run(QvBufStream& in, QvBufStream& out, bool concatenated) {
  in_ = &in;
  out_ = &out;
  concatenated_ = concatenated;
  inputEnded_ = false;
  win_.clear();
  winBase_ = 0;
  scanBit_ = 0;
  marks_.clear();
  jobs_.clear();
  consumed_ = 0;
  streams_ = 0;
  doneStreams_ = 0;
  parallelBlocks_ = 0;
  handedOver_ = false;
  finished_ = false;
  streamStart_ = 0;
  streamBlocks_ = 0;
  combined_ = 0;

  while (win_.size() < std::max<size_t>(opt_.minParallelBytes, 4) && Fill()) {
  }
  if (win_.size() < opt_.minParallelBytes || win_.size() < 4 || !IsHeader(win_.data())) {
    Sequential({}, 0, 0, 0);
    return;
  }
  workers_ = std::make_unique<QvBzip2WorkerSet>(opt_.jobOutputCap);
  // Stops and joins the workers on every way out, a throw from Emit or the CRC check included.
  struct Stopper {
    std::unique_ptr<QvBzip2WorkerSet>& w;
    ~Stopper() { w.reset(); }
  } stopper{workers_};
  if (workers_->Start(std::max(1, opt_.maxWorkers)) == 0) {
    workers_.reset();
    Sequential({}, 0, 0, 0);
    return;
  }
  // Four workers give ten jobs: enough to keep each busy while finished ones wait for their turn
  // to be written.
  maxJobs_ = static_cast<size_t>(workers_->Workers()) * 2 + 2;
  level_ = win_[3] - '0';
  nextBit_ = 32;
  specLevel_ = level_;
  specBit_ = 32;
  spec_ = Spec::kOn;
  ScanNew();
  ParallelLoop();
}

void QvBzip2ParallelDecoder::ParallelLoop() {
  while (!finished_) {
    // Keep jobs coming while the head one decodes.
    for (;;) {
      MakeJobs();
      if (!jobs_.empty() && workers_->Done(*jobs_.front())) break;
      const bool canRead = !inputEnded_ && win_.size() < opt_.maxWindow;
      // When Fill meets the end of input, MakeJobs no longer answers kNeedInput, so this loop
      // cannot spin.
      if (spec_ == Spec::kNeedInput && canRead) {
        Fill();
        ScanNew();
        continue;
      }
      if (!jobs_.empty()) workers_->Wait(*jobs_.front());
      break;
    }
    // A job is a guess made ahead of the writing. It counts only if it starts at the very bit
    // where the written data ends and was wrapped with the current stream's level.
    if (jobs_.empty() || jobs_.front()->startBit != nextBit_ || jobs_.front()->level != level_) {
      HandOver();
      return;
    }
    std::shared_ptr<QvBzip2BlockJob> job = jobs_.front();
    jobs_.pop_front();
    if (!job->ok && !Retry(job)) {
      HandOver();
      return;
    }
    Emit(*job);
    // The combined CRC depends on block order, so it is folded here, in writing order, and not by
    // the workers.
    combined_ = QvBzip2Crc::Combine(combined_, job->blockCrc);
    ++streamBlocks_;
    ++parallelBlocks_;
    nextBit_ = job->endBit;
    if (job->endIsStreamEnd) {
      const uint64_t endByte = StreamEndByte(nextBit_);
      if (!HaveBytes(endByte)) {
        HandOver();  // cut inside the stream's CRC
        return;
      }
      const uint64_t base = 8 * winBase_;
      // The stored CRC follows the 48 bits of the end mark, at whatever bit phase the stream has
      // there.
      const uint32_t stored = static_cast<uint32_t>(QvBzip2ReadBits(win_.data(), win_.size(), nextBit_ - base + 48, 32));
      if (stored != combined_) throw QvLib::QvSevereError(7010);
      ++doneStreams_;
      streams_ = doneStreams_;
      consumed_ = endByte;
      if (!concatenated_) break;
      while (!HaveBytes(endByte + 4) && Fill()) ScanNew();
      // Trailing bytes or the end of input finish the run normally, with consumed_ at the end of
      // the last whole stream.
      if (!HaveBytes(endByte + 4) || !IsHeader(WinAt(endByte))) break;
      streamStart_ = endByte;
      level_ = WinAt(endByte)[3] - '0';
      nextBit_ = 8 * endByte + 32;
      combined_ = 0;
      // Zero again, so that a handover from here starts at the new header and needs no made-up
      // block.
      streamBlocks_ = 0;
    }
    Compact();
  }
  finished_ = true;
}

// If a block runs from bit 1000 to 9000 with a chance mark at 5000, the job 1000 to 5000 fails.
// The following job, 5000 to 9000, is taken off the queue and the whole stretch is decoded as one.
// On success job is that merged one, so the caller moves on to bit 9000.
bool QvBzip2ParallelDecoder::Retry(std::shared_ptr<QvBzip2BlockJob>& job) {
  // The block may run on past a chance mark: try it up to the ends of the jobs that follow.
  uint64_t prevEnd = job->endBit;
  for (int tries = 0; tries < opt_.retries; ++tries) {
    // The job after the failed one may not exist yet: read on until it does or cannot.
    MakeJobs();
    while (jobs_.empty() && spec_ == Spec::kNeedInput && !inputEnded_ && win_.size() < opt_.maxWindow) {
      Fill();
      ScanNew();
      MakeJobs();
    }
    // A retry needs a job that continues exactly where the failed stretch ended, and does not
    // reach across the end of a stream.
    if (jobs_.empty() || jobs_.front()->startBit != prevEnd || job->endIsStreamEnd) return false;
    std::shared_ptr<QvBzip2BlockJob> covered = jobs_.front();
    workers_->Wait(*covered);
    jobs_.pop_front();
    prevEnd = covered->endBit;
    auto again = std::make_shared<QvBzip2BlockJob>();
    again->startBit = job->startBit;
    again->endBit = covered->endBit;
    again->endIsStreamEnd = covered->endIsStreamEnd;
    const uint64_t base = 8 * winBase_;
    QvBzip2WrapBlock(win_.data(), win_.size(), again->startBit - base, again->endBit - base, job->level, *again);
    // Runs on the calling thread with the decoder's own arena, so it needs no lock.
    QvBzip2RunJob(*again, arena_, opt_.jobOutputCap);
    job = again;
    if (job->ok) return true;
  }
  return false;
}

void QvBzip2ParallelDecoder::Emit(const QvBzip2BlockJob& job) {
  if (!job.overflow) {
    if (!job.out.empty()) out_->WriteBytes(job.out.data(), static_cast<unsigned long>(job.out.size()));
    return;
  }
  // The block outgrew the job's cap, so it is decoded again straight into the output. Some of it
  // may be written before a failure shows, which is why that throws instead of handing over.
  const bool ok = QvBzip2DecodeWrapped(job.wrapped.data(), job.wrapped.size(), arena_, [this](const uint8_t* p, size_t n) {
    out_->WriteBytes(p, static_cast<unsigned long>(n));
  });
  if (!ok) throw QvLib::QvSevereError(7010);
}

void QvBzip2ParallelDecoder::HandOver() {
  // Joins the workers first, so no job is still being decoded while the sequential decode runs.
  workers_.reset();
  jobs_.clear();
  marks_.clear();
  handedOver_ = true;
  finished_ = true;
  if (streamBlocks_ == 0) {
    Sequential({}, streamStart_, 0, doneStreams_);
    return;
  }
  QvBzip2CrcPrefix prefix;
  const unsigned phase = static_cast<unsigned>(nextBit_ & 7);
  if (!QvBzip2MakeCrcPrefix(level_, combined_, phase, prefix)) throw QvLib::QvSevereError(7010);
  uint64_t realStart = nextBit_ / 8;
  if (phase != 0) {
    // At phase 3 the last prefix byte holds three bits of the made-up block, and the mask 0x1F
    // adds the low five of the original byte. That byte is then used up, so reading starts at the
    // one after it.
    prefix.bytes.back() = static_cast<uint8_t>(prefix.bytes.back() | (*WinAt(realStart) & (0xFFu >> phase)));
    ++realStart;
  }
  Sequential(prefix.bytes, realStart, prefix.dataBytes, doneStreams_);
}

void QvBzip2ParallelDecoder::Sequential(const std::vector<uint8_t>& prefix, uint64_t realStart, size_t skipOut,
                                        int streamsBefore) {
  // Input comes from the prefix, then the window, then the stream. Fill moved the stream past all
  // it put in the window, so no byte is read twice or missed.
  core_.Reset();
  core_.SetConcatenated(concatenated_);
  core_.SetDeferredErrors(true);
  size_t prefixPos = 0;
  uint64_t winPos = realStart;  // absolute
  bool fromStream = false;
  unsigned char* sp = nullptr;
  unsigned long savail = 0;
  uint8_t scratch[16];
  for (;;) {
    const uint8_t* ip = nullptr;
    size_t avail = 0;
    int source = 0;  // 0 prefix, 1 window, 2 stream
    if (prefixPos < prefix.size()) {
      ip = prefix.data() + prefixPos;
      avail = prefix.size() - prefixPos;
    } else if (!fromStream && winPos < winBase_ + win_.size()) {
      ip = WinAt(winPos);
      avail = static_cast<size_t>(winBase_ + win_.size() - winPos);
      source = 1;
    } else {
      if (!fromStream) {
        fromStream = true;
        win_.clear();
        win_.shrink_to_fit();
      }
      source = 2;
      if (savail == 0 && !inputEnded_) {
        savail = in_->ReadQueue(sp, QvBufStream::kAll, 0);
        if (savail == 0) inputEnded_ = true;
      }
      ip = sp;
      avail = savail;
    }
    // inputEnded_ can already be set while window bytes are still waiting, so finish also requires
    // that the stream is the source.
    const bool finish = source == 2 && inputEnded_;
    uint8_t* op = nullptr;
    size_t room = 0;
    if (skipOut > 0) {
      op = scratch;
      // The made-up block's bytes land in scratch. The room is cut to what is left to skip, so the
      // first real byte goes to the output.
      room = std::min(skipOut, sizeof scratch);
    } else {
      QvPipeBuffer* held = out_->GetPipeBuffer();
      unsigned long want = QvBufStream::kAll;
      if (held != nullptr && held->Room() > 0 && held->Room() < want) want = static_cast<unsigned long>(held->Room());
      unsigned char* o = nullptr;
      room = out_->WriteQueue(o, want, 1);
      op = o;
    }
    QvCoreStep s = core_.Step(ip, avail, op, room, finish);
    if (s.consumed > 0) {
      if (source == 0) {
        prefixPos += s.consumed;
      } else if (source == 1) {
        winPos += s.consumed;
      } else {
        in_->ReadSkip(static_cast<unsigned long>(s.consumed));
        sp += s.consumed;
        savail -= static_cast<unsigned long>(s.consumed);
      }
    }
    if (s.produced > 0) {
      if (skipOut > 0) {
        skipOut -= s.produced;
      } else {
        out_->WriteSkip(static_cast<unsigned long>(s.produced));
      }
    }
    if (s.ended) break;
    if (finish && s.consumed == 0 && s.produced == 0) throw QvLib::QvSevereError(7006);
  }
  // The core also counted the prefix. With realStart 5000, a 60-byte prefix and 1060 bytes taken,
  // the streams end at byte 6000.
  consumed_ = realStart + core_.ConsumedBytes() - prefix.size();
  streams_ = streamsBefore + core_.Streams();
}

}  // namespace QvPipeLib
