// The chunked multi-threaded coder: spliced streams decode at every level and both types for the sizes
// around chunk boundaries; the input is compressed to its end and a size that does not match fails;
// failures stop every coder; many coders in many pipes stay within the shared thread permits.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "DeflateTestSupport.h"
#include "QvLib/QvError.h"
#include "QvPipeLib/LinkNodes/Deflate/QvCoderThreadLimiter.h"
#include "QvPipeLib/LinkNodes/Deflate/QvDeflateChunked.h"
#include "QvPipeLib/LinkNodes/Deflate/QvInflateCore.h"

using namespace QvPipeLib;
using namespace QvDeflateTest;

namespace {

struct VecSource : QvDeflateSource {
  const std::vector<uint8_t>& d;
  size_t pos = 0;
  size_t failAt;
  size_t piece;  // the most one read gives
  explicit VecSource(const std::vector<uint8_t>& v, size_t fail = SIZE_MAX, size_t most = 70001)
      : d(v), failAt(fail), piece(most) {}
  size_t Read(uint8_t* b, size_t n) override {
    if (pos >= failAt) throw QvLib::QvSevereError(7007);
    n = std::min({n, d.size() - pos, piece});
    if (n) std::memcpy(b, d.data() + pos, n);
    pos += n;
    return n;
  }
};

struct VecSink : QvDeflateSink {
  std::vector<uint8_t> out;
  void Write(const uint8_t* p, size_t n, unsigned) override { out.insert(out.end(), p, p + n); }
};

constexpr uint32_t kChunk = 64 << 10;
QvDeflateChunkLimits SmallChunks() {
  QvDeflateChunkLimits l;
  l.minChunk = kChunk;
  l.maxChunk = kChunk;
  return l;
}

std::vector<uint8_t> Chunked(const std::vector<uint8_t>& d, int level, DeflateType t, int coders,
                             int64_t size = -1) {
  QvDeflateChunked c;
  c.Reset(size < 0 ? static_cast<int64_t>(d.size()) : size, level, t, coders, SmallChunks());
  VecSource src(d);
  VecSink sink;
  uint64_t n = c.Run(src, sink);
  EXPECT_EQ(n, sink.out.size());
  EXPECT_EQ(c.BytesRead(), d.size());
  return sink.out;
}

}  // namespace

TEST(DeflateChunked, SplicedStreamsDecodeAtEveryLevel) {
  std::vector<size_t> sizes = {0, 1, kChunk, kChunk + 1, 5 * kChunk + 777, 12 * kChunk};
  auto mixed = MixedData(12 * kChunk + 10, 21);
  auto rnd = RandomData(12 * kChunk + 10, 22);
  for (size_t n : sizes) {
    for (int level = 0; level <= 9; ++level) {
      for (DeflateType t : {kDeflate, kDeflate64}) {
        // Alternate text-like and incompressible chunks so stored blocks meet every bit alignment.
        std::vector<uint8_t> d(n);
        for (size_t i = 0; i < n; ++i) d[i] = ((i / 40000) % 3 == 1) ? rnd[i] : mixed[i];
        auto c = Chunked(d, level, t, 4);
        uint64_t used = 0;
        auto back = QvInflateBuffer(c.data(), c.size(), t, &used);
        EXPECT_TRUE(back == d) << n << " level " << level << " type " << t;
        EXPECT_EQ(used, c.size());
      }
    }
  }
}

TEST(DeflateChunked, QuarterChunksAtBothEndsOfALargeInput) {
  // Chunks of 128 KiB, 4 coders: the last 512 KiB of the announced size goes in 64 KiB chunks, and at
  // level 1 the first four chunks too; inputs that end before, at and after the announced size, at
  // levels 1 and 6.
  QvDeflateChunkLimits limits;
  limits.minChunk = 64 << 10;
  limits.maxChunk = 128 << 10;
  auto mixed = MixedData(3 << 20, 23);
  auto rnd = RandomData(3 << 20, 24);
  std::vector<uint8_t> d(mixed.size());
  for (size_t i = 0; i < d.size(); ++i) d[i] = ((i / 50000) % 4 == 2) ? rnd[i] : mixed[i];
  for (int64_t size : {int64_t{1 << 20}, int64_t{3 << 19} + 777, int64_t{2 << 20}}) {
    for (int64_t actual : {size - 100000, size, size + 300000}) {
      std::vector<uint8_t> in(d.begin(), d.begin() + actual);
      for (int level : {1, 6}) {
        QvDeflateChunked c;
        c.Reset(size, level, kDeflate, 4, limits);
        EXPECT_EQ(c.ChunkSize(), 128u << 10);
        c.SetAcceptSizeChange(true);
        VecSource src(in);
        VecSink sink;
        c.Run(src, sink);
        EXPECT_EQ(c.BytesRead(), in.size());
        EXPECT_TRUE(QvInflateBuffer(sink.out.data(), sink.out.size(), kDeflate) == in) << size << " " << actual;
      }
    }
  }
}

