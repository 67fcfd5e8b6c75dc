// Decoding one wrapped bzip2 block; see QvBzip2BlockJob.h.
#include "QvPipeLib/LinkNodes/Bzip2/QvBzip2BlockJob.h"

#include <bzlib.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "QvLib/QvError.h"
#include "QvPipeLib/LinkNodes/Bzip2/QvBzip2Bits.h"

namespace QvPipeLib {

// Frees slots still marked as used as well, so every decoder working from this arena must have
// ended before it goes away.
QvBzip2Arena::~QvBzip2Arena() {
  for (Slot& s : slots_) std::free(s.p);
}

// Looks for an idle slot of exactly this size, then replaces the memory of any idle slot, and
// falls back to plain malloc when all six are busy. Blocks of one level ask for the same sizes, so
// they find their memory again.
void* QvBzip2Arena::Alloc(size_t n) {
  for (Slot& s : slots_)
    if (!s.used && s.p != nullptr && s.n == n) {
      s.used = true;
      return s.p;
    }
  for (Slot& s : slots_)
    if (!s.used) {
      std::free(s.p);
      s.p = std::malloc(n);
      s.n = n;
      // After a failed malloc the slot stays idle with a null pointer, so a later request can fill
      // it.
      s.used = s.p != nullptr;
      return s.p;
    }
  return std::malloc(n);
}

// A slot's memory is kept for the next decoder; a pointer found in no used slot came from the
// malloc fallback.
void QvBzip2Arena::Free(void* p) {
  for (Slot& s : slots_)
    if (s.p == p && s.used) {
      s.used = false;
      return;
    }
  std::free(p);
}

void QvBzip2WrapBlock(const uint8_t* window, size_t windowLen, uint64_t startBit, uint64_t endBit, int level,
                      QvBzip2BlockJob& job) {
  const uint64_t nbits = endBit - startBit;
  job.level = level;
  job.blockCrc = static_cast<uint32_t>(QvBzip2ReadBits(window, windowLen, startBit + 48, 32));
  // Header, block, end magic with CRC, rounded up to bytes: a block of 1003 bits needs 1115 bits,
  // so 140 bytes.
  const size_t bytes = static_cast<size_t>((32 + nbits + 80 + 7) / 8);
  job.wrapped.assign(bytes, 0);
  uint8_t* w = job.wrapped.data();
  w[0] = 'B';
  w[1] = 'Z';
  w[2] = 'h';
  w[3] = static_cast<uint8_t>('0' + level);
  QvBzip2CopyBits(w + 4, window, startBit, nbits);
  // The tail goes after the block's last bit, which may sit inside a byte.
  uint8_t* tail = w + 4 + (nbits >> 3);
  const unsigned used = static_cast<unsigned>(nbits & 7);
  // PutBit clears a byte when it writes its first bit, so the block's last bits are saved here and
  // written again. With 1003 bits, 3 of them share the tail byte.
  uint8_t keep = used != 0 ? *tail : 0;
  QvBzip2BitWriter bw(tail);
  for (unsigned i = 0; i < used; ++i) bw.PutBit((keep >> (7 - i)) & 1);
  bw.Put(kQvBzip2EndMagic, 48);
  bw.Put(job.blockCrc, 32);
}

namespace {

void* ArenaAlloc(void* opaque, int items, int size) {
  return static_cast<QvBzip2Arena*>(opaque)->Alloc(static_cast<size_t>(items) * static_cast<size_t>(size));
}
void ArenaFree(void* opaque, void* p) { static_cast<QvBzip2Arena*>(opaque)->Free(p); }

}  // namespace

bool QvBzip2DecodeWrapped(const uint8_t* wrapped, size_t n, QvBzip2Arena& arena,
                          const std::function<void(const uint8_t*, size_t)>& sink) {
  // avail_in is an unsigned int and could not hold a larger size.
  if (n > UINT_MAX) return false;
  bz_stream strm{};
  strm.bzalloc = ArenaAlloc;
  strm.bzfree = ArenaFree;
  strm.opaque = &arena;
  if (BZ2_bzDecompressInit(&strm, 0, 0) != BZ_OK) throw QvLib::QvFatalError(7001);
  // Ends the decoder on every way out, including an exception thrown by sink.
  struct Ender {
    bz_stream* s;
    ~Ender() { BZ2_bzDecompressEnd(s); }
  } ender{&strm};
  uint8_t buf[1 << 16];
  strm.next_in = const_cast<char*>(reinterpret_cast<const char*>(wrapped));
  strm.avail_in = static_cast<unsigned>(n);
  for (;;) {
    strm.next_out = reinterpret_cast<char*>(buf);
    strm.avail_out = sizeof buf;
    const unsigned inBefore = strm.avail_in;
    const int ret = BZ2_bzDecompress(&strm);
    const size_t produced = sizeof buf - strm.avail_out;
    if (ret == BZ_MEM_ERROR) throw QvLib::QvFatalError(7001);
    if (ret != BZ_OK && ret != BZ_STREAM_END) return false;
    if (produced > 0) sink(buf, produced);
    // Input left over means the stream ended before the wrapped end, so the block is refused.
    if (ret == BZ_STREAM_END) return strm.avail_in == 0;
    if (produced == 0 && strm.avail_in == inBefore) return false;  // the wrapped stream ended early
  }
}

void QvBzip2RunJob(QvBzip2BlockJob& job, QvBzip2Arena& arena, size_t outCap) {
  job.out.clear();
  job.outSize = 0;
  job.overflow = false;
  job.ok = QvBzip2DecodeWrapped(job.wrapped.data(), job.wrapped.size(), arena, [&](const uint8_t* p, size_t n) {
    // Counting goes on after an overflow, so outSize is the full decoded size.
    job.outSize += n;
    if (job.overflow) return;
    if (job.out.size() + n > outCap) {
      job.overflow = true;
      job.out.clear();
      // clear() alone would keep the memory that the cap is meant to limit.
      job.out.shrink_to_fit();
      return;
    }
    job.out.insert(job.out.end(), p, p + n);
  });
}

}  // namespace QvPipeLib
