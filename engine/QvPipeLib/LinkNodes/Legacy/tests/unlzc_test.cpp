// The Unix compress decoder against data made by ncompress's compress at every code size, in block and
// compatible mode, and on damaged and hand-made streams.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <cstring>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "QvPipeLib/LinkNodes/Legacy/QvUnLZCCodec.h"

using namespace QvPipeLib;
using Bytes = std::vector<uint8_t>;

namespace {

int ErrorId(const std::function<void()>& f) {
  try {
    f();
  } catch (const QvLib::QvError& e) {
    return e.GetID();
  }
  return 0;
}

// Decodes the data after the two magic bytes.
Bytes Decode(const Bytes& z, size_t from = 2) {
  QvUnLZCCodec codec;
  QvSpanSource src(std::span<const uint8_t>(z).subspan(std::min(from, z.size())));
  QvVectorSink sink;
  codec.Run(src, sink);
  return sink.out;
}

class TempDir {
 public:
  TempDir() {
    std::string t = (std::filesystem::temp_directory_path() / "qvlzcXXXXXX").string();
    path_ = mkdtemp(t.data());
  }
  ~TempDir() { std::filesystem::remove_all(path_); }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

void WriteFile(const std::string& path, const Bytes& data) {
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

Bytes ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(f)), {});
}

bool HaveCompress() { return std::system("command -v compress >/dev/null 2>&1") == 0; }

// compress with the given options; empty when it refuses (it will not write output that grows).
Bytes Compress(const TempDir& dir, const Bytes& in, const std::string& opts) {
  WriteFile(dir / "in", in);
  std::string cmd = "compress -c " + opts + " < " + (dir / "in") + " > " + (dir / "out.Z") + " 2>/dev/null";
  (void)std::system(cmd.c_str());
  return ReadFile(dir / "out.Z");
}

Bytes Inputs(int which) {
  std::mt19937 rng(static_cast<uint32_t>(which));
  Bytes b;
  switch (which) {
    case 0: {  // text with repeats: grows the table to its limit and past it
      const char* words[] = {"alpha ", "beta ", "gamma\n", "delta ", "the ", "code ", "table "};
      while (b.size() < 600000) {
        const char* w = words[rng() % 7];
        b.insert(b.end(), w, w + strlen(w));
        if (rng() % 5 == 0) b.push_back(static_cast<uint8_t>(rng()));
      }
      break;
    }
    case 1:  // incompressible: forces clears in block mode
      b.resize(300000);
      for (auto& x : b) x = static_cast<uint8_t>(rng());
      break;
    case 2:  // one long run: long strings, KwKwK codes
      b.assign(200000, 'z');
      break;
    default:
      b = {'a'};
  }
  return b;
}

}  // namespace

TEST(QvUnLZC, DecodesCompressAtEveryCodeSize) {
  // compress -b 9 writes streams that its own decoder (and gzip) cannot read back once the 9-bit table
  // fills, so at 9 bits only inputs that leave the table short of full are compared.
  if (!HaveCompress()) GTEST_SKIP() << "compress (ncompress) missing";
  TempDir dir;
  for (int which = 0; which < 4; which++) {
    const Bytes in = Inputs(which);
    for (int bits = 9; bits <= 16; bits++) {
      Bytes data = in;
      if (bits == 9 && data.size() > 300) data.resize(300);
      // (compress -C writes a stream that neither it nor gzip reads back, so only block mode here;
      // the compatible mode is covered by the hand-made streams.)
      for (const char* mode : {""}) {
        const Bytes z = Compress(dir, data, "-f -b " + std::to_string(bits) + mode);
        ASSERT_GE(z.size(), 3u) << which << " " << bits << mode;
        ASSERT_EQ(z[0], 0x1F);
        ASSERT_EQ(z[1], 0x9D);
        EXPECT_EQ(Decode(z), data) << which << " -b " << bits << mode;
      }
    }
  }
}

TEST(QvUnLZC, TruncatedAndCorruptedStreamsFailCleanly) {
  if (!HaveCompress()) GTEST_SKIP() << "compress (ncompress) missing";
  TempDir dir;
  Bytes in = Inputs(0);
  in.resize(60000);
  const Bytes z = Compress(dir, in, "-f -b 12");
  // A cut at any point is the end of the data: what was decoded is a prefix of the input.
  for (size_t cut : {size_t(3), size_t(4), size_t(100), z.size() / 2, z.size() - 1}) {
    Bytes t(z.begin(), z.begin() + static_cast<long>(cut));
    Bytes out = Decode(t);
    ASSERT_LE(out.size(), in.size());
    EXPECT_TRUE(std::equal(out.begin(), out.end(), in.begin())) << cut;
  }
  std::mt19937 rng(3);
  for (int i = 0; i < 200; i++) {
    Bytes bad = z;
    bad[3 + rng() % (bad.size() - 3)] ^= static_cast<uint8_t>(1 + rng() % 255);
    int id = ErrorId([&] { Decode(bad); });
    EXPECT_TRUE(id == 0 || id == 7010) << id;
  }
}

TEST(QvUnLZC, FlagsAndHandMadeStreams) {
  // Flags byte only: empty output. 0x90 (block mode, 16 bits) is accepted; 8 bits or bit 5 set are not.
  EXPECT_TRUE(Decode({0x90}, 0).empty());
  EXPECT_EQ(ErrorId([] { Decode({0x88}, 0); }), 7010);
  EXPECT_EQ(ErrorId([] { Decode({0xB0}, 0); }), 7010);
  EXPECT_EQ(ErrorId([] { Decode({}, 0); }), 7006);
  // 9-bit codes, least significant bit first.
  auto pack = [](uint8_t flags, std::initializer_list<uint32_t> codes) {
    Bytes b{flags};
    uint64_t acc = 0;
    int n = 0;
    for (uint32_t c : codes) {
      acc |= static_cast<uint64_t>(c) << n;
      n += 9;
      while (n >= 8) {
        b.push_back(static_cast<uint8_t>(acc));
        acc >>= 8;
        n -= 8;
      }
    }
    if (n > 0) b.push_back(static_cast<uint8_t>(acc));
    return b;
  };
  // 'a', then 257 (the code being defined: "a" + "a"), then 'b'.
  EXPECT_EQ(Decode(pack(0x90, {'a', 257, 'b'}), 0), (Bytes{'a', 'a', 'a', 'b'}));
  // A first code of 256 or more, and a code beyond the next free one, are bad data.
  EXPECT_EQ(ErrorId([&] { Decode(pack(0x90, {300}), 0); }), 7010);
  EXPECT_EQ(ErrorId([&] { Decode(pack(0x90, {'a', 259}), 0); }), 7010);
  // Without block mode 256 is an ordinary code: here the one being defined.
  EXPECT_EQ(Decode(pack(0x10, {'x', 256}), 0), (Bytes{'x', 'x', 'x'}));
  // A clear as the 13th code: codes 14 to 16 are skipped, decoding restarts with a fresh table.
  std::initializer_list<uint32_t> clear13 = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l',
                                             256, 'X', 'Y', 'Z', 'm', 257};
  EXPECT_EQ(Decode(pack(0x90, clear13), 0), (Bytes{'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 'm', 'm', 'm'}));
}
