// xz decoding; see QvXzDecCore.h.
#include "QvPipeLib/LinkNodes/Xz/QvXzDecCore.h"

#include <lzma.h>

namespace QvPipeLib {

// Runs liblzma's xz decoder in steps. Step creates the coder through Start on its first call, so
// the mode, memory limit and thread count must be set before then. After the end has been seen,
// Step returns without touching the coder until Reset clears both flags; the settings outlive
// Reset.
void QvXzDecCore::Reset() {
  coder_.End();
  started_ = false;
  ended_ = false;
}

void QvXzDecCore::Start() {
  // A check liblzma cannot verify then gives its own return code, which Step throws on.
  uint32_t flags = LZMA_TELL_UNSUPPORTED_CHECK;
  if (concatenated_) flags |= LZMA_CONCATENATED;
  lzma_ret ret;
  if (threads_ > 1) {
    lzma_mt mt{};
    mt.flags = flags;
    mt.threads = static_cast<uint32_t>(threads_);
    mt.memlimit_threading = memLimit_;
    mt.memlimit_stop = memLimit_;
    ret = lzma_stream_decoder_mt(coder_.Stream(), &mt);
  } else {
    ret = lzma_stream_decoder(coder_.Stream(), memLimit_, flags);
  }
  if (ret != LZMA_OK) QvLzmaFail(ret, QvLzmaSide::kXzDecoder);
  started_ = true;
}

QvXzDecCore::Result QvXzDecCore::Step(const uint8_t* in, size_t inLen, uint8_t* out, size_t outCap,
                                      bool finish) {
  if (ended_) {
    Result r;
    r.ret = LZMA_STREAM_END;
    return r;
  }
  if (!started_) Start();
  Result r = coder_.Step(in, inLen, out, outCap, finish);
  if (r.ret == LZMA_STREAM_END)
    ended_ = true;
  else if (r.ret != LZMA_OK)
    QvLzmaFail(r.ret, QvLzmaSide::kXzDecoder);
  return r;
}

}  // namespace QvPipeLib
