// Zip LZMA encoding; see QvLzmaEncCore.h.
#include "QvPipeLib/LinkNodes/Lzma/QvLzmaEncCore.h"

#include <algorithm>
#include <cstring>

#include "QvPipeLib/LinkNodes/Lzma/QvLzmaLevels.h"

namespace QvPipeLib {

// Produces a nine-byte header followed by a raw LZMA1 stream, in as many steps as the output room
// demands. Reset settles the options and builds the header from them; the first Step with room
// beyond the header opens the liblzma encoder with those same options.
QvLzmaEncCore::QvLzmaEncCore(int64_t size, int level) { Reset(size, level); }

void QvLzmaEncCore::Reset(int64_t size, int level) {
  coder_.End();
  started_ = false;
  headerSent_ = 0;
  size_ = size;
  // Fitting must precede the header below, or the properties byte would name an lc the encoder
  // doesn't use.
  if (!QvLzmaEncProps_Init(options_, size, level)) QvLzmaFitLcLp(options_);
  options_.ext_flags = size < 0 ? LZMA_LZMA1EXT_ALLOW_EOPM : 0;
  options_.ext_size_low = UINT32_MAX;
  options_.ext_size_high = UINT32_MAX;
  header_[0] = 9;
  header_[1] = 20;
  header_[2] = 5;
  header_[3] = 0;
  // Level 5 has lc 3, lp 0 and pb 2, which gives (2 x 5 + 0) x 9 + 3 = 93.
  header_[4] = static_cast<uint8_t>((options_.pb * 5 + options_.lp) * 9 + options_.lc);
  for (int i = 0; i < 4; ++i) header_[5 + i] = static_cast<uint8_t>(options_.dict_size >> (8 * i));
}

void QvLzmaEncCore::Start() {
  lzma_filter filters[2] = {{LZMA_FILTER_LZMA1EXT, &options_}, {LZMA_VLI_UNKNOWN, nullptr}};
  lzma_ret ret = lzma_raw_encoder(coder_.Stream(), filters);
  if (ret != LZMA_OK) QvLzmaFail(ret, QvLzmaSide::kEncoder);
  started_ = true;
}

QvLzmaEncCore::Result QvLzmaEncCore::Step(const uint8_t* in, size_t inLen, uint8_t* out, size_t outCap,
                                          bool finish) {
  Result r;
  if (headerSent_ < sizeof header_) {
    size_t n = std::min(outCap, sizeof header_ - headerSent_);
    std::memcpy(out, header_ + headerSent_, n);
    headerSent_ += n;
    out += n;
    outCap -= n;
    r.produced = n;
    // With no room left nothing is read yet: given 4 bytes of room, this call sends 4 header bytes
    // and the next one the other 5.
    if (outCap == 0) return r;
  }
  if (!started_) Start();
  Result s = coder_.Step(in, inLen, out, outCap, finish);
  // LZMA_BUF_ERROR only means no progress, so it goes back to the caller, who decides whether to
  // offer more input or room or to give up.
  if (s.ret != LZMA_OK && s.ret != LZMA_STREAM_END && s.ret != LZMA_BUF_ERROR)
    QvLzmaFail(s.ret, QvLzmaSide::kEncoder);
  s.produced += r.produced;
  return s;
}

}  // namespace QvPipeLib
