// bzip2 over libbz2; see QvBzip2Core.h.
#include "QvPipeLib/LinkNodes/Bzip2/QvBzip2Core.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "QvLib/QvError.h"
#include "QvLib/QvHooks.h"

// libbz2 calls this on an internal consistency failure (when built to do so).
extern "C" void bz_internal_error(int code) { _qvlib_assert(L"BZIP2 Library Error", code); }

namespace QvPipeLib {
namespace {

// libbz2 counts a call's bytes in unsigned int fields, so longer pieces are cut to this length and
// the step's counts tell the caller where to go on.
constexpr size_t kMaxCall = UINT_MAX;

void InitFailed(int ret) {
  // Only errors that point at a wrong build or argument count as a failed check; running out of
  // memory goes straight to the throw.
  if (ret == BZ_CONFIG_ERROR || ret == BZ_PARAM_ERROR)
    QvLib::QvAssertFailed(L"src/QvPipeLib/LinkNodes/Bzip2/QvBzip2", __LINE__);
  throw QvLib::QvFatalError(7001);
}

// Reads four bytes, so the caller must have gathered that many.
bool IsStreamHeader(const uint8_t* p) { return p[0] == 'B' && p[1] == 'Z' && p[2] == 'h' && p[3] >= '1' && p[3] <= '9'; }

}  // namespace

// --- Compression ---

QvBzip2EncCore::QvBzip2EncCore(int blockSize) { Reset(blockSize); }

QvBzip2EncCore::~QvBzip2EncCore() { End(); }

// open_ makes a second call harmless, so the finished step, Reset and the destructor can each call
// it.
void QvBzip2EncCore::End() {
  if (open_) BZ2_bzCompressEnd(&strm_);
  open_ = false;
}

// libbz2 is not set up until the first Step, so a block size of 0 passes through here and fails
// there.
void QvBzip2EncCore::Reset(int blockSize) {
  if (blockSize < 1 || blockSize > 9) QvLib::QvAssertFailed(L"src/QvPipeLib/LinkNodes/Bzip2/QvBzip2", __LINE__);
  End();
  blockSize_ = blockSize;
  ended_ = false;
}

QvCoreStep QvBzip2EncCore::Step(const uint8_t* in, size_t inLen, uint8_t* out, size_t outCap, bool finish) {
  QvCoreStep s;
  if (ended_) {
    s.ended = true;
    return s;
  }
  if (!open_) {
    // Zeroed allocator fields make libbz2 use malloc and free.
    strm_ = bz_stream{};
    int ret = BZ2_bzCompressInit(&strm_, blockSize_, 0, 0);
    if (ret != BZ_OK) InitFailed(ret);
    open_ = true;
  }
  inLen = std::min(inLen, kMaxCall);
  outCap = std::min(outCap, kMaxCall);
  // Input is always given with the run action; finishing starts once all of it is taken.
  const int action = finish && inLen == 0 ? BZ_FINISH : BZ_RUN;
  strm_.next_in = const_cast<char*>(reinterpret_cast<const char*>(in));
  strm_.avail_in = static_cast<unsigned>(inLen);
  strm_.next_out = reinterpret_cast<char*>(out);
  strm_.avail_out = static_cast<unsigned>(outCap);
  int ret = BZ2_bzCompress(&strm_, action);
  s.consumed = inLen - strm_.avail_in;
  s.produced = outCap - strm_.avail_out;
  // libbz2 answers a run call that can neither take nor give a byte with BZ_PARAM_ERROR, which
  // ends here as 7011.
  if (ret != BZ_RUN_OK && ret != BZ_FINISH_OK && ret != BZ_STREAM_END) throw QvLib::QvSevereError(7011);
  if (ret == BZ_STREAM_END) {
    ended_ = true;
    s.ended = true;
    End();
  }
  return s;
}

// --- Decompression ---

QvBzip2DecCore::QvBzip2DecCore() { Reset(); }

QvBzip2DecCore::~QvBzip2DecCore() { End(); }

void QvBzip2DecCore::End() {
  if (open_) BZ2_bzDecompressEnd(&strm_);
  open_ = false;
}

// Overwrites strm_ without freeing it, so any earlier stream must have gone through End first.
void QvBzip2DecCore::Open() {
  strm_ = bz_stream{};
  int ret = BZ2_bzDecompressInit(&strm_, 0, 0);
  if (ret != BZ_OK) InitFailed(ret);
  open_ = true;
}

// Drops a kept fault as well, but leaves the concatenated and deferred settings as they were.
void QvBzip2DecCore::Reset() {
  End();
  ended_ = false;
  between_ = false;
  peekFill_ = peekFed_ = 0;
  consumed_ = 0;
  streams_ = 0;
  pending_ = nullptr;
}

QvCoreStep QvBzip2DecCore::Call(const uint8_t* in, size_t inLen, uint8_t* out, size_t outCap) {
  QvCoreStep s;
  inLen = std::min(inLen, kMaxCall);
  outCap = std::min(outCap, kMaxCall);
  strm_.next_in = const_cast<char*>(reinterpret_cast<const char*>(in));
  strm_.avail_in = static_cast<unsigned>(inLen);
  strm_.next_out = reinterpret_cast<char*>(out);
  strm_.avail_out = static_cast<unsigned>(outCap);
  int ret = BZ2_bzDecompress(&strm_);
  s.consumed = inLen - strm_.avail_in;
  s.produced = outCap - strm_.avail_out;
  // Counted before the result is looked at, so the total includes this call's bytes even when Fail
  // throws.
  consumed_ += s.consumed;
  switch (ret) {
    case BZ_OK:
      break;
    case BZ_STREAM_END:
      s.ended = true;
      break;
    case BZ_PARAM_ERROR:
      QvLib::QvAssertFailed(L"src/QvPipeLib/LinkNodes/Bzip2/QvBunzip2", __LINE__);
      Fail(std::make_exception_ptr(QvLib::QvSevereError(7010)), s);
      break;
    case BZ_UNEXPECTED_EOF:
      Fail(std::make_exception_ptr(QvLib::QvSevereError(7006)), s);
      break;
    case BZ_MEM_ERROR:
      Fail(std::make_exception_ptr(QvLib::QvFatalError(7001)), s);
      break;
    default:
      Fail(std::make_exception_ptr(QvLib::QvSevereError(7010)), s);
      break;
  }
  return s;
}

void QvBzip2DecCore::Fail(std::exception_ptr fault, const QvCoreStep& s) {
  // With 300 bytes produced and deferral on, this step answers the 300 and the next one throws;
  // with none produced there is nothing to save and the fault is thrown at once.
  if (!deferred_ || s.produced == 0) std::rethrow_exception(fault);
  pending_ = fault;
}

QvCoreStep QvBzip2DecCore::Step(const uint8_t* in, size_t inLen, uint8_t* out, size_t outCap, bool finish) {
  QvCoreStep s;
  if (pending_) {
    std::exception_ptr fault = pending_;
    pending_ = nullptr;
    std::rethrow_exception(fault);
  }
  if (ended_) {
    s.ended = true;
    return s;
  }
  if (between_) {
    // Gather the four bytes that tell whether another stream follows.
    size_t n = std::min(inLen, sizeof peek_ - peekFill_);
    if (n > 0) std::memcpy(peek_ + peekFill_, in, n);
    peekFill_ += n;
    s.consumed = n;
    if (peekFill_ < sizeof peek_ && !finish) return s;
    if (peekFill_ < sizeof peek_ || !IsStreamHeader(peek_)) {
      // Trailing bytes: not ours. Nothing after the streams is decoded.
      ended_ = true;
      s.ended = true;
      return s;
    }
    between_ = false;
    peekFed_ = 0;
    Open();
    QvCoreStep c = Call(peek_, peekFill_, out, outCap);
    peekFed_ = c.consumed;
    // The caller must advance only by what came from this step's input: with "BZ" gathered earlier
    // and "h9" now, libbz2 takes four bytes but the step answers two.
    c.consumed = s.consumed;
    return c;
  }
  if (!open_) {
    if (streams_ == 0 && finish && inLen == 0) {
      // No input at all: an empty member.
      ended_ = true;
      s.ended = true;
      return s;
    }
    Open();
  }
  QvCoreStep c;
  // Header bytes libbz2 has not taken yet go in before new input. They were answered as taken when
  // gathered, hence the zero below.
  if (peekFed_ < peekFill_) {
    c = Call(peek_ + peekFed_, peekFill_ - peekFed_, out, outCap);
    peekFed_ += c.consumed;
    c.consumed = 0;
  } else {
    c = Call(in, inLen, out, outCap);
    // Output can still come after the last input, so only a finish step that yields nothing and
    // does not end means a truncated stream.
    if (finish && inLen == 0 && c.produced == 0 && !c.ended) throw QvLib::QvSevereError(7010);
  }
  if (c.ended) {
    End();
    ++streams_;
    if (concatenated_) {
      between_ = true;
      peekFill_ = peekFed_ = 0;
      // The end is held back until the next bytes, or a finish step, show whether another stream
      // follows.
      c.ended = false;
    } else {
      ended_ = true;
    }
  }
  return c;
}

}  // namespace QvPipeLib
