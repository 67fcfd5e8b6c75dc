// The coder threads of both nodes under ThreadSanitizer: a file with several scans and slices packs and
// unpacks, and a failure injected in one encoder coder thread or in one of the threads that work out
// its decisions ahead of it, a stream cut inside a decoding
// thread's slice, or damaged scan data that the parser fails to encode while the decoding thread is
// still at work, ends the run with its code after every thread is joined.
#include <gtest/gtest.h>

#include <mutex>

#include "QvJzipTestKit.h"
#include "QvLib/QvError.h"
#include "QvPipeLib/LinkNodes/Jzip/QvJZPE.h"

using namespace QvCodecTest;
using namespace QvJzipTest;

namespace {

Bytes Sliced() { return Cjpeg(1100, 1000, false, "-sample 1x1 -quality 60"); }

TEST(JzipThreaded, SlicesOfEveryComponentRoundTrip) {
  Bytes jpeg = Sliced();
  if (jpeg.empty()) GTEST_SKIP() << "cjpeg missing";
  EXPECT_EQ(Unpack(Pack(jpeg)), jpeg);
}

int g_failAt = -1;
int g_calls = 0;

TEST(JzipThreaded, FailureInOneCoderThread) {
  Bytes jpeg = Sliced();
  if (jpeg.empty()) GTEST_SKIP() << "cjpeg missing";
  for (int at : {1, 4}) {  // the second component of the first slice, the second of the second slice
    g_failAt = at;
    g_calls = 0;
    QvPipeLib::QvJZPE::s_pCoderHook = [](int component) {
      static std::mutex m;
      std::lock_guard<std::mutex> lock(m);
      if (g_calls++ == g_failAt && component >= 0) throw QvLib::QvSevereError(7030);
    };
    EXPECT_EQ(PackError(jpeg), 7030);
    QvPipeLib::QvJZPE::s_pCoderHook = nullptr;
  }
  EXPECT_EQ(Unpack(Pack(jpeg)), jpeg);
}

TEST(JzipThreaded, FailureInOneRunAheadOfACoderThread) {
  Bytes jpeg = Sliced();
  if (jpeg.empty()) GTEST_SKIP() << "cjpeg missing";
  // Each slice holds several runs of rows per component: fail the second run of the second component
  // in the first slice, and the first run of the third component in the second (row 63 onwards).
  for (int at : {0, 1}) {
    g_failAt = at;
    g_calls = 0;
    QvPipeLib::QvJZPE::s_pRunHook = [](int component, int firstRow) {
      static std::mutex m;
      std::lock_guard<std::mutex> lock(m);
      bool fail = g_failAt == 0 ? component == 1 && firstRow > 0 && firstRow < 63 : component == 2 && firstRow == 63;
      if (fail && g_calls++ == 0) throw QvLib::QvSevereError(7030);
    };
    EXPECT_EQ(PackError(jpeg), 7030);
    QvPipeLib::QvJZPE::s_pRunHook = nullptr;
  }
  EXPECT_EQ(Unpack(Pack(jpeg)), jpeg);
}

TEST(JzipThreaded, CutInsideADecodingThread) {
  Bytes jpeg = Sliced();
  if (jpeg.empty()) GTEST_SKIP() << "cjpeg missing";
  Bytes packed = Pack(jpeg);
  for (size_t cut : {packed.size() / 3, packed.size() / 2, packed.size() - 10}) {
    EXPECT_EQ(UnpackError(Bytes(packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(cut))), 7006);
  }
}

TEST(JzipThreaded, DamagedScanDataWhileTheThreadDecodes) {
  Bytes jpeg = Sliced();
  if (jpeg.empty()) GTEST_SKIP() << "cjpeg missing";
  Bytes packed = Pack(jpeg);
  // Flipped bytes early in the scan data give the parser coefficients it refuses (or a different
  // file) while slices are still being decoded.
  size_t first = packed.size() / 8, step = packed.size() / 8;
  int refused = 0;
  for (size_t at = first; at < packed.size() - 16; at += step) {
    Bytes b = packed;
    b[at] ^= 0x55;
    b[at + 1] ^= 0xAA;
    int code = UnpackError(b);
    EXPECT_TRUE(code == 0 || code == 7006 || code == 7015 || code == 7016) << at << ": " << code;
    refused += code != 0;
  }
  EXPECT_GT(refused, 0);
}

}  // namespace
