// xz encoding; see QvXzEncCore.h.
#include "QvPipeLib/LinkNodes/Xz/QvXzEncCore.h"

#include <lzma.h>

#include <unistd.h>

#include <algorithm>

#include "QvLib/QvError.h"
#include "QvLib/QvHooks.h"
#include "QvPipeLib/LinkNodes/Lzma/QvLzmaLevels.h"
#include "QvPipeLib/Pipe/QvPipeRegistry.h"

namespace QvPipeLib {
namespace {

// Plans and runs the encoding of one xz stream. Reset turns size, level and thread count into a
// dictionary, a block size and a number of coders; Start, called by the first Step, builds the
// filter chain from that plan and opens liblzma's single- or multi-threaded encoder. Reset must
// therefore come before the first Step of each member.
constexpr int kMaxThreads = 32;

// The block-size bounds of the pipe's fixed values (1 MiB and 128 MiB); a bound that is not positive
// keeps that default.
uint64_t MinBlock() {
  const int32_t v = QvPipeRegistry::Instance().m_i32XzMinBlock;
  return v > 0 ? static_cast<uint64_t>(v) : uint64_t{1} << 20;
}
uint64_t MaxBlock() {
  const int32_t v = QvPipeRegistry::Instance().m_i32XzMaxBlock;
  // Never below the minimum, since std::clamp in QvXzBlockSize needs lo <= hi.
  return std::max(v > 0 ? static_cast<uint64_t>(v) : uint64_t{128} << 20, MinBlock());
}

// The cast works because MapDigestToCheck returns the numbers of liblzma's own lzma_check values.
lzma_check CheckOf(int digest) { return static_cast<lzma_check>(MapDigestToCheck(digest)); }

// What the threads of one member may use together: a quarter of the memory, since several members
// are compressed at once.
uint64_t ThreadMemoryBudget() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGESIZE);
  // 2 GiB when the system does not tell its memory.
  if (pages <= 0 || pageSize <= 0) return uint64_t{1} << 31;
  return static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize) / 4;
}

}  // namespace

uint64_t QvXzBlockSize(int64_t size, int threads, uint32_t dict) {
  if (dict == 0) dict = LZMA_DICT_SIZE_MIN;
  const uint64_t lo = MinBlock(), hi = MaxBlock();
  // A negative size means unknown: three dictionaries, so 3 MiB for a 1 MiB dictionary, within the
  // bounds.
  if (size < 0) return std::clamp<uint64_t>(uint64_t{3} * dict, lo, hi);
  const uint64_t share = static_cast<uint64_t>(size) / static_cast<uint64_t>(std::max(threads, 1));
  // Adding half a dictionary less one byte before rounding down gives the nearest multiple, with
  // exact halves going down. With a 1 MiB dictionary a share of 1.75 MiB becomes 2 MiB, but 1.5
  // MiB becomes 1 MiB.
  uint64_t rounded = share + dict / 2 - 1;
  rounded -= rounded % dict;
  if (rounded > hi) return hi;
  return std::max(rounded, lo);
}

QvXzEncCore::QvXzEncCore(int digest) : check_(digest) {
  // SHA-1 ends up here too, as xz has no check id for it, and the stream is then written without a
  // check.
  if (digest != kQvXzDigestNone && digest != kQvXzDigestCrc32 && digest != kQvXzDigestCrc64 &&
      digest != kQvXzDigestSha256) {
    QvLib::QvAssertFailed(L"src/QvPipeLib/LinkNodes/Xz/QvXzEncoder", __LINE__);
    check_ = kQvXzDigestNone;
  }
}

