// WAV files through the WavPack cores and nodes: byte-for-byte round trips of the sample widths and
// chunk layouts a WAV file may have, the files that are refused, validation without output, damaged
// streams, and cross-decoding with wavpack and wvunpack.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "QvCodecTestKit.h"
#include "QvPipeLib/LinkNodes/WavPack/QvWavPack.h"
#include "QvPipeLib/LinkNodes/WavPack/QvWavPackCore.h"
#include "QvPipeLib/LinkNodes/WavPack/QvWavUnpack.h"
#include "QvPipeLib/TargetNodes/QvMemoryPipe.h"

using namespace QvCodecTest;
using namespace QvPipeLib;

namespace {

// Builds WAV files in memory, sends them through the cores and the pipe nodes, and compares what
// comes back with the input. MakeWav puts a file together from a WavSpec, and Pack and Unpack run
// the cores over memory. The refusal and damage tests alter single bytes, sizes or lengths of a
// good file and look at the failure code. The last test exchanges files with the wavpack and
// wvunpack programs and is skipped where they are missing.
void Put16(Bytes& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(Bytes& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}
// The size field leaves out the pad byte: 3 bytes of content declare size 3 but take up 8 + 3 + 1
// = 12 bytes.
void Chunk(Bytes& b, const char* id, const Bytes& content, bool pad = true) {
  b.insert(b.end(), id, id + 4);
  Put32(b, static_cast<uint32_t>(content.size()));
  b.insert(b.end(), content.begin(), content.end());
  if (pad && content.size() % 2 == 1) b.push_back(0);
}

// The defaults describe a 16-bit stereo integer file with 120000 bytes of samples, so a case sets
// only what differs.
struct WavSpec {
  uint16_t tag = 1;
  uint16_t channels = 2;
  uint16_t width = 2;          // bytes per sample
  uint16_t validBits = 0;      // extensible chunk when not 0
  uint16_t subFormat = 1;
  uint32_t frames = 30000;
  Bytes before, after;         // whole chunks before "data" and bytes after the samples
  int64_t dataSizeDelta = 0;   // the data chunk declares this many bytes more
};

Bytes Fmt(const WavSpec& s) {
  Bytes f;
  Put16(f, s.validBits ? 0xFFFE : s.tag);
  Put16(f, s.channels);
  Put32(f, 44100);
  Put32(f, 44100u * s.channels * s.width);
  Put16(f, s.channels * s.width);
  Put16(f, s.width * 8);
  // The extension adds 2 + 22 bytes and brings the chunk from 16 to 40, the size at which the
  // reader takes the valid bits and the subformat code from it.
  if (s.validBits) {
    Put16(f, 22);
    Put16(f, s.validBits);
    Put32(f, s.channels == 2 ? 3 : 4);
    Put16(f, s.subFormat);
    static const uint8_t guid[14] = {0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
    f.insert(f.end(), guid, guid + 14);
  }
  return f;
}

Bytes MakeWav(const WavSpec& s) {
  Bytes body = {'W', 'A', 'V', 'E'};
  Chunk(body, "fmt ", Fmt(s));
  body.insert(body.end(), s.before.begin(), s.before.end());
  Bytes samples;
  for (uint32_t i = 0; i < s.frames; ++i) {
    for (uint16_t c = 0; c < s.channels; ++c) {
      // A sine for each channel plus a little noise, computed from i and c alone, so that each run
      // gives the same file. The sum stays below 0.85 and cannot overflow the sample width.
      double v = std::sin(i * (0.01 + 0.003 * c)) * 0.8 + ((i * 2654435761u + c) % 97) / 2000.0;
      if (s.tag == 3) {
        float f = static_cast<float>(v);
        uint32_t u;
        std::memcpy(&u, &f, 4);
        Put32(samples, u);
        continue;
      }
      int64_t full = static_cast<int64_t>(v * ((1LL << (s.width * 8 - 1)) - 1));
      // One-byte samples are stored unsigned, so silence becomes 128.
      if (s.width == 1) full = (full + 128) & 0xFF;
      for (int b = 0; b < s.width; ++b) samples.push_back(static_cast<uint8_t>(full >> (8 * b)));
    }
  }
  body.insert(body.end(), {'d', 'a', 't', 'a'});
  // Only the declared size is shifted. The RIFF size below comes from the real body, so such a
  // file still passes Pack's size check and reaches the sample loop.
  Put32(body, static_cast<uint32_t>(static_cast<int64_t>(samples.size()) + s.dataSizeDelta));
  body.insert(body.end(), samples.begin(), samples.end());
  body.insert(body.end(), s.after.begin(), s.after.end());
  Bytes wav = {'R', 'I', 'F', 'F'};
  Put32(wav, static_cast<uint32_t>(body.size()));
  wav.insert(wav.end(), body.begin(), body.end());
  return wav;
}

Bytes Pack(const Bytes& wav, int64_t size = -2) {
  QvWavMemoryReader in(wav.data(), wav.size());
  QvWavMemoryWriter out;
  QvWavPackCore::Pack(in, out, size == -2 ? static_cast<int64_t>(wav.size()) : size, false);
  return out.bytes;
}

Bytes Unpack(const Bytes& wv) {
  QvWavMemoryReader in(wv.data(), wv.size());
  QvWavMemoryWriter out;
  QvWavUnpackCore::Unpack(in, out, static_cast<int64_t>(wv.size()));
  return out.bytes;
}

Bytes List(const char* text) {
  Bytes content = {'I', 'N', 'F', 'O', 'I', 'C', 'M', 'T'};
  Bytes t(text, text + std::strlen(text));
  Put32(content, static_cast<uint32_t>(t.size()));
  content.insert(content.end(), t.begin(), t.end());
  Bytes chunk;
  Chunk(chunk, "LIST", content);
  return chunk;
}

}  // namespace

TEST(QvWavPackCore, FilesComeBackByteForByte) {
  std::vector<WavSpec> specs;
  WavSpec stereo16;
  stereo16.before = List("before the samples");
  stereo16.after = List("after the samples, odd");
  specs.push_back(stereo16);
  WavSpec mono8;
  mono8.channels = 1;
  mono8.width = 1;
  // More than one batch in Pack: 65536 frames, then 4465.
  mono8.frames = 70001;
  specs.push_back(mono8);
  WavSpec s24;
  s24.width = 3;
  s24.validBits = 24;
  s24.channels = 2;
  specs.push_back(s24);
  WavSpec s32;
  s32.width = 4;
  s32.channels = 3;
  specs.push_back(s32);
  WavSpec fl;
  fl.tag = 3;
  fl.width = 4;
  fl.channels = 2;
  specs.push_back(fl);
  WavSpec odd;  // an odd-sized chunk with its pad byte before "data"
  odd.before.clear();
  Chunk(odd.before, "junk", Bytes{1, 2, 3});
  odd.frames = 1;
  specs.push_back(odd);
  WavSpec longer;  // promises 2.5 frames more than there are, within the last group
  // 4010 declared bytes make 1002 frames. Pack gets only 4000 bytes, packs 1000 frames and leaves
  // the loop at the short read.
  longer.dataSizeDelta = 10;
  longer.frames = 1000;
  specs.push_back(longer);
  WavSpec partial = longer;  // and ends inside a frame
  // 4003 / 4 gives 1000 frames, all of them present, so the extra byte is read by Pack's final
  // loop and not kept as a partial frame.
  partial.dataSizeDelta = 3;
  partial.after = {0xAA};
  specs.push_back(partial);
  WavSpec many;  // many channels: the sample batches shrink to stay small
  many.channels = 600;
  many.width = 1;
  // With 600 channels a batch holds 3495 frames, so these take three: 3495, 3495 and 2010.
  many.frames = 9000;
  specs.push_back(many);
  WavSpec gone;  // promises far more frames than there are: what is there still comes back whole
  // 920000 declared bytes promise 230000 frames. The first batch asks for 65536, finds 30000 and
  // ends the loop.
  gone.dataSizeDelta = 4 * 200000;
  specs.push_back(gone);
  int n = 0;
  for (const WavSpec& s : specs) {
    Bytes wav = MakeWav(s);
    Bytes wv = Pack(wav);
    // Bounds the growth where there is next to nothing to compress, as in the case with a single
    // frame.
    EXPECT_LT(wv.size(), wav.size() + 200) << n;
    EXPECT_EQ(Unpack(wv), wav) << "case " << n;
    ++n;
  }
}

TEST(QvWavPackCore, FilesThatAreNotAcceptedAreRefused) {
  WavSpec base;
  auto refused = [](const Bytes& wav, int64_t size) {
    return FailureOf([&] {
      QvWavMemoryReader in(wav.data(), wav.size());
      QvWavMemoryWriter out;
      QvWavPackCore::Pack(in, out, size, false);
    });
  };
  Bytes wav = MakeWav(base);
  EXPECT_EQ(refused(wav, static_cast<int64_t>(wav.size()) + 1), 7016) << "size differs from RIFF size + 8";
  WavSpec container;  // 24 valid bits in 4-byte containers
  container.width = 4;
  container.validBits = 24;
  Bytes c = MakeWav(container);
  EXPECT_EQ(refused(c, static_cast<int64_t>(c.size())), 7016);
  WavSpec empty;
  empty.frames = 0;
  Bytes e = MakeWav(empty);
  EXPECT_EQ(refused(e, static_cast<int64_t>(e.size())), 7016) << "data size 0";
  Bytes noFmt = wav;
  // Offset 12 is the first chunk id behind the RIFF header. The format chunk turns into an unknown
  // one, and the data chunk then comes without a format before it.
  noFmt[12] = 'x';
  EXPECT_EQ(refused(noFmt, static_cast<int64_t>(noFmt.size())), 7016);
  Bytes huge = wav;
  // Offsets 16 to 19 hold the format chunk's size, which is compared with the file size before any
  // content is read.
  huge[16] = 0xFF, huge[17] = 0xFF, huge[18] = 0xFF, huge[19] = 0x7F;  // "fmt " of 2 GiB
  EXPECT_EQ(refused(huge, static_cast<int64_t>(huge.size())), 7016);
  Bytes alaw = wav;
  // Offset 20 is the format tag. 6 is A-law, and only 1 and 3 are accepted.
  alaw[20] = 6;
  EXPECT_EQ(refused(alaw, static_cast<int64_t>(alaw.size())), 7016);
}

TEST(QvWavPackNodes, RoundTripAndValidateThroughPipes) {
  WavSpec s;
  // Enough for several batches on both sides: five of up to 65536 frames in Pack and three of up
  // to 131072 in Unpack.
  s.frames = 300000;
  s.after = List("tail");
  Bytes wav = MakeWav(s);
  QvWavPack pack(static_cast<int64_t>(wav.size()), false);
  Bytes wv = QvRunMemoryPipe({&pack}, wav, {4093, 1 << 20});
  QvWavUnpack unpack(static_cast<int64_t>(wv.size()));
  EXPECT_EQ(QvRunMemoryPipe({&unpack}, wv, {1, 777, 65536}), wav);
  pack.Reset(static_cast<int64_t>(wav.size()), false);
  // With both nodes in one pipe the compressed length isn't known beforehand, hence -1. The two
  // Reset calls also check that a node works a second time.
  unpack.Reset(-1);
  EXPECT_EQ(QvRunMemoryPipe({&pack, &unpack}, wav), wav);
  QvWavPack validate(static_cast<int64_t>(wav.size()), true);
  EXPECT_EQ(QvRunMemoryPipe({&validate}, wav), Bytes{});
  // One byte less no longer equals the RIFF size plus 8, so validation alone must refuse the file.
  validate.Reset(static_cast<int64_t>(wav.size()) - 1, true);
  EXPECT_EQ(FailureOf([&] { QvRunMemoryPipe({&validate}, wav); }), 7016);
}

TEST(QvWavPackNodes, DamagedStreamsFail) {
  Bytes wav = MakeWav(WavSpec{});
  Bytes wv = Pack(wav);
  QvWavUnpack unpack(-1);
  EXPECT_EQ(FailureOf([&] { QvRunMemoryPipe({&unpack}, Bytes{}); }), 7010);
  unpack.Reset(-1);
  EXPECT_EQ(FailureOf([&] { QvRunMemoryPipe({&unpack}, TextData(5000)); }), 7010);
  unpack.Reset(-1);
  Bytes flipped = wv;
  // The code depends on what the changed byte hits, so the test asks only for some failure. The
  // same goes for the stream cut to two thirds below.
  flipped[wv.size() / 2] ^= 0x55;
  EXPECT_NE(FailureOf([&] { QvRunMemoryPipe({&unpack}, flipped); }), 0);
  unpack.Reset(-1);
  EXPECT_NE(FailureOf([&] { QvRunMemoryPipe({&unpack}, Bytes(wv.begin(), wv.begin() + static_cast<std::ptrdiff_t>(wv.size() * 2 / 3))); }), 0);
}

TEST(QvWavPackInterop, WavpackToolsAgreeWithOurs) {
  if (!HaveTool("wavpack") || !HaveTool("wvunpack")) GTEST_SKIP() << "wavpack tools missing";
  TempDir dir;
  WavSpec s;
  s.frames = 100000;
  s.before = List("made by the test");
  Bytes wav = MakeWav(s);
  WriteFile(dir / "a.wav", wav);
  WriteFile(dir / "ours.wv", Pack(wav));
  // Both directions count: the tool must restore a stream packed here, and Unpack must restore one
  // packed by the tool.
  ASSERT_EQ(Shell("wvunpack -q -y " + Quote(dir / "ours.wv") + " -o " + Quote(dir / "back.wav") + " 2>/dev/null"), 0);
  EXPECT_EQ(ReadFile(dir / "back.wav"), wav);
  ASSERT_EQ(Shell("wavpack -q -y -h " + Quote(dir / "a.wav") + " -o " + Quote(dir / "tool.wv") + " 2>/dev/null"), 0);
  EXPECT_EQ(Unpack(ReadFile(dir / "tool.wv")), wav);
}