TEST(DeflateChunked, ZlibDecodesSplicedStream) {
  TempDir dir;
  auto d = MixedData(20 * kChunk, 4);
  WriteFile(dir / "in", d);
  WriteFile(dir / "c", Chunked(d, 6, kDeflate, 8));
  WriteFile(dir / "c1", Chunked(d, 1, kDeflate, 3));
  EXPECT_EQ(Python(dir, "import zlib,sys\nd=open('in','rb').read()\n"
                        "sys.exit(0 if all(zlib.decompress(open(f,'rb').read(),-15)==d for f in ('c','c1')) else 1)\n"),
            0);
}

TEST(DeflateChunked, OneCoderOrOneChunkEqualsPlainEncoding) {
  auto d = MixedData(kChunk, 5);
  QvDeflateEncoder enc;
  enc.Configure(6, kDeflate);
  VecSource src(d);
  struct S : QvDeflateSink {
    std::vector<uint8_t> out;
    void Write(const uint8_t* p, size_t n, unsigned) override { out.insert(out.end(), p, p + n); }
  } plain;
  enc.Encode(src, plain, true);
  EXPECT_EQ(Chunked(d, 6, kDeflate, 1), plain.out);
  EXPECT_EQ(Chunked(d, 6, kDeflate, 4), plain.out);
}

TEST(DeflateChunked, ChunkSizeAndCoderCount) {
  QvDeflateChunked c;
  c.Reset(10 << 20, 6, kDeflate, 3);
  EXPECT_EQ(c.ChunkSize(), 3538944u);
  // Levels 0 and 1 cut at most 1 MiB unless told otherwise; the other levels keep their chunk.
  for (int level : {0, 1}) {
    c.Reset(10 << 20, level, kDeflate, 3);
    EXPECT_EQ(c.ChunkSize(), 1u << 20) << level;
  }
  c.Reset(10 << 20, 2, kDeflate, 3);
  EXPECT_EQ(c.ChunkSize(), 3538944u);
  QvDeflateChunkLimits wide;
  wide.fastMaxChunk = 0;
  c.Reset(10 << 20, 1, kDeflate, 3, wide);
  EXPECT_EQ(c.ChunkSize(), 3538944u);
  c.Reset(10 << 20, 6, kDeflate, 64);
  EXPECT_EQ(c.Coders(), 32);
  c.Reset(10 << 20, 6, kDeflate, 0);
  EXPECT_EQ(c.Coders(), 1);
}

