// Stepping a liblzma stream; see QvLzmaCoder.h.
#include "QvPipeLib/LinkNodes/Lzma/QvLzmaCoder.h"

#include "QvLib/QvError.h"
#include "QvPipeLib/LinkNodes/Lzma/QvLzmaAlloc.h"

namespace QvPipeLib {

QvLzmaCoder::QvLzmaCoder() : strm_(LZMA_STREAM_INIT) { strm_.allocator = &QvLzmaAlloc; }

QvLzmaCoder::~QvLzmaCoder() { lzma_end(&strm_); }

void QvLzmaCoder::End() {
  lzma_end(&strm_);
  strm_ = LZMA_STREAM_INIT;
  strm_.allocator = &QvLzmaAlloc;
}

QvLzmaCoder::Result QvLzmaCoder::Step(const uint8_t* in, size_t inLen, uint8_t* out, size_t outCap,
                                      bool finish) {
  strm_.next_in = in;
  strm_.avail_in = inLen;
  strm_.next_out = out;
  strm_.avail_out = outCap;
  Result r;
  r.ret = lzma_code(&strm_, finish ? LZMA_FINISH : LZMA_RUN);
  // liblzma answers the first step without progress with LZMA_OK and only the second with
  // LZMA_BUF_ERROR; at the end of the input ask again so that a truncated stream shows at once.
  if (finish && r.ret == LZMA_OK && strm_.avail_in == inLen && strm_.avail_out == outCap && outCap > 0)
    r.ret = lzma_code(&strm_, LZMA_FINISH);
  r.consumed = inLen - strm_.avail_in;
  r.produced = outCap - strm_.avail_out;
  strm_.next_in = nullptr;
  strm_.next_out = nullptr;
  return r;
}

void QvLzmaFail(lzma_ret ret, QvLzmaSide side) {
  using QvLib::QvFatalError;
  using QvLib::QvSevereError;
  switch (ret) {
    case LZMA_MEM_ERROR:
    case LZMA_MEMLIMIT_ERROR:
      throw QvSevereError(7001);
    case LZMA_DATA_ERROR:
      throw QvSevereError(side == QvLzmaSide::kEncoder ? 7011 : 7010);
    case LZMA_FORMAT_ERROR:
      throw QvSevereError(7015);
    case LZMA_OPTIONS_ERROR:
    case LZMA_UNSUPPORTED_CHECK:
      if (side == QvLzmaSide::kEncoder) throw QvFatalError(7030);
      throw QvSevereError(7016);
    case LZMA_BUF_ERROR:
      if (side == QvLzmaSide::kXzDecoder) throw QvSevereError(7006);
      if (side == QvLzmaSide::kLzmaDecoder) throw QvSevereError(7010);
      throw QvSevereError(7011);
    default:
      throw QvFatalError(7030);
  }
}

}  // namespace QvPipeLib
