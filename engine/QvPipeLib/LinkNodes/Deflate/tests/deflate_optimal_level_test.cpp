// Deflate encoder at the optimal-parse levels (5 to 9): one encoder reused over many inputs gives what
// fresh encoders give, long repeats and matches that end at the end of the input, every distance class up
// to the farthest each type allows, all small inputs, and the size against zlib on text-like data.
#include <gtest/gtest.h>

#include "DeflateTestSupport.h"
#include "QvPipeLib/LinkNodes/Deflate/QvDeflateEncoder.h"
#include "QvPipeLib/LinkNodes/Deflate/QvInflateCore.h"

using namespace QvPipeLib;
using namespace QvDeflateTest;

namespace {

std::vector<uint8_t> Compress(const std::vector<uint8_t>& in, int level, DeflateType t) {
  QvDeflateEncoder enc;
  enc.Configure(level, t);
  return EncodeWith(enc, in);
}

// Text-like bytes of n: words from a small vocabulary, so short and long matches both occur.
std::vector<uint8_t> Words(size_t n, uint32_t seed) {
  static const char* const kWords[] = {"the ",    "include ", "struct ", "return ", "int ",   "void ",
                                       "const ",  "static ",  "if (",    ") {\n",   "};\n",   "#define ",
                                       "value",   "size_t ",  "/* ",     " */\n",   "char* ", "0x"};
  std::mt19937 rng(seed);
  std::vector<uint8_t> v;
  while (v.size() < n) {
    const char* w = kWords[rng() % (sizeof kWords / sizeof kWords[0])];
    v.insert(v.end(), w, w + strlen(w));
    if (rng() % 7 == 0) v.push_back(static_cast<uint8_t>('a' + rng() % 26));
  }
  v.resize(n);
  return v;
}

// d bytes of random data, then len bytes that repeat it from distance d (periodically when d < len).
std::vector<uint8_t> RepeatAt(uint32_t d, uint32_t len, uint32_t seed) {
  std::vector<uint8_t> v = RandomData(d, seed);
  for (uint32_t i = 0; i < len; ++i) v.push_back(v[v.size() - d]);
  return v;
}

// Checks every (name, input, stream) with python3 zlib in one run.
void CheckWithZlib(const std::vector<std::pair<std::vector<uint8_t>, std::vector<uint8_t>>>& cases) {
  TempDir dir;
  std::string script = "import zlib, sys\nbad = 0\n";
  for (size_t i = 0; i < cases.size(); ++i) {
    WriteFile(dir / ("i" + std::to_string(i)), cases[i].first);
    WriteFile(dir / ("c" + std::to_string(i)), cases[i].second);
  }
  script += "for i in range(" + std::to_string(cases.size()) + "):\n";
  script += "    d = zlib.decompressobj(-15)\n";
  script += "    out = d.decompress(open('c%d' % i, 'rb').read())\n";
  script += "    if out != open('i%d' % i, 'rb').read() or not d.eof or d.unused_data:\n";
  script += "        print('mismatch', i); bad += 1\n";
  script += "sys.exit(1 if bad else 0)\n";
  EXPECT_EQ(Python(dir, script), 0);
}

void ExpectRoundTrip(const std::vector<uint8_t>& c, const std::vector<uint8_t>& in, DeflateType t,
                     const std::string& what) {
  uint64_t used = 0;
  auto back = QvInflateBuffer(c.data(), c.size(), t, &used);
  EXPECT_TRUE(back == in) << what;
  EXPECT_EQ(used, c.size()) << what;
}

}  // namespace

TEST(DeflateOptimalLevels, OneEncoderOverManyInputsGivesWhatFreshEncodersGive) {
  // A long repetitive input fills the finder's tree; the small ones after it must not see any of it, nor
  // the first-block prices of an earlier input.
  std::vector<std::vector<uint8_t>> inputs;
  inputs.push_back(MixedData(700000, 5));
  inputs.push_back(std::vector<uint8_t>(5000, 'q'));
  for (size_t n : {0, 1, 2, 3, 4, 17, 258, 259, 300, 4096}) inputs.push_back(Words(n, static_cast<uint32_t>(n)));
  inputs.push_back(RepeatAt(30000, 2000, 3));
  inputs.push_back(MixedData(700000, 5));
  inputs.push_back(Words(100000, 9));
  for (int level : {5, 6, 9}) {
    for (DeflateType t : {kDeflate, kDeflate64}) {
      QvDeflateEncoder reused;
      reused.Configure(level, t);
      for (size_t i = 0; i < inputs.size(); ++i) {
        auto c = EncodeWith(reused, inputs[i]);
        EXPECT_TRUE(c == Compress(inputs[i], level, t)) << "input " << i << " level " << level << " type " << t;
        ExpectRoundTrip(c, inputs[i], t, "input " + std::to_string(i));
      }
    }
  }
}

TEST(DeflateOptimalLevels, OneEncoderAcrossLevelsAndTypesGivesWhatFreshEncodersGive) {
  // The add path keeps its encoder from member to member, whatever level and type each one asks for.
  const auto text = Words(150000, 12);
  const auto mixed = MixedData(90000, 13);
  QvDeflateEncoder reused;
  int k = 0;
  for (int level : {9, 6, 1, 7, 5, 3, 9, 0, 6, 8, 6}) {
    for (DeflateType t : {kDeflate64, kDeflate}) {
      const auto& in = (k++ % 3) ? text : mixed;
      reused.Configure(level, t);
      auto c = EncodeWith(reused, in);
      EXPECT_TRUE(c == Compress(in, level, t)) << "level " << level << " type " << t;
      ExpectRoundTrip(c, in, t, "level " + std::to_string(level));
    }
  }
}

