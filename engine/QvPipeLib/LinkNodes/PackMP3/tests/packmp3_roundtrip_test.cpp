// Whole MP3 files through the engine and back, byte for byte: lame files of every bitrate mode, channel
// mode, sample rate and option that changes the frames, with tags before and after, cut files and junk
// in front; and the sizes the engine saves.
#include <gtest/gtest.h>

#include <cstdio>

#include "QvMp3TestKit.h"
#include "testsupport/QvTestFiles.h"

using namespace qvmp3test;

namespace {

// Encodes MP3 files, decodes the result and asks for the same bytes back. The input comes from
// four sources: lame run with a table of options, edits of the base fixture, speech recordings
// where installed, and generated silence. Both tables drive parameterized tests that use the name
// field as the test name, so names must be unique within a table and hold only letters, digits and
// underscores. Level 0 is asked for along with ok, because a warning lets the engine call succeed
// although the file might not come back exactly.
struct LameCase {
  const char* name;
  const char* options;
  int rate;
  int channels;
};

class Mp3RoundTrip : public ::testing::TestWithParam<LameCase> {};

TEST_P(Mp3RoundTrip, RestoresTheFile) {
  if (!Have("lame")) GTEST_SKIP() << "lame missing";
  const LameCase& c = GetParam();
  Bytes mp3 = Lame(c.options, ToneWav(c.rate, c.channels, 3.0));
  ASSERT_FALSE(mp3.empty());
  Result v = Validate(mp3);
  EXPECT_TRUE(v.ok && v.level == 0) << "code " << v.code;
  Result e = Encode(mp3);
  ASSERT_TRUE(e.ok) << "code " << e.code;
  ASSERT_EQ(e.level, 0) << "code " << e.code;
  // The bound is the exact size of the original, so this also shows that the decoder's cap leaves
  // room for a correct file.
  Result d = Decode(e.out, static_cast<long long>(mp3.size()));
  ASSERT_TRUE(d.ok) << "code " << d.code;
  EXPECT_EQ(d.out, mp3);
  EXPECT_LT(e.out.size(), mp3.size());
  std::printf("%s: %zu -> %zu (%.1f %%)\n", c.name, mp3.size(), e.out.size(), 100.0 * e.out.size() / mp3.size());
}

// The low-rate rows carry --resample 44.1 because lame may otherwise lower the sample rate by
// itself, which gives MPEG-2 frames that the engine refuses. A new row of this kind needs the
// option too.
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

INSTANTIATE_TEST_SUITE_P(Lame, Mp3RoundTrip, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<LameCase>& i) { return std::string(i.param.name); });

}  // namespace

namespace {

// Files made from the base fixture: tags appended, cut ends and starts, junk in front.
struct Variant {
  const char* name;
  Bytes (*make)(const Bytes& base);
};

// The first argument is taken by value, so appending changes a copy and the shared base fixture
// stays as it was.
Bytes Append(Bytes b, const Bytes& tail) {
  b.insert(b.end(), tail.begin(), tail.end());
  return b;
}
Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }
Bytes Id3v1() {
  Bytes t = Text("TAG");
  // An ID3v1 tag is 128 bytes with its marker included: 3 bytes of TAG and 125 of filler.
  t.resize(128, 'x');
  return t;
}
// A fixed seed gives the same bytes on each run. The output comes from bits 16 to 23, since the
// low bits of such a generator repeat after short periods.
Bytes Junk(size_t n, uint32_t seed) {
  Bytes b(n);
  for (auto& c : b) {
    seed = seed * 1103515245u + 12345u;
    c = static_cast<uint8_t>(seed >> 16);
  }
  return b;
}
// A nonzero extra moves the cut from the frame's header into its body. The base fixture has about
// 115 frames (3 s at 1152 samples each), so 40 and 60 exist; at() throws for a frame that does
// not.
Bytes FromFrame(const Bytes& b, size_t frame, size_t extra = 0) {
  size_t off = FrameOffsets(b).at(frame) + extra;
  return Bytes(b.begin() + static_cast<long>(off), b.end());
}
Bytes ToFrame(const Bytes& b, size_t frame, size_t extra = 0) {
  size_t off = FrameOffsets(b).at(frame) + extra;
  return Bytes(b.begin(), b.begin() + static_cast<long>(off));
}

// The tail sizes sit around a limit: 65536 bytes of untagged junk must pass, while
// packmp3_refusal_test expects 70000 to be refused as trailing data. The apebig tail is also 70000
// bytes (8 + 69992) but passes because it begins with a tag marker. Cutting at frame 40 removes
// main data that the first remaining frames borrow from earlier ones, so the engine has to mute
// frames and still restore the file.
const Variant kVariants[] = {
    {"ape", [](const Bytes& b) { return Append(b, Append(Text("APETAGEX"), Junk(300, 1))); }},
    {"lyrics3", [](const Bytes& b) {
       return Append(b, Append(Append(Text("LYRICSBEGININD0000200"), Text("LYRICS200")), Id3v1()));
     }},
    {"apebig", [](const Bytes& b) { return Append(b, Append(Text("APETAGEX"), Junk(70000 - 8, 2))); }},
    {"junk64k", [](const Bytes& b) { return Append(b, Junk(65536, 3)); }},
    {"cutatframe", [](const Bytes& b) { return FromFrame(b, 40); }},
    {"cutinframe", [](const Bytes& b) { return FromFrame(b, 40, 123); }},
    {"endatframe", [](const Bytes& b) { return ToFrame(b, 60); }},
    {"endinframe", [](const Bytes& b) { return ToFrame(b, 60, 200); }},
    {"junkbefore", [](const Bytes& b) { return Append(Junk(1000, 4), b); }},
};

