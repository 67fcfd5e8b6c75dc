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

namespace {

// Literal alphabets with gaps: runs of zero code lengths of every kind (1, 2, 3 to 18, exactly 19, 20
// and more) in the block's length table.
TEST(LhaCoders, CodeLengthRuns) {
  qvtest::TempDir dir;
  for (int gap : {1, 2, 3, 18, 19, 20, 200}) {
    SCOPED_TRACE("gap " + std::to_string(gap));
    std::mt19937 rng(static_cast<unsigned>(gap));
    std::string data(20000, '\0');
    const char a = 'a', b = static_cast<char>('a' + gap + 1 > 255 ? 255 : 'a' + gap + 1);
    for (auto& c : data) c = (rng() & 1) ? a : b;
    Coded c = Encode(data, 5, dir.path());
    ASSERT_LT(c.packed.size(), data.size());
    uint32_t crc = 0;
    EXPECT_TRUE(Decode(c.packed, data.size(), 5, dir.path(), &crc) == data);
    EXPECT_EQ(crc, c.crc);
  }
}

// Damaged block heads end with the table errors: a length above 16 (7), lengths that are no complete
// code (8); damaged data after a sound head only yields wrong bytes.
TEST(LhaCoders, BadTablesAreRefused) {
  qvtest::TempDir dir;
  auto decode = [&](const std::string& packed) -> int {
    try {
      uint32_t crc;
      Decode(packed, 1000, 5, dir.path(), &crc);
      return 0;
    } catch (int e) {
      return e;
    }
  };
  // Block of 100 symbols; code-length code: 3 lengths, the first 7 followed by ten one-bits (17).
  // Bits: 16 count, 5 n=3, then 3 bits 111 + 1111111111 + 0 ...
  auto bits = [](const std::string& s) {
    std::string out;
    unsigned acc = 0;
    int n = 0;
    for (char c : s) {
      acc = (acc << 1) | (c == '1');
      if (++n == 8) {
        out.push_back(static_cast<char>(acc));
        acc = 0;
        n = 0;
      }
    }
    if (n != 0) out.push_back(static_cast<char>(acc << (8 - n)));
    return out + std::string(16, '\0');
  };
  const std::string count = "0000000001100100";
  EXPECT_EQ(decode(bits(count + "00011" + "111" + "1111111111" + "0" + "001" + "001" + "00")), 7);
  // Three lengths of 1: over-full.
  EXPECT_EQ(decode(bits(count + "00011" + "001" + "001" + "001" + "00")), 8);
  // One length of 2 only: incomplete.
  EXPECT_EQ(decode(bits(count + "00001" + "010")), 8);
  // Random bytes never step outside the tables.
  std::mt19937 rng(3);
  for (int i = 0; i < 200; ++i) {
    std::string junk(64 + rng() % 512, '\0');
    for (auto& c : junk) c = static_cast<char>(rng());
    int r = decode(junk);
    EXPECT_TRUE(r == 0 || r == 7 || r == 8 || r == 9) << r;
  }
}

}  // namespace