TEST(DeflateOptimalLevels, EveryDistanceClassIsReachedAndDecodes) {
  // A random stretch repeated once from distance d: the repeat (300 bytes, longer than the parse looks
  // ahead, so it is taken at once and its positions skipped) must be found at that distance and decode.
  std::vector<std::pair<std::vector<uint8_t>, std::vector<uint8_t>>> zl;
  for (DeflateType t : {kDeflate, kDeflate64}) {
    std::vector<uint32_t> ds = {1, 2, 3, 4, 5, 7, 8, 9, 24, 255, 256, 257, 1024, 1025, 4096, 16385, 32767, 32768};
    if (t == kDeflate64) ds.insert(ds.end(), {32769, 49153, 65535, 65536});
    for (uint32_t d : ds) {
      auto in = RepeatAt(d, 300, d);
      for (int level : {6, 9}) {
        auto c = Compress(in, level, t);
        const std::string what = "distance " + std::to_string(d) + " level " + std::to_string(level) + " type " +
                                 std::to_string(t);
        ExpectRoundTrip(c, in, t, what);
        // Random bytes do not compress: only the repeat can make the stream shorter than the input.
        if (d >= 1024) {
          EXPECT_LT(c.size(), d + 120u) << what;
        }
        if (t == kDeflate && level == 6) zl.push_back({in, c});
      }
    }
  }
  // Beyond the reach of Deflate the repeat is coded some other way, still correctly.
  auto far = RepeatAt(40000, 300, 11);
  auto c = Compress(far, 6, kDeflate);
  ExpectRoundTrip(c, far, kDeflate, "distance 40000");
  zl.push_back({far, c});
  CheckWithZlib(zl);
}

TEST(DeflateOptimalLevels, LongRepeatsAndMatchesThatEndTheInput) {
  std::vector<std::pair<std::vector<uint8_t>, std::vector<uint8_t>>> zl;
  std::vector<std::vector<uint8_t>> inputs;
  // Runs around the longest match of each type and far beyond it.
  for (size_t n : {3, 4, 256, 257, 258, 259, 260, 261, 515, 516, 1000, 70000})
    inputs.push_back(std::vector<uint8_t>(n, 'z'));
  // A text block repeated with small changes, so long matches are cut short at varying places; the last
  // copy is whole, so the final match ends exactly at the end of the input.
  auto block = Words(9000, 4);
  std::vector<uint8_t> rep;
  for (int k = 0; k < 6; ++k) {
    auto b = block;
    if (k < 5) b[(k * 1237) % b.size()] ^= 0x20;
    rep.insert(rep.end(), b.begin(), b.end());
  }
  inputs.push_back(rep);
  // Repeats of every length from 3 to 300 right at the end.
  for (uint32_t len = 3; len <= 300; len += 37) {
    auto v = Words(2000, len);
    v.insert(v.end(), v.begin() + 100, v.begin() + 100 + len);
    inputs.push_back(v);
  }
  // Text, then a random stretch that stays literal or stored, then the text again.
  auto mix = Words(20000, 6);
  auto rnd = RandomData(20000, 6);
  auto tail = mix;
  mix.insert(mix.end(), rnd.begin(), rnd.end());
  mix.insert(mix.end(), tail.begin(), tail.end());
  inputs.push_back(mix);
  for (const auto& in : inputs) {
    for (int level : {5, 6, 7, 9}) {
      for (DeflateType t : {kDeflate, kDeflate64}) {
        auto c = Compress(in, level, t);
        ExpectRoundTrip(c, in, t, "size " + std::to_string(in.size()) + " level " + std::to_string(level));
        if (t == kDeflate && (level == 6 || level == 9)) zl.push_back({in, c});
      }
    }
  }
  CheckWithZlib(zl);
}

TEST(DeflateOptimalLevels, EverySmallInputSizeDecodes) {
  // 0 to 300 bytes: the first block's prices come from the input itself, whatever little there is.
  std::vector<std::pair<std::vector<uint8_t>, std::vector<uint8_t>>> zl;
  auto text = Words(300, 21);
  auto rnd = RandomData(300, 21);
  for (size_t n = 0; n <= 300; ++n) {
    for (const auto* src : {&text, &rnd}) {
      std::vector<uint8_t> in(src->begin(), src->begin() + static_cast<long>(n));
      for (DeflateType t : {kDeflate, kDeflate64}) {
        auto c = Compress(in, 6, t);
        ExpectRoundTrip(c, in, t, "size " + std::to_string(n));
        // Never worse than one stored block.
        EXPECT_LE(c.size(), n + 5) << n;
        if (t == kDeflate) zl.push_back({in, c});
      }
    }
  }
  CheckWithZlib(zl);
}

TEST(DeflateOptimalLevels, Level6IsNoLargerThanZlibLevel9OnText) {
  TempDir dir;
  for (uint32_t seed : {31, 32}) {
    auto in = Words(seed == 31 ? 400000 : 40000, seed);
    WriteFile(dir / "in", in);
    const std::string script =
        "import zlib\n"
        "c = zlib.compressobj(9, zlib.DEFLATED, -15)\n"
        "open('size', 'w').write(str(len(c.compress(open('in', 'rb').read()) + c.flush())))\n";
    ASSERT_EQ(Python(dir, script), 0);
    auto s = ReadFile(dir / "size");
    const size_t zlib9 = std::stoul(std::string(s.begin(), s.end()));
    EXPECT_LE(Compress(in, 6, kDeflate).size(), zlib9) << "seed " << seed;
  }
}
