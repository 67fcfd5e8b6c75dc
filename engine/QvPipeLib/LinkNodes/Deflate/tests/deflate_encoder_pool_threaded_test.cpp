// The shared encoder pool: a lent encoder codes exactly as a new one at whatever level it is lent
// for (an encoder last used at level 9 keeps a match cache that level 6 must not replay), the pool
// keeps no more idle encoders than its bound, and many runs lending and returning at once stay
// correct (ThreadSanitizer).
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "DeflateTestSupport.h"
#include "QvLib/QvUsableCpus.h"
#include "QvPipeLib/LinkNodes/Deflate/QvDeflateChunked.h"
#include "QvPipeLib/LinkNodes/Deflate/QvDeflateEncoderPool.h"
#include "QvPipeLib/LinkNodes/Deflate/QvInflateCore.h"

using namespace QvPipeLib;
using namespace QvDeflateTest;

TEST(DeflateEncoderPool, ALentEncoderCodesAsANewOneAtEachLevel) {
  QvDeflateEncoderPool pool(1);
  const auto d = MixedData(300 << 10, 3);
  // Each level after each other: the one encoder the pool keeps serves all of them.
  const int order[] = {9, 6, 1, 7, 5, 0, 4, 9, 6};
  for (int level : order) {
    for (DeflateType t : {kDeflate, kDeflate64}) {
      std::vector<uint8_t> lent;
      {
        QvDeflateEncoderPool::Lease e(pool, level, t);
        lent = EncodeWith(*e, d);
      }
      QvDeflateEncoder fresh;
      fresh.Configure(level, t);
      EXPECT_EQ(lent, EncodeWith(fresh, d)) << "level " << level << " type " << t;
      EXPECT_EQ(QvInflateBuffer(lent.data(), lent.size(), t), d);
      EXPECT_EQ(pool.Idle(), 1u);
    }
  }
}

TEST(DeflateEncoderPool, KeepsNoMoreIdleThanItsBound) {
  QvDeflateEncoderPool pool(2);
  std::vector<QvDeflateEncoderPool::Lease> held;
  for (int i = 0; i < 5; ++i) held.emplace_back(pool, 6, kDeflate);
  EXPECT_EQ(pool.Idle(), 0u);
  held.clear();
  EXPECT_EQ(pool.Idle(), 2u);
  QvDeflateEncoderPool::Lease a(pool, 1, kDeflate);
  EXPECT_EQ(pool.Idle(), 1u);
  a = QvDeflateEncoderPool::Lease(pool, 2, kDeflate);  // the first goes back as the second is taken
  EXPECT_EQ(pool.Idle(), 1u);
}

TEST(DeflateEncoderPool, ManyChunkedAndSingleRunsAtOnce) {
  const auto big = MixedData(1 << 20, 5);
  const auto small = MixedData(40 << 10, 6);
  QvDeflateChunkLimits limits;
  limits.minChunk = limits.maxChunk = 128 << 10;
  std::vector<std::thread> runs;
  std::atomic<int> good{0};
  for (int k = 0; k < 10; ++k)
    runs.emplace_back([&, k] {
      const auto& d = k % 2 ? big : small;
      const int level = k % 3 == 0 ? 9 : 6;
      for (int r = 0; r < 3; ++r) {
        QvDeflateChunked c;
        c.Reset(static_cast<int64_t>(d.size()), level, kDeflate, 4, limits);
        MemSource s(d);
        MemSink k2;
        c.Run(s, k2);
        if (QvInflateBuffer(k2.out.data(), k2.out.size(), kDeflate) == d) ++good;
      }
    });
  for (auto& t : runs) t.join();
  EXPECT_EQ(good.load(), 30);
  EXPECT_LE(QvDeflateEncoderPool::Instance().Idle(), 2u * QvLib::QvUsableCpus());
}