void QvXzEncCore::Reset(int64_t size, int level, const QvXzFltOpt& filter, int threads) {
  if (size < 0) QvLib::QvAssertFailed(L"src/QvPipeLib/LinkNodes/Xz/QvXzEncoder", __LINE__);
  // As unsigned, a negative level becomes a huge number, so one comparison covers both ends of the
  // range.
  if (static_cast<unsigned>(level) > static_cast<unsigned>(kQvLzmaMaxLevel)) {
    QvLib::QvAssertFailed(L"src/QvPipeLib/LinkNodes/Xz/QvXzEncoder", __LINE__);
    level = 5;
  }
  filter_ = filter;
  if (filter_.id != kQvXzFltNone && (filter_.id < kQvXzFltDelta || filter_.id > kQvXzFltSPARC)) {
    QvLib::QvAssertFailed(L"src/QvPipeLib/LinkNodes/Xz/QvXzEncoder", __LINE__);
    filter_ = QvXzFltOpt{};
  }
  coder_.End();
  started_ = false;
  level_ = level;
  size_ = size;
  dict_ = std::max<uint32_t>(QvLzmaGetNormalDict(size, level), LZMA_DICT_SIZE_MIN);
  threads = std::clamp(threads, 1, kMaxThreads);
  blockSize_ = QvXzBlockSize(size, threads, dict_);
  // Several blocks only when there are threads to code them and the member fills more than one.
  const bool several = threads > 1 && (size < 0 || static_cast<uint64_t>(size) > blockSize_);
  coderThreads_ = several ? threads : 1;
  if (several && size >= 0) {
    // Rounded up, as the last block may be short: 7 MiB in 2 MiB blocks makes 4. Threads beyond
    // the number of blocks would have nothing to code.
    const uint64_t blocks = (static_cast<uint64_t>(size) + blockSize_ - 1) / blockSize_;
    coderThreads_ = static_cast<int>(std::min<uint64_t>(blocks, static_cast<uint64_t>(threads)));
  }
}

void QvXzEncCore::Start() {
  lzma_options_lzma lzma;
  if (!QvLzmaEncProps_Init(lzma, size_, level_)) throw QvLib::QvFatalError(7030);
  lzma_options_delta delta{};
  lzma_options_bcj bcj{};
  // Room for one optional filter, LZMA2, which has to come last, and the end marker.
  lzma_filter filters[3];
  int n = 0;
  if (filter_.id == kQvXzFltDelta) {
    delta.type = LZMA_DELTA_TYPE_BYTE;
    delta.dist = filter_.option;
    filters[n++] = {LZMA_FILTER_DELTA, &delta};
  } else if (filter_.id != kQvXzFltNone) {
    bcj.start_offset = filter_.option;
    // liblzma takes null options for a branch converter as a start offset of 0.
    filters[n++] = {static_cast<lzma_vli>(filter_.id), filter_.option != 0 ? &bcj : nullptr};
  }
  filters[n++] = {LZMA_FILTER_LZMA2, &lzma};
  filters[n] = {LZMA_VLI_UNKNOWN, nullptr};
  lzma_ret ret;
  lzma_mt mt{};
  mt.block_size = blockSize_;
  mt.filters = filters;
  mt.check = CheckOf(check_);
  if (coderThreads_ > 1) {
    // Fewer threads when the coders together would need more memory than the budget.
    const uint64_t budget = ThreadMemoryBudget();
    // Lowers the member itself, so CoderThreads() tells the reduced number afterwards. At 1 the
    // single-threaded encoder below takes over and the block size is no longer used.
    for (; coderThreads_ > 1; --coderThreads_) {
      mt.threads = static_cast<uint32_t>(coderThreads_);
      if (lzma_stream_encoder_mt_memusage(&mt) <= budget) break;
    }
  }
  if (coderThreads_ > 1) {
    ret = lzma_stream_encoder_mt(coder_.Stream(), &mt);
  } else {
    ret = lzma_stream_encoder(coder_.Stream(), filters, CheckOf(check_));
  }
  if (ret != LZMA_OK) QvLzmaFail(ret, QvLzmaSide::kEncoder);
  started_ = true;
}

QvXzEncCore::Result QvXzEncCore::Step(const uint8_t* in, size_t inLen, uint8_t* out, size_t outCap,
                                      bool finish) {
  if (!started_) Start();
  Result r = coder_.Step(in, inLen, out, outCap, finish);
  // LZMA_BUF_ERROR only says that no progress was possible with these buffers, so it goes back to
  // the caller instead of being thrown.
  if (r.ret != LZMA_OK && r.ret != LZMA_STREAM_END && r.ret != LZMA_BUF_ERROR)
    QvLzmaFail(r.ret, QvLzmaSide::kEncoder);
  return r;
}

}  // namespace QvPipeLib
