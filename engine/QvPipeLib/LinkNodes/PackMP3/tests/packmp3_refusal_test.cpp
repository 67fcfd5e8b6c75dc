// Files the engine must refuse, with the engine and pipe codes, the same from validate and encode and
// from the node in both modes: formats it does not pack (free format, MPEG-2 and 2.5, Layer II), too
// few frames, large junk behind the frames, a broken CRC, values that vary where they may not, and
// side information patched beyond what the coders accept. Then the decoder's refusals of packed
// streams that no encoder wrote.
#include <gtest/gtest.h>

#include <functional>

#include "QvMp3TestKit.h"
#include "QvPipeLib/LinkNodes/PackMP3/QvMp3ErrorCodes.h"

using namespace qvmp3test;

namespace {

// Sets n bits at bit offset `bit` of the side information of the frame at `frame`.
void PatchSide(Bytes& mp3, size_t frame, int bit, int n, unsigned value) {
  size_t side = frame + 4 + ((mp3[frame + 1] & 1) ? 0 : 2);
  for (int i = 0; i < n; i++) {
    int b = bit + i;
    uint8_t mask = static_cast<uint8_t>(0x80 >> (b % 8));
    if ((value >> (n - 1 - i)) & 1)
      mp3[side + b / 8] |= mask;
    else
      mp3[side + b / 8] &= static_cast<uint8_t>(~mask);
  }
}
unsigned SideBits(const Bytes& mp3, size_t frame, int bit, int n) {
  size_t side = frame + 4 + ((mp3[frame + 1] & 1) ? 0 : 2);
  unsigned v = 0;
  for (int i = 0; i < n; i++) v = (v << 1) | ((mp3[side + (bit + i) / 8] >> (7 - (bit + i) % 8)) & 1);
  return v;
}
// A frame past the first few whose channel 0, granule 0 uses long blocks and has data.
size_t LongBlockFrame(const Bytes& mp3) {
  std::vector<size_t> offs = FrameOffsets(mp3);
  for (size_t k = 10; k < offs.size(); k++)
    if (SideBits(mp3, offs[k], 53, 1) == 0 && SideBits(mp3, offs[k], 20, 12) > 0) return offs[k];
  return offs.at(10);
}

struct Refusal {
  const char* name;
  std::function<Bytes()> make;
  int engine;  // expected engine code (-1: 11 or 12)
  int pipe;    // expected pipe code (0: 7015 or 7016)
  bool warning = false;
};

const Refusal kRefusals[] = {
    {"freeformat", [] { return Lame("--freeformat -b 128", ToneWav(44100, 2, 2.0)); }, qvmp3::kNoFrame, 7015},
    {"mpeg2", [] { return Lame("--resample 22.05 -b 64", ToneWav(44100, 2, 2.0)); }, -1, 0},
    {"mpeg25", [] { return Lame("--resample 11.025 -b 32", ToneWav(44100, 2, 2.0)); }, -1, 0},
    {"layer2",
     [] {
       std::string out = FixtureDir() + "/layer2.mp2";
       if (!Have("twolame") || std::system(("twolame --quiet -b 192 '" + ToneWav(44100, 2, 2.0) + "' '" + out + "'").c_str()) != 0)
         return Bytes();
       return ReadFile(out);
     },
     qvmp3::kNotLayer3, 7016},
    // a first frame needs four behind it: four frames hold none
    {"fourframes", [] { Bytes b = BaseMp3(); b.resize(FrameOffsets(b).at(4)); return b; }, qvmp3::kNoFrame, 7015},
    // five frames from the middle: the first one's main data lies before the file, it is muted
    {"fewframes",
     [] {
       Bytes b = BaseMp3();
       std::vector<size_t> offs = FrameOffsets(b);
       return Bytes(b.begin() + static_cast<long>(offs.at(40)), b.begin() + static_cast<long>(offs.at(45)));
     },
     qvmp3::kTooFewFrames, 7015},
    {"junk70k",
     [] {
       Bytes b = BaseMp3();
       for (int i = 0; i < 70000; i++) b.push_back(static_cast<uint8_t>(i * 7 + 1));
       return b;
     },
     qvmp3::kTrailingData, 7016},
    {"crcflip",
     [] {
       Bytes b = Lame("-p -b 128", ToneWav(44100, 2, 2.0));
       size_t f = FrameOffsets(b).at(12);
       b[f + 6 + 3] ^= 0x10;
       return b;
     },
     qvmp3::kCrcMismatch, 7015},
    {"emphasis",
     [] {
       Bytes b = BaseMp3();
       b[FrameOffsets(b).at(20) + 3] |= 1;
       return b;
     },
     qvmp3::kEmphasisVaries, 7016},
    {"privatebit",
     [] {
       Bytes b = BaseMp3();
       b[FrameOffsets(b).at(20) + 2] ^= 1;
       return b;
     },
     qvmp3::kPrivateBit, 7016, true},
    {"bigvalues289",
     [] {
       Bytes b = BaseMp3();
       PatchSide(b, LongBlockFrame(b), 32, 9, 289);
       return b;
     },
     qvmp3::kBigValues, 7015},
    {"tableselect4",
     [] {
       Bytes b = BaseMp3();
       PatchSide(b, LongBlockFrame(b), 54, 5, 4);
       return b;
     },
     qvmp3::kTableSelect, 7015},
};

class Mp3Refused : public ::testing::TestWithParam<Refusal> {};

TEST_P(Mp3Refused, ByValidateEncodeAndTheNode) {
  if (!Have("lame")) GTEST_SKIP() << "lame missing";
  const Refusal& r = GetParam();
  Bytes mp3 = r.make();
  if (mp3.empty()) GTEST_SKIP() << "peer tool missing";
  Result v = Validate(mp3), e = Encode(mp3);
  for (const Result* res : {&v, &e}) {
    if (r.engine < 0) {
      EXPECT_TRUE(res->code == qvmp3::kNoFrame || res->code == qvmp3::kNotLayer3) << res->code;
    } else {
      EXPECT_EQ(res->code, r.engine);
    }
    // a warning lets the engine call succeed; the node fails on it all the same
    EXPECT_EQ(res->ok, r.warning);
    EXPECT_EQ(res->level, r.warning ? 1 : 2);
  }
  Bytes out;
  int pv = PackNode(mp3, true, &out), pe = PackNode(mp3, false, &out);
  EXPECT_EQ(pv, pe);
  if (r.pipe != 0) {
    EXPECT_EQ(pv, r.pipe);
  } else {
    EXPECT_TRUE(pv == 7015 || pv == 7016) << pv;
  }
}

INSTANTIATE_TEST_SUITE_P(Files, Mp3Refused, ::testing::ValuesIn(kRefusals),
                         [](const ::testing::TestParamInfo<Refusal>& i) { return std::string(i.param.name); });

TEST(Mp3Refused, EmptyInput) {
  Result v = Validate({}), e = Encode({});
  EXPECT_EQ(v.code, qvmp3::kEmpty);
  EXPECT_EQ(e.code, qvmp3::kEmpty);
  Bytes out;
  EXPECT_EQ(PackNode({}, false, &out), 7015);
  EXPECT_EQ(PackNode({}, true, &out), 7015);
}

// The engine reads to the end of its input: a size that differs from what arrives is 7006, and an
// input over 2 GiB is refused before anything is read.
TEST(Mp3Refused, InputSizeMustMatch) {
  if (!Have("lame")) GTEST_SKIP() << "lame missing";
  const Bytes& mp3 = BaseMp3();
  long long n = static_cast<long long>(mp3.size());
  EXPECT_EQ(Encode(mp3, n + 1).code, qvmp3::kTruncated);
  EXPECT_EQ(Encode(mp3, n - 1).code, qvmp3::kTruncated);
  EXPECT_EQ(Encode(mp3, 3LL << 30).code, qvmp3::kTooLarge);
  Bytes out;
  EXPECT_EQ(PackNode(mp3, false, &out, n + 100), 7006);
  EXPECT_EQ(PackNode(mp3, false, &out, n - 100), 7006);
  EXPECT_EQ(PackNode(mp3, true, &out, 3LL << 30), 7016);
}

TEST(Mp3ErrorCodes, MapToPipeCodes) {
  EXPECT_EQ(qvmp3::PipeCodeOf(0), 0);
  EXPECT_EQ(qvmp3::PipeCodeOf(1), 7001);
  EXPECT_EQ(qvmp3::PipeCodeOf(12), 7016);
  EXPECT_EQ(qvmp3::PipeCodeOf(24), 7015);
  EXPECT_EQ(qvmp3::PipeCodeOf(25), 7008);
  EXPECT_EQ(qvmp3::PipeCodeOf(26), 7006);
  EXPECT_EQ(qvmp3::PipeCodeOf(27), 7030);
  EXPECT_EQ(qvmp3::PipeCodeOf(-1), 7030);
}

}  // namespace
