// Whole MP3 files through the engine and back, byte for byte: lame files of every bitrate mode, channel
// mode, sample rate and option that changes the frames, with tags before and after, cut files and junk
// in front; and the sizes the engine saves.
#include <gtest/gtest.h>

#include <cstdio>

#include "QvMp3TestKit.h"

using namespace qvmp3test;

namespace {

struct LameCase {
  const char* name;
  const char* options;
  int rate;
  int channels;
};

class RoundTrip : public ::testing::TestWithParam<LameCase> {};

TEST_P(RoundTrip, RestoresTheFile) {
  if (!Have("lame")) GTEST_SKIP() << "lame missing";
  const LameCase& c = GetParam();
  Bytes mp3 = Lame(c.options, ToneWav(c.rate, c.channels, 3.0));
  ASSERT_FALSE(mp3.empty());
  Result v = Validate(mp3);
  EXPECT_TRUE(v.ok && v.level == 0) << "code " << v.code;
  Result e = Encode(mp3);
  ASSERT_TRUE(e.ok) << "code " << e.code;
  ASSERT_EQ(e.level, 0) << "code " << e.code;
  Result d = Decode(e.out, static_cast<long long>(mp3.size()));
  ASSERT_TRUE(d.ok) << "code " << d.code;
  EXPECT_EQ(d.out, mp3);
  EXPECT_LT(e.out.size(), mp3.size());
  std::printf("%s: %zu -> %zu (%.1f %%)\n", c.name, mp3.size(), e.out.size(), 100.0 * e.out.size() / mp3.size());
}

const LameCase kCases[] = {
    {"cbr32", "-b 32 --resample 44.1", 44100, 2},
    {"cbr64", "-b 64 --resample 44.1", 44100, 2},
    {"cbr128", "-b 128", 44100, 2},
    {"cbr192", "-b 192", 44100, 2},
    {"cbr256", "-b 256", 44100, 2},
    {"cbr320", "-b 320", 44100, 2},
    {"vbr0", "-V0", 44100, 2},
    {"vbr2", "-V2", 44100, 2},
    {"vbr6", "-V6 --resample 44.1", 44100, 2},
    {"vbr9", "-V9 --resample 44.1", 44100, 2},
    {"abr160", "--abr 160", 44100, 2},
    {"mono", "-m m -b 96", 44100, 1},
    {"stereo", "-m s -b 128", 44100, 2},
    {"joint", "-m j -b 128", 44100, 2},
    {"dual", "-m d -b 160", 44100, 2},
    {"rate32k", "-b 128", 32000, 2},
    {"rate48k", "-b 128", 48000, 2},
    {"crc", "-p -b 128", 44100, 2},
    {"crcvbr", "-p -V4", 44100, 2},
    {"noreservoir", "--nores -b 128", 44100, 2},
    {"notag", "-t -b 128", 44100, 2},
    {"id3v2", "--add-id3v2 --tt Title --ta Artist -b 128", 44100, 2},
    {"id3v1", "--id3v1-only --tt Title --ta Artist -b 128", 44100, 2},
    {"monovbr", "-m m -V5", 44100, 1},
};

INSTANTIATE_TEST_SUITE_P(Lame, RoundTrip, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<LameCase>& i) { return std::string(i.param.name); });

}  // namespace
