// Zstandard over libzstd; see QvZstdCore.h.
#include "QvPipeLib/LinkNodes/Zstd/QvZstdCore.h"

#include <zstd_errors.h>

#include <new>

#include "QvLib/QvError.h"
#include "QvLib/QvHooks.h"

namespace QvPipeLib {
namespace {

// Both cores wrap a libzstd context and turn one streaming call into one step: the caller offers
// input and output room, and the step reports how much of each was used and whether the work has
// ended. The caller moves on by those counts and, once the input is used up, repeats the step with
// finish set and no input until it reports the end. After that a step does nothing until Reset.
// Library errors become exceptions here, with lack of memory kept apart from the code the calling
// side supplies.
void FailIfError(size_t ret, int id) {
  if (!ZSTD_isError(ret)) return;
  if (ZSTD_getErrorCode(ret) == ZSTD_error_memory_allocation) throw QvLib::QvSevereError(7001);
  throw QvLib::QvSevereError(id);
}

}  // namespace

// --- Compression ---

QvZstdEncCore::QvZstdEncCore(int64_t size, int level, int workers) : cctx_(ZSTD_createCCtx()) {
  if (cctx_ == nullptr) throw std::bad_alloc();
  Reset(size, level, workers);
}

QvZstdEncCore::~QvZstdEncCore() { ZSTD_freeCCtx(cctx_); }

void QvZstdEncCore::Reset(int64_t size, int level, int workers) {
  if (level < 1 || level > 19) QvLib::QvAssertFailed(L"src/QvPipeLib/LinkNodes/Zstd/QvZstdEncoder", __LINE__);
  size_ = size;
  taken_ = 0;
  ended_ = false;
  // The old session has to go first, because a frame left open by a failed run would block the new
  // pledge. The reset also wipes pledge and parameters, so they are set after it.
  ZSTD_CCtx_reset(cctx_, ZSTD_reset_session_and_parameters);
  ZSTD_CCtx_setPledgedSrcSize(cctx_, size < 0 ? ZSTD_CONTENTSIZE_UNKNOWN : static_cast<unsigned long long>(size));
  ZSTD_CCtx_setParameter(cctx_, ZSTD_c_compressionLevel, level);
  ZSTD_CCtx_setParameter(cctx_, ZSTD_c_nbWorkers, workers < 0 ? 0 : workers);
}

QvCoreStep QvZstdEncCore::Step(const uint8_t* in, size_t inLen, uint8_t* out, size_t outCap, bool finish) {
  QvCoreStep s;
  if (ended_) {
    s.ended = true;
    return s;
  }
  const bool ending = finish && inLen == 0;
  if (ending) {
    // With 100001 bytes pledged and 100000 taken the member fails here, before the library is
    // asked to end the frame.
    if (size_ >= 0 && taken_ != static_cast<uint64_t>(size_)) throw QvLib::QvSevereError(7011);
    if (taken_ == 0 && size_ <= 0) {
      ended_ = true;  // nothing was given: no frame at all
      s.ended = true;
      return s;
    }
  }
  ZSTD_inBuffer ib{in, inLen, 0};
  ZSTD_outBuffer ob{out, outCap, 0};
  size_t ret = ZSTD_compressStream2(cctx_, &ob, &ib, ending ? ZSTD_e_end : ZSTD_e_continue);
  FailIfError(ret, 7011);
  s.consumed = ib.pos;
  s.produced = ob.pos;
  taken_ += ib.pos;
  // A nonzero result means that bytes still wait inside the library because the output room ran
  // out, so the caller has to step again before the frame is complete.
  if (ending && ret == 0) {
    ended_ = true;
    s.ended = true;
  }
  return s;
}

// --- Decompression ---

QvZstdDecCore::QvZstdDecCore() : dctx_(ZSTD_createDCtx()) {
  if (dctx_ == nullptr) throw std::bad_alloc();
  Reset();
}

QvZstdDecCore::~QvZstdDecCore() { ZSTD_freeDCtx(dctx_); }

void QvZstdDecCore::Reset() {
  ZSTD_DCtx_reset(dctx_, ZSTD_reset_session_and_parameters);
  last_ = 0;
  any_ = false;
  ended_ = false;
}

QvCoreStep QvZstdDecCore::Step(const uint8_t* in, size_t inLen, uint8_t* out, size_t outCap, bool finish) {
  QvCoreStep s;
  if (ended_) {
    s.ended = true;
    return s;
  }
  if (inLen > 0) any_ = true;
  ZSTD_inBuffer ib{in, inLen, 0};
  ZSTD_outBuffer ob{out, outCap, 0};
  size_t ret = ZSTD_decompressStream(dctx_, &ob, &ib);
  FailIfError(ret, 7010);
  s.consumed = ib.pos;
  s.produced = ob.pos;
  // A call without progress only asks for the next frame's header; keep what the last real step said.
  if (s.consumed > 0 || s.produced > 0) last_ = ret;
  // Requiring that nothing was produced matters: the library can still hold decoded bytes after
  // the input is used up, and ending on finish alone would lose them.
  if (finish && inLen == 0 && s.produced == 0) {
    // The input has ended and nothing more comes out: a frame left open is truncated.
    if (any_ && last_ != 0) throw QvLib::QvSevereError(7006);
    ended_ = true;
    s.ended = true;
  }
  return s;
}

}  // namespace QvPipeLib
