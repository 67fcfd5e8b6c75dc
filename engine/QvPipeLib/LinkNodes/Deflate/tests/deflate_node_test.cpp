// The QvDeflate and QvInflate pipe nodes: round trips through a real pipe at several levels, coder
// counts and input piece sizes; exact compressed length read by Inflate with data after the stream;
// failures (cut stream, input that does not match the given size) end the pipe with their id.
#include <gtest/gtest.h>

#include "DeflateTestSupport.h"
#include "QvLib/QvError.h"
#include "QvLib/QvHooks.h"
#include "QvPipeLib/LinkNodes/Deflate/QvDeflate.h"
#include "QvPipeLib/LinkNodes/Deflate/QvInflate.h"
#include "QvPipeLib/Pipe/QvPipeRegistry.h"
#include "QvPipeLib/TargetNodes/QvMemoryPipe.h"

using namespace QvPipeLib;
using namespace QvDeflateTest;

namespace {

int PipeFailure(const std::vector<QvLinkNode*>& links, const std::vector<uint8_t>& in) {
  try {
    QvRunMemoryPipe(links, in);
  } catch (const QvLib::QvError& e) {
    return e.GetID();
  }
  return 0;
}

}  // namespace

TEST(DeflateNodes, RoundTripThroughAPipe) {
  auto mixed = MixedData(5 << 20, 31);  // NOLINT
  struct Case {
    size_t size;
    int level;
    DeflateType type;
    int coders;
    std::vector<size_t> pieces;
  } cases[] = {{0, 6, kDeflate, 1, {}},
               {1, 1, kDeflate, 4, {}},
               {5 << 20, 1, kDeflate, 4, {777, 65536}},
               {2 << 20, 6, kDeflate64, 3, {}},
               {1 << 20, 9, kDeflate, 1, {1, 70000}},
               {(1 << 20) + 5, 6, kDeflate, 8, {100000}},
               {5 << 20, 0, kDeflate64, 2, {}}};
  for (auto& c : cases) {
    std::vector<uint8_t> d(mixed.begin(), mixed.begin() + static_cast<long>(c.size));
    QvDeflate def(static_cast<long long>(d.size()), c.level, c.type, false, c.coders);
    QvInflate inf(c.type);
    auto back = QvRunMemoryPipe({&def, &inf}, d, c.pieces);
    EXPECT_TRUE(back == d) << c.size << " level " << c.level << " coders " << c.coders;
    EXPECT_EQ(def.Method(), c.type == kDeflate64 ? 9 : 8);
    EXPECT_EQ(static_cast<uint64_t>(inf.TotalBytesRead()), static_cast<uint64_t>(def.CompressedBytes()));
    // The node is reused for the next member after Reset.
    def.Reset(static_cast<long long>(d.size()), c.level, c.type, false, c.coders);
    inf.Reset(c.type);
    EXPECT_TRUE(QvRunMemoryPipe({&def, &inf}, d) == d);
  }
}

TEST(DeflateNodes, InflateReadsExactlyTheStreamFromPythonZlib) {
  TempDir dir;
  auto d = MixedData(2 << 20, 32);
  WriteFile(dir / "in", d);
  ASSERT_EQ(Python(dir, "import zlib\nc=zlib.compressobj(9,zlib.DEFLATED,-15)\n"
                        "open('o','wb').write(c.compress(open('in','rb').read())+c.flush())\n"),
            0);
  auto comp = ReadFile(dir / "o");
  const size_t streamLen = comp.size();
  comp.insert(comp.end(), 5000, 0xEE);  // the next member's bytes
  QvInflate inf(kDeflate);
  auto out = QvRunMemoryPipe({&inf}, comp, {333, 4096});
  EXPECT_TRUE(out == d);
  EXPECT_EQ(inf.BytesIn(), streamLen);
}

TEST(DeflateNodes, FailuresEndThePipeWithTheirId) {
  auto d = MixedData(3 << 20, 33);
  {
    QvDeflate def(static_cast<long long>(d.size()), 6, kDeflate, false, 1);
    auto comp = QvRunMemoryPipe({&def}, d);
    comp.resize(comp.size() / 2);
    QvInflate inf(kDeflate);
    EXPECT_EQ(PipeFailure({&inf}, comp), 7006);
    comp[100] ^= 0xFF;
    comp[101] ^= 0x5A;
    QvInflate inf2(kDeflate);
    int id = PipeFailure({&inf2}, comp);
    EXPECT_TRUE(id == 7010 || id == 7006) << id;
  }
  for (int coders : {1, 4}) {
    QvDeflate grown(static_cast<long long>(d.size()) - 10, 6, kDeflate, false, coders);
    EXPECT_EQ(PipeFailure({&grown}, d), 7009) << coders;
    EXPECT_EQ(grown.BytesRead(), static_cast<int64_t>(d.size())) << coders;
    QvDeflate shrunk(static_cast<long long>(d.size()) + 10, 6, kDeflate, false, coders);
    EXPECT_EQ(PipeFailure({&shrunk}, d), 7006) << coders;
    EXPECT_EQ(shrunk.BytesRead(), static_cast<int64_t>(d.size())) << coders;
  }
}