TEST(DeflateChunked, InputThatDiffersFromTheSizeFailsAfterACompleteStream) {
  auto d = MixedData(7 * kChunk + 5, 6);
  struct Case {
    int64_t size;
    int coders;
    int id;
  } cases[] = {{static_cast<int64_t>(d.size()) + 1000, 4, 7006},
               {static_cast<int64_t>(d.size()) - 1000, 4, 7009},
               {static_cast<int64_t>(7 * kChunk), 4, 7009},
               {static_cast<int64_t>(8 * kChunk), 4, 7006},
               {10, 1, 7009},
               {10, 4, 7009}};
  for (auto& c : cases) {
    QvDeflateChunked coder;
    coder.Reset(c.size, 6, kDeflate, c.coders, SmallChunks());
    VecSource src(d);
    VecSink sink;
    try {
      coder.Run(src, sink);
      ADD_FAILURE() << c.size;
    } catch (const QvLib::QvError& e) {
      EXPECT_EQ(e.GetID(), c.id) << c.size;
    }
    // The whole input went into a valid stream first.
    EXPECT_EQ(coder.BytesRead(), d.size());
    EXPECT_TRUE(QvInflateBuffer(sink.out.data(), sink.out.size(), kDeflate) == d) << c.size;

    // A caller that writes its header from the real count accepts the change: the same stream.
    coder.Reset(c.size, 6, kDeflate, c.coders, SmallChunks());
    coder.SetAcceptSizeChange(true);
    VecSource again(d);
    VecSink accepted;
    const uint64_t written = coder.Run(again, accepted);
    EXPECT_EQ(written, accepted.out.size()) << c.size;
    EXPECT_EQ(coder.BytesRead(), d.size());
    EXPECT_EQ(accepted.out, sink.out) << c.size;
    // Reset makes a mismatch fail again.
    coder.Reset(c.size, 6, kDeflate, c.coders, SmallChunks());
    VecSource third(d);
    VecSink strict;
    EXPECT_THROW(coder.Run(third, strict), QvLib::QvError) << c.size;
  }
}

TEST(DeflateChunked, SinkFailureOrSlowSinkEndsCleanly) {
  auto d = MixedData(30 * kChunk, 9);
  // The sink fails after some writes: the run fails with its id, every coder and the writer stopped.
  struct FailingSink : QvDeflateSink {
    int left;
    explicit FailingSink(int n) : left(n) {}
    void Write(const uint8_t*, size_t, unsigned) override {
      if (--left < 0) throw QvLib::QvSevereError(7008);
    }
  };
  auto stored = RandomData(30 * kChunk, 10);  // about 30 writes of 64 KiB
  for (int after : {0, 5}) {
    QvDeflateChunked coder;
    coder.Reset(static_cast<int64_t>(stored.size()), 1, kDeflate, 8, SmallChunks());
    VecSource src(stored);
    FailingSink sink(after);
    try {
      coder.Run(src, sink);
      ADD_FAILURE() << after;
    } catch (const QvLib::QvError& e) {
      EXPECT_EQ(e.GetID(), 7008) << after;
    }
    EXPECT_EQ(QvCoderThreadLimiter::Instance().InUse(), 0);
  }
  // A sink slower than the coders, with one chunk in flight beyond the coders: the coders wait for the
  // writer and the stream is still whole.
  struct SlowSink : VecSink {
    void Write(const uint8_t* p, size_t n, unsigned m) override {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
      VecSink::Write(p, n, m);
    }
  };
  QvDeflateChunkLimits limits = SmallChunks();
  limits.extraInFlight = 1;
  QvDeflateChunked coder;
  coder.Reset(static_cast<int64_t>(d.size()), 1, kDeflate, 4, limits);
  VecSource src(d);
  SlowSink slow;
  const uint64_t written = coder.Run(src, slow);
  EXPECT_EQ(written, slow.out.size());
  EXPECT_TRUE(QvInflateBuffer(slow.out.data(), slow.out.size(), kDeflate) == d);
}

TEST(DeflateChunked, ReadFailureStopsEveryCoder) {
  auto d = MixedData(40 * kChunk, 7);
  QvDeflateChunked coder;
  coder.Reset(static_cast<int64_t>(d.size()), 9, kDeflate, 8, SmallChunks());
  VecSource src(d, 20 * kChunk);
  VecSink sink;
  try {
    coder.Run(src, sink);
    FAIL();
  } catch (const QvLib::QvError& e) {
    EXPECT_EQ(e.GetID(), 7007);
  }
  EXPECT_EQ(QvCoderThreadLimiter::Instance().InUse(), 0);
}

TEST(DeflateChunked, ManyPipesShareThePermits) {
  auto d = MixedData(24 * kChunk, 8);
  std::atomic<int> peak{0};
  std::atomic<bool> run{true};
  std::thread watch([&] {
    while (run) {
      int n = QvCoderThreadLimiter::Instance().InUse();
      int p = peak.load();
      while (n > p && !peak.compare_exchange_weak(p, n)) {}
      std::this_thread::yield();
    }
  });
  std::vector<std::thread> pipes;
  std::atomic<int> good{0};
  for (int k = 0; k < 12; ++k)
    pipes.emplace_back([&] {
      auto c = Chunked(d, 3, kDeflate, 8);
      if (QvInflateBuffer(c.data(), c.size(), kDeflate) == d) ++good;
    });
  for (auto& t : pipes) t.join();
  run = false;
  watch.join();
  EXPECT_EQ(good.load(), 12);
  EXPECT_LE(peak.load(), QvCoderThreadLimiter::Instance().Capacity());
  EXPECT_EQ(QvCoderThreadLimiter::Instance().InUse(), 0);
}

