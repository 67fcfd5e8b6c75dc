// The legacy decoder nodes in a pipe: input cut into small pieces across buffer boundaries, bad data
// and truncation reaching Execute with their ids, reuse through Reset, and the input byte count.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "QvPipeLib/LinkNodes/Legacy/QvExplode.h"
#include "QvPipeLib/LinkNodes/Legacy/QvUnLZC.h"
#include "QvPipeLib/LinkNodes/Legacy/QvUnreduce.h"
#include "QvPipeLib/LinkNodes/Legacy/QvUnshrink.h"
#include "QvPipeLib/TargetNodes/QvMemoryPipe.h"
#include "LegacyTestSupport.h"
#include "testsupport/QvTestErrors.h"
#include "testsupport/QvTestFiles.h"

using namespace QvPipeLib;
using Bytes = std::vector<uint8_t>;
using qvtest::ErrorId;
using legacytest::BitWriter;

namespace {

// Imploded data of type 0 (4 KiB, two trees of 64 codes of 6 bits, raw literals): the text, each byte
// a literal except a repeat of the whole text so far as matches of `chunk` bytes at distance n.
Bytes ImplodeRepeat(const Bytes& text, unsigned chunk) {
  BitWriter w;
  for (int t = 0; t < 2; t++) {
    w.Put(3, 8);  // 4 entries of 16 lengths of 6 bits
    for (int e = 0; e < 4; e++) w.Put(5 | (15 << 4), 8);
  }
  // Code c of 6 bits has the Shannon-Fano value 63 - c: written most significant bit first.
  auto code = [&](unsigned c) {
    const unsigned v = 63 - c;
    for (int b = 5; b >= 0; b--) w.Put((v >> b) & 1, 1);
  };
  for (uint8_t b : text) {
    w.Put(1, 1);
    w.Put(b, 8);
  }
  for (size_t done = 0; done < text.size(); done += chunk) {
    const unsigned d = static_cast<unsigned>(text.size()) - 1;
    w.Put(0, 1);
    w.Put(d & 63, 6);
    code(d >> 6);
    code(chunk - 2);
  }
  return w.Done();
}

Bytes Text(size_t n) {
  Bytes b;
  for (size_t i = 0; b.size() < n; i++) b.push_back(static_cast<uint8_t>("pipes and nodes\n"[i % 16] + i / 97 % 3));
  return b;
}

}  // namespace

TEST(QvLegacyNodes, UnLZCDecodesCompressThroughAPipe) {
  if (!qvtest::Have("compress")) GTEST_SKIP() << "compress missing";
  qvtest::TempDir dir;
  const Bytes text = Text(400000);
  qvtest::WriteAll(dir / "in", text);
  ASSERT_EQ(std::system(("compress -c -f < " + (dir / "in") + " > " + (dir / "in.Z")).c_str()), 0);
  Bytes z = qvtest::ReadAll<Bytes>(dir / "in.Z");
  z.erase(z.begin(), z.begin() + 2);  // the .Z reader checks the magic bytes

  QvUnLZC node;
  EXPECT_EQ(QvRunMemoryPipe({&node}, z, {1, 2, 3, 1000, 7}), text);
  node.Reset();
  EXPECT_EQ(QvRunMemoryPipe({&node}, z), text);  // reused
  node.Reset();
  Bytes bad = {0xB0};
  EXPECT_EQ(ErrorId([&] { QvRunMemoryPipe({&node}, bad); }), 7010);
}

TEST(QvLegacyNodes, UnshrinkAndUnreduceThroughAPipe) {
  BitWriter s;
  for (uint32_t c : {97u, 98u, 257u, 99u, 259u}) s.Put(c, 9);
  const Bytes shrunk = s.Done();
  QvUnshrink unshrink;
  EXPECT_EQ(QvRunMemoryPipe({&unshrink}, shrunk, {1}), (Bytes{'a', 'b', 'a', 'b', 'c', 'a', 'b', 'c'}));
  unshrink.Reset();
  BitWriter e;
  e.Put('a', 9);
  e.Put(256, 9);
  e.Put(7, 9);
  EXPECT_EQ(ErrorId([&] { QvRunMemoryPipe({&unshrink}, e.Done()); }), 7010);

  BitWriter r;
  for (int x = 0; x < 256; x++) r.Put(0, 6);
  for (uint32_t b : {120u, 121u, 122u, 144u, 0x01u, 0x02u}) r.Put(b, 8);  // copy 4 from 3 back
  const Bytes reduced = r.Done();
  QvUnreduce unreduce(1, 7);
  EXPECT_EQ(QvRunMemoryPipe({&unreduce}, reduced, {3, 1}), (Bytes{'x', 'y', 'z', 'x', 'y', 'z', 'x'}));
  unreduce.Reset(1, 100);
  EXPECT_EQ(ErrorId([&] { QvRunMemoryPipe({&unreduce}, reduced); }), 7006);
}

TEST(QvLegacyNodes, ExplodeThroughAPipe) {
  const Bytes text = Text(3000);
  const Bytes packed = ImplodeRepeat(text, 60);
  QvExplode node(kImplode4K2Trees, 2 * text.size());
  Bytes expect = text;
  expect.insert(expect.end(), text.begin(), text.end());
  EXPECT_EQ(QvRunMemoryPipe({&node}, packed, {5, 1, 64}), expect);
  // A smaller size ends inside a match.
  node.Reset(kImplode4K2Trees, text.size() + 10);
  EXPECT_EQ(QvRunMemoryPipe({&node}, packed), Bytes(expect.begin(), expect.begin() + static_cast<long>(text.size()) + 10));
  node.Reset(kImplode4K2Trees, 3 * text.size());
  EXPECT_EQ(ErrorId([&] { QvRunMemoryPipe({&node}, packed); }), 7006);
  node.Reset(kImplode4K3Trees, text.size());
  EXPECT_EQ(ErrorId([&] { QvRunMemoryPipe({&node}, packed); }), 7010);
}