class Mp3Variants : public ::testing::TestWithParam<Variant> {};

TEST_P(Mp3Variants, RestoreTheFile) {
  if (!Have("lame")) GTEST_SKIP() << "lame missing";
  ASSERT_FALSE(BaseMp3().empty());
  Bytes mp3 = GetParam().make(BaseMp3());
  Result v = Validate(mp3);
  EXPECT_TRUE(v.ok && v.level == 0) << "code " << v.code;
  Result e = Encode(mp3);
  ASSERT_TRUE(e.ok && e.level == 0) << "code " << e.code;
  Result d = Decode(e.out, static_cast<long long>(mp3.size()));
  ASSERT_TRUE(d.ok) << "code " << d.code;
  EXPECT_EQ(d.out, mp3);
}

INSTANTIATE_TEST_SUITE_P(Base, Mp3Variants, ::testing::ValuesIn(kVariants),
                         [](const ::testing::TestParamInfo<Variant>& i) { return std::string(i.param.name); });

// The speech recordings of the forensics samples: their own MP3s (ID3v2.4 tags, one with an extended
// header) and lame files of their WAV.
TEST(Mp3SpeechFiles, RestoreTheFiles) {
  std::vector<Bytes> files;
  for (const char* p : {"/usr/share/forensics-samples/original-files/audio1/debian.mp3",
                        "/usr/share/forensics-samples/original-files/audio2/deleted.mp3"}) {
    Bytes b = ReadFile(p);
    // A recording that is not installed reads as empty and is left out; the test skips only when
    // no source gave a file.
    if (!b.empty()) files.push_back(b);
  }
  if (Have("lame") && !SpeechWav().empty()) {
    files.push_back(Lame("-b 64", SpeechWav()));
    files.push_back(Lame("-V4", SpeechWav()));
  }
  if (files.empty()) GTEST_SKIP() << "forensics samples missing";
  for (const Bytes& mp3 : files) {
    // Only the lame results can be empty here, so this catches a lame run that failed although the
    // program and the WAV were found.
    ASSERT_FALSE(mp3.empty());
    Result e = Encode(mp3);
    ASSERT_TRUE(e.ok && e.level == 0) << "code " << e.code;
    Result d = Decode(e.out, static_cast<long long>(mp3.size()));
    ASSERT_TRUE(d.ok) << "code " << d.code;
    EXPECT_EQ(d.out, mp3);
    std::printf("speech: %zu -> %zu\n", mp3.size(), e.out.size());
  }
}

}  // namespace

namespace {

// Digital silence packs into very few bytes per frame (the decoder caps the frame count by the packed
// length; silence must stay well within that cap).
TEST(Mp3Silence, RoundTrips) {
  if (!Have("lame")) GTEST_SKIP() << "lame missing";
  const uint32_t rate = 48000, seconds = 30, bytes = rate * 2 * seconds;
  Bytes wav = Text("RIFF");
  // Writes the low byte first, as RIFF requires. Two 16-bit fields go out as one word with the
  // earlier field in the low half: 2 | (16 << 16) becomes 02 00 10 00, a block of 2 bytes and then
  // 16 bits per sample.
  auto put32 = [&wav](uint32_t v) {
    for (int i = 0; i < 4; i++) wav.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the format chunk and 8 for
  // the data header make 36, plus the samples.
  put32(36 + bytes);
  for (uint8_t c : Text("WAVEfmt ")) wav.push_back(c);
  put32(16);
  put32(1 | (1u << 16));  // PCM, mono
  put32(rate);
  put32(rate * 2);
  put32(2 | (16u << 16));
  for (uint8_t c : Text("data")) wav.push_back(c);
  put32(bytes);
  wav.resize(wav.size() + bytes, 0);
  std::string path = FixtureDir() + "/silence.wav";
  qvtest::WriteAll(path, std::span<const uint8_t>(wav));
  Bytes mp3 = Lame("-m m -b 32 --resample 48", path);
  ASSERT_FALSE(mp3.empty());
  Result e = Encode(mp3);
  ASSERT_TRUE(e.ok && e.level == 0) << e.code;
  // A frame of 32 kbit/s at 48 kHz is 96 bytes, so a fiftieth means fewer than 2 packed bytes per
  // frame on average.
  EXPECT_LT(e.out.size() * 50, mp3.size());
  // Decoded without a bound, so only the packed length limits the frame count; this is the case
  // where that limit is tightest.
  Result d = Decode(e.out);
  ASSERT_TRUE(d.ok) << d.code;
  EXPECT_EQ(d.out, mp3);
}

}  // namespace