TEST(DeflateChunked, ChunksMatchIntoTheInputBeforeThem) {
  // 32 KiB of random bytes repeated: every chunk after the first is made of matches into its history.
  auto r = RandomData(32 << 10, 40);
  std::vector<uint8_t> d;
  for (int i = 0; i < 16; ++i) d.insert(d.end(), r.begin(), r.end());
  for (int level : {1, 6, 9}) {
    for (DeflateType t : {kDeflate, kDeflate64}) {
      auto c = Chunked(d, level, t, 4);
      EXPECT_LT(c.size(), 40000u) << level;
      EXPECT_TRUE(QvInflateBuffer(c.data(), c.size(), t) == d) << level;
    }
  }
}

TEST(DeflateChunked, ChunksLargerThanTheEncodersFirstReadAndOddReads) {
  // Default limits: 2 coders over 9 MiB make chunks of 4 MiB, more than an encoder takes at its first
  // read (its buffer also holds the history), so each chunk's rest is read in the same turn and handed
  // out later; 3 coders make chunks of 3 MiB and 64 KiB, which the first read takes whole. The reads of the source end at odd places, down to one byte; the output is read back by
  // our Inflate, python3 zlib and gzip -t.
  TempDir dir;
  auto mixed = MixedData((9 << 20) + 12345, 50);
  auto rnd = RandomData(mixed.size(), 51);
  std::vector<uint8_t> d(mixed.size());
  for (size_t i = 0; i < d.size(); ++i) d[i] = ((i / 300000) % 5 == 3) ? rnd[i] : mixed[i];
  WriteFile(dir / "in", d);
  struct Case {
    int level;
    DeflateType type;
    int coders;
    size_t piece;
  } cases[] = {{1, kDeflate, 2, 70001}, {1, kDeflate, 3, 4099}, {1, kDeflate64, 2, 1 << 20}, {6, kDeflate, 2, 65536}};
  int k = 0;
  for (const Case& c : cases) {
    QvDeflateChunked coder;
    QvDeflateChunkLimits wide;
    wide.fastMaxChunk = 0;  // level 1 too takes chunks larger than the encoder's first read
    coder.Reset(static_cast<int64_t>(d.size()), c.level, c.type, c.coders, wide);
    EXPECT_EQ(coder.ChunkSize(), c.coders == 2 ? 4u << 20 : (3u << 20) + 65536) << k;
    VecSource src(d, SIZE_MAX, c.piece);
    VecSink sink;
    const uint64_t written = coder.Run(src, sink);
    EXPECT_EQ(written, sink.out.size());
    EXPECT_EQ(coder.BytesRead(), d.size());
    uint64_t used = 0;
    EXPECT_TRUE(QvInflateBuffer(sink.out.data(), sink.out.size(), c.type, &used) == d) << k;
    EXPECT_EQ(used, sink.out.size()) << k;
    if (c.type == kDeflate) WriteFile(dir / ("c" + std::to_string(k)), sink.out);
    ++k;
  }
  // One-byte reads over a few small chunks.
  auto small = MixedData(5 * kChunk + 3, 52);
  QvDeflateChunked coder;
  coder.Reset(static_cast<int64_t>(small.size()), 1, kDeflate, 4, SmallChunks());
  VecSource src(small, SIZE_MAX, 1);
  VecSink sink;
  coder.Run(src, sink);
  EXPECT_TRUE(QvInflateBuffer(sink.out.data(), sink.out.size(), kDeflate) == small);

  // gzip -t wants the gzip frame: header, raw stream, CRC-32 and size, made here by python3.
  ASSERT_EQ(Python(dir, "import zlib,sys\nd=open('in','rb').read()\n"
                        "for f in ('c0','c1','c3'):\n"
                        "  c=open(f,'rb').read()\n"
                        "  assert zlib.decompress(c,-15)==d, f\n"
                        "  open(f+'.gz','wb').write(b'\\x1f\\x8b\\x08\\0\\0\\0\\0\\0\\0\\xff'+c+"
                        "(zlib.crc32(d)).to_bytes(4,'little')+(len(d)&0xffffffff).to_bytes(4,'little'))\n"),
            0);
  if (HaveTool("gzip")) {
    for (const char* f : {"c0.gz", "c1.gz", "c3.gz"}) EXPECT_EQ(Shell("gzip -t '" + dir / f + "'"), 0) << f;
  }
}

