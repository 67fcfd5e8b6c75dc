// Zip LZMA decoding; see QvLzmaDecCore.h.
#include "QvPipeLib/LinkNodes/Lzma/QvLzmaDecCore.h"

#include <lzma.h>

#include <algorithm>
#include <cstring>

#include "QvLib/QvError.h"

namespace QvPipeLib {
namespace {

// Every rejection of a header field goes through here.
void BadHeaderIf(bool cond, int id) {
  if (cond) {
    if (id == 7030) throw QvLib::QvFatalError(id);
    throw QvLib::QvSevereError(id);
  }
}

}  // namespace

QvLzmaDecCore::QvLzmaDecCore(int64_t size) { Reset(size); }

// Makes the object ready for another member: the old liblzma stream is released and the next Step
// collects a new header. memLimit_ is not touched, so a limit set once holds across resets.
void QvLzmaDecCore::Reset(int64_t size) {
  coder_.End();
  size_ = size;
  headerFill_ = 0;
  started_ = false;
  ended_ = false;
  dictSize_ = 0;
}

void QvLzmaDecCore::Start() {
  const unsigned propsSize = header_[2] | (header_[3] << 8);
  BadHeaderIf(propsSize != 5, 7015);
  unsigned d = header_[4];
  // The byte packs (pb x 5 + lp) x 9 + lc, so 224 is the largest value with pb at most 4. For
  // example 93 gives lc 3, leaves 10, and then lp 0 and pb 2.
  BadHeaderIf(d >= 9 * 5 * 5, 7030);
  lzma_options_lzma options{};
  options.lc = d % 9;
  d /= 9;
  options.lp = d % 5;
  options.pb = d / 5;
  BadHeaderIf(options.lc + options.lp > LZMA_LCLP_MAX, 7016);
  uint32_t dict = 0;
  for (int i = 0; i < 4; ++i) dict |= uint32_t{header_[5 + i]} << (8 * i);
  // A 16 MiB dictionary declared for a 100-byte member is cut to 100 here and raised to liblzma's
  // 4096 minimum below. The cut has to come before the memory check, which then judges the size
  // really used.
  if (size_ >= 0 && static_cast<uint64_t>(dict) > static_cast<uint64_t>(size_))
    dict = static_cast<uint32_t>(size_);
  options.dict_size = std::max<uint32_t>(dict, LZMA_DICT_SIZE_MIN);
  dictSize_ = options.dict_size;
  if (size_ >= 0) {
    options.ext_flags = LZMA_LZMA1EXT_ALLOW_EOPM;
    lzma_set_ext_size(options, static_cast<uint64_t>(size_));
  } else {
    // UINT64_MAX is liblzma's value for an unknown size; only the end marker can then finish the
    // stream.
    lzma_set_ext_size(options, UINT64_MAX);
  }
  lzma_filter filters[2] = {{LZMA_FILTER_LZMA1EXT, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
  if (lzma_raw_decoder_memusage(filters) > memLimit_) QvLzmaFail(LZMA_MEMLIMIT_ERROR, QvLzmaSide::kLzmaDecoder);
  lzma_ret ret = lzma_raw_decoder(coder_.Stream(), filters);
  if (ret != LZMA_OK) QvLzmaFail(ret, QvLzmaSide::kLzmaDecoder);
  started_ = true;
}

QvLzmaDecCore::Result QvLzmaDecCore::Step(const uint8_t* in, size_t inLen, uint8_t* out, size_t outCap,
                                          bool finish) {
  Result r;
  if (ended_) {
    r.ret = LZMA_STREAM_END;
    return r;
  }
  if (!started_) {
    // The header may arrive in pieces. With 4 bytes and then 20, the first call keeps 4 and
    // returns; the second takes 5, starts the decoder and passes the other 15 on in the same call.
    size_t n = std::min(inLen, sizeof header_ - headerFill_);
    if (n > 0) std::memcpy(header_ + headerFill_, in, n);
    headerFill_ += n;
    in += n;
    inLen -= n;
    r.consumed = n;
    if (headerFill_ < sizeof header_) {
      if (finish) throw QvLib::QvSevereError(7006);
      return r;
    }
    Start();
  }
  Result s = coder_.Step(in, inLen, out, outCap, finish);
  // Header bytes taken in this call are added, so that the caller skips them along with the stream
  // bytes.
  s.consumed += r.consumed;
  if (s.ret == LZMA_STREAM_END) {
    ended_ = true;
  } else if (s.ret != LZMA_OK) {
    QvLzmaFail(s.ret, QvLzmaSide::kLzmaDecoder);
  }
  return s;
}

}  // namespace QvPipeLib