TEST(DeflateNodes, BytesReadIsTheRealCountWhenTheSourceChangedSize) {
  auto d = MixedData(1 << 20, 34);
  // Sizes given at Reset against the 1 MiB that arrives: grown by far and by one byte, shrunk by far
  // and to nothing; one coder and several, level 1 and 6.
  const long long n = static_cast<long long>(d.size());
  for (long long given : {0LL, 1000LL, n - 1, n + 1, 2 * n}) {
    for (int coders : {1, 4, 8}) {
      for (int level : {1, 6}) {
        QvDeflate def(given, level, kDeflate, false, coders);
        def.SetAcceptSizeChange(true);
        QvInflate inf(kDeflate);
        auto back = QvRunMemoryPipe({&def, &inf}, d, {100000});
        EXPECT_TRUE(back == d) << given << " coders " << coders << " level " << level;
        EXPECT_EQ(def.BytesRead(), n) << given << " coders " << coders;
        EXPECT_EQ(static_cast<uint64_t>(inf.TotalBytesRead()), static_cast<uint64_t>(def.CompressedBytes()));
        // The same node after Reset fails on the mismatch again, still with the real count.
        def.Reset(given, level, kDeflate, false, coders);
        EXPECT_EQ(PipeFailure({&def}, d), given < n ? 7009 : 7006) << given << " coders " << coders;
        EXPECT_EQ(def.BytesRead(), n);
      }
    }
  }
}

TEST(DeflateNodes, ResetAnswersFlagsAndCoderCounts) {
  QvDeflate def(0, 6, kDeflate, false, 1);
  EXPECT_EQ(def.Reset(10, 9, kDeflate, false, 1), 2);
  EXPECT_EQ(def.Reset(10, 1, kDeflate, false, 1), 6);
  EXPECT_EQ(def.Reset(10, 3, kDeflate, false, 1), 4);
  EXPECT_EQ(def.Reset(10, 0, kDeflate, false, 1), 0);
  def.Reset(10, 6, kDeflate64, false, 64);
  EXPECT_EQ(def.Coders(), 32);
  EXPECT_EQ(def.Method(), 9);
  def.Reset(10, 6, kDeflate, false, 0);
  EXPECT_EQ(def.Coders(), 1);
  EXPECT_EQ(def.InternalFileAttribute(), 0xFFFF);
}

// A bad size, level or type is each reported through the assertion hook; the node still resets and runs.
TEST(DeflateNodes, ResetReportsBadArguments) {
  QvDeflate def(0, 6, kDeflate, false, 1);
  struct Case {
    long long size;
    int level;
    int type;
    unsigned long reports;
  } cases[] = {{10, 6, 0, 0}, {-1, 6, 0, 1}, {10, 10, 0, 1}, {10, 6, 2, 1}, {-5, 12, 7, 3}};
  for (const Case& c : cases) {
    const unsigned long before = QvLib::QvHookReportCount();
    def.Reset(c.size, c.level, static_cast<DeflateType>(c.type), false, 1);
    EXPECT_EQ(QvLib::QvHookReportCount() - before, c.reports) << c.size << " " << c.level << " " << c.type;
  }
  def.Reset(-1, 6, static_cast<DeflateType>(2), false, 1);
  EXPECT_EQ(def.Method(), 8);  // an unknown type compresses as Deflate
}

// The node cuts its input by the registry's chunk bounds: 0 selects the coder's own, a maximum below
// the minimum is the minimum, and the fastest levels cut at most 1 MiB whatever the maximum.
TEST(DeflateNodes, ChunkBoundsComeFromTheRegistry) {
  QvPipeRegistry& r = QvPipeRegistry::Instance();
  const int32_t savedMin = r.m_i32DeflateMinChunk, savedMax = r.m_i32DeflateMaxChunk;
  constexpr long long kMiB = 1 << 20;
  struct Case {
    int32_t min, max;
    long long size;
    int level, coders;
    uint32_t chunk;
  } cases[] = {
      {savedMin, savedMax, 256 * kMiB, 6, 4, static_cast<uint32_t>(savedMax)},  // 64 MiB a coder, cut at the maximum
      {savedMin, savedMax, 40 * kMiB, 6, 4, 10 << 20},                          // below it: size / coders
      {savedMin, savedMax, 1 * kMiB, 6, 16, static_cast<uint32_t>(savedMin)},   // raised to the minimum
      {savedMin, savedMax, 256 * kMiB, 1, 4, 1 << 20},                          // fast level
      {128 << 10, 256 << 10, 8 * kMiB, 6, 4, 256 << 10},
      {128 << 10, 0, 256 * kMiB, 6, 4, 0xC00000},
      {1 << 20, 512 << 10, 16 * kMiB, 6, 32, 1 << 20},
      {0, 0, 1 * kMiB, 6, 8, 0x60000},
  };
  for (const Case& c : cases) {
    r.m_i32DeflateMinChunk = c.min;
    r.m_i32DeflateMaxChunk = c.max;
    QvDeflate def(c.size, c.level, kDeflate, false, c.coders);
    EXPECT_EQ(def.ChunkSize(), c.chunk) << c.min << " " << c.max << " " << c.size << " " << c.level;
  }

  // A small maximum still makes one valid stream of many chunks.
  r.m_i32DeflateMinChunk = 64 << 10;
  r.m_i32DeflateMaxChunk = 64 << 10;
  const std::vector<uint8_t> in = MixedData(1 << 20, 5);
  QvDeflate def(static_cast<long long>(in.size()), 6, kDeflate, false, 4);
  EXPECT_EQ(def.ChunkSize(), 64u << 10);
  QvInflate inf(kDeflate);
  EXPECT_EQ(QvRunMemoryPipe({&def, &inf}, in), in);
  r.m_i32DeflateMinChunk = savedMin;
  r.m_i32DeflateMaxChunk = savedMax;
}