TEST(DeflateChunked, SinkProgressStopsTheRunMidway) {
  // The sink answers false after a few spliced chunks: the run fails with 7030, no coder is left
  // running or holding a permit, and the coder runs again after Reset. At most coders + extraInFlight
  // chunks are read ahead of the last one spliced, so a run stopped at the 21st splice has read at
  // most 21 + 12 of the 60 chunks however the threads are scheduled (with the default 32 extra, a
  // slow sink let the readers reach the end first).
  auto d = MixedData(60 * kChunk, 53);
  QvDeflateChunkLimits limits = SmallChunks();
  limits.extraInFlight = 4;
  struct Stopping : VecSink {
    int left;
    explicit Stopping(int n) : left(n) {}
    bool Progress(uint64_t in, uint64_t out) override {
      EXPECT_LE(out, this->out.size() + 8);
      EXPECT_GT(in, 0u);
      return --left >= 0;
    }
  };
  for (int after : {0, 3, 20}) {
    QvDeflateChunked coder;
    coder.Reset(static_cast<int64_t>(d.size()), 1, kDeflate, 8, limits);
    VecSource src(d);
    Stopping sink(after);
    try {
      coder.Run(src, sink);
      ADD_FAILURE() << after;
    } catch (const QvLib::QvError& e) {
      EXPECT_EQ(e.GetID(), 7030) << after;
    }
    EXPECT_LT(coder.BytesRead(), d.size()) << after;
    EXPECT_EQ(QvCoderThreadLimiter::Instance().InUse(), 0);
    coder.Reset(static_cast<int64_t>(d.size()), 1, kDeflate, 8, SmallChunks());
    VecSource again(d);
    VecSink whole;
    coder.Run(again, whole);
    EXPECT_TRUE(QvInflateBuffer(whole.out.data(), whole.out.size(), kDeflate) == d) << after;
  }
}

TEST(DeflateChunked, AOnePieceInputIsCodedUnderAPermitAndWrittenAfterIt) {
  // Every permit is taken: the small input is read whole, then nothing is written until one is free.
  QvCoderThreadLimiter& limiter = QvCoderThreadLimiter::Instance();
  for (int i = 0; i < limiter.Capacity(); ++i) limiter.Acquire();
  auto d = MixedData(kChunk / 2, 9);
  struct Watched : QvDeflateSource {
    VecSource in;
    std::atomic<bool> ended{false};
    explicit Watched(const std::vector<uint8_t>& v) : in(v) {}
    size_t Read(uint8_t* b, size_t n) override {
      size_t k = in.Read(b, n);
      if (k == 0) ended = true;
      return k;
    }
  } src(d);
  struct Counted : QvDeflateSink {
    std::vector<uint8_t> out;
    std::atomic<size_t> bytes{0};
    void Write(const uint8_t* p, size_t n, unsigned) override {
      out.insert(out.end(), p, p + n);
      bytes += n;
    }
  } sink;
  QvDeflateChunked coder;
  coder.Reset(static_cast<int64_t>(d.size()), 6, kDeflate, 4, SmallChunks());
  std::thread run([&] { coder.Run(src, sink); });
  while (!src.ended) std::this_thread::yield();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(sink.bytes.load(), 0u);
  for (int i = 0; i < limiter.Capacity(); ++i) limiter.Release();
  run.join();
  EXPECT_EQ(coder.BytesRead(), d.size());
  EXPECT_TRUE(QvInflateBuffer(sink.out.data(), sink.out.size(), kDeflate) == d);
  EXPECT_EQ(limiter.InUse(), 0);
}
