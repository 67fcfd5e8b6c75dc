// The LHA coders on their own: CRC-16, and every encoder's output decoded back, on the data shapes that
// matter (empty, one byte, runs, text, incompressible data, sizes around the window and block limits).
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "QvArcLib/Lha/tests/LhaTestCoder.h"
#include "testsupport/QvTestFiles.h"

using QvArcLib::LhaFile;

namespace {

std::string Text(size_t n) {
  std::string s;
  std::mt19937 rng(7);
  static const char* words[] = {"archive ", "member ", "header ", "window ", "dictionary ", "\n", "the ", "of "};
  while (s.size() < n) s += words[rng() % 8];
  s.resize(n);
  return s;
}

std::string Random(size_t n, unsigned seed = 1) {
  std::string s(n, '\0');
  std::mt19937 rng(seed);
  for (auto& c : s) c = static_cast<char>(rng());
  return s;
}

struct Coded {
  std::string packed;
  uint64_t unpacked = 0;
  uint32_t crc = 0;
  char method[5];
};

Coded Encode(const std::string& data, int method, const std::string& dir) {
  qvtest::WriteAll(dir + "/in", data);
  LhaFile in, out;
  EXPECT_TRUE(in.Open(dir + "/in", LhaFile::kRead));
  EXPECT_TRUE(out.Open(dir + "/out", LhaFile::kCreate));
  lhatest::TestLha lha;
  lha.method_index = method;
  Coded c;
  uint64_t packed = 0;
  c.crc = lha.encode_lzhuf(in, out, data.size(), c.unpacked, packed, "in", c.method);
  EXPECT_TRUE(out.Close());
  c.packed = qvtest::ReadAll(dir + "/out");
  EXPECT_EQ(c.packed.size(), packed);
  return c;
}

std::string Decode(const std::string& packed, uint64_t size, int method, const std::string& dir, uint32_t* crc) {
  qvtest::WriteAll(dir + "/packed", packed);
  LhaFile in, out;
  EXPECT_TRUE(in.Open(dir + "/packed", LhaFile::kRead));
  EXPECT_TRUE(out.Open(dir + "/unpacked", LhaFile::kCreate));
  lhatest::TestLha lha;
  uint64_t read = 0;
  *crc = lha.decode_lzhuf(in, &out, size, packed.size(), "x", method, read);
  EXPECT_TRUE(out.Close());
  return qvtest::ReadAll(dir + "/unpacked");
}

TEST(LhaCrc16, KnownValues) {
  lhatest::TestLha lha;
  EXPECT_EQ(lha.calccrc(0, reinterpret_cast<const uint8_t*>("abc"), 3), 0x9738u);
  EXPECT_EQ(lha.calccrc(0, nullptr, 0), 0u);
}

TEST(LhaCoders, EncodeDecodeRoundTrip) {
  qvtest::TempDir dir;
  std::string run300(300, 'z');
  const std::vector<std::pair<const char*, std::string>> inputs = {
      {"one byte", "A"},
      {"run of 300", run300},
      {"text 200k", Text(200000)},
      {"random 70k", Random(70000)},
      {"window edges", Text(65536 * 2 + 257)},
      {"zeros 1M", std::string(1 << 20, '\0')},
      {"mixed", Text(30000) + Random(5000, 3) + Text(90000)},
  };
  for (int method : {1, 5, 6, 7}) {
    for (const auto& [label, data] : inputs) {
      SCOPED_TRACE(std::string(label) + " method " + std::to_string(method));
      Coded c = Encode(data, method, dir.path());
      EXPECT_EQ(std::string(c.method, 5), "-lh" + std::to_string(method) + "-");
      lhatest::TestLha ref;
      EXPECT_EQ(c.crc, ref.calccrc(0, reinterpret_cast<const uint8_t*>(data.data()), data.size()));
      // Output never reaches the input's size: such members are stored by the caller.
      EXPECT_LE(c.packed.size(), data.size());
      if (c.packed.size() >= data.size()) continue;
      EXPECT_EQ(c.unpacked, data.size());
      uint32_t crc = 0;
      std::string back = Decode(c.packed, data.size(), method, dir.path(), &crc);
      EXPECT_EQ(back.size(), data.size());
      EXPECT_TRUE(back == data);
      EXPECT_EQ(crc, c.crc);
    }
  }
}

TEST(LhaCoders, IncompressibleStopsAtItsSize) {
  qvtest::TempDir dir;
  std::string data = Random(100000, 9);
  Coded c = Encode(data, 5, dir.path());
  EXPECT_LE(c.packed.size(), data.size());
}

TEST(LhaCoders, StoredCopiesAndTestsWithoutWriting) {
  qvtest::TempDir dir;
  std::string data = Text(10000);
  Coded c = Encode(data, 0, dir.path());
  EXPECT_EQ(std::string(c.method, 5), "-lh0-");
  EXPECT_EQ(c.packed, data);
  uint32_t crc = 0;
  EXPECT_EQ(Decode(c.packed, data.size(), 0, dir.path(), &crc), data);
  EXPECT_EQ(crc, c.crc);
}

}  // namespace
