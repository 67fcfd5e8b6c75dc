// The decoder against packed streams that no encoder wrote: a wrong version byte, rates the header
// cannot hold, cut unmute data, a huge frame count over a few bytes, streams cut at every byte of their
// first KiB, random bytes behind a valid header, and decoded side information beyond the band table.
// Each must end with a refusal (7015) or the end of the data (7006), within bounded memory and time.
// Also what the nodes promise: validate writes nothing, a node is clean after a failure; the main-data
// loop's two copies (plain and for the processor's features) decode alike; and an output that fails
// partway is reported as a write failure.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <random>

#include "QvMp3TestKit.h"
#include "QvPipeLib/LinkNodes/PackMP3/QvPackMP3.h"
#include "QvPipeLib/LinkNodes/PackMP3/QvUnpackMP3.h"
#include "QvPipeLib/TargetNodes/QvMemoryPipe.h"
#include "QvPipeLib/LinkNodes/PackMP3/QvMp3Aricoder.h"
#include "QvPipeLib/LinkNodes/PackMP3/QvMp3Engine.h"
#include "QvPipeLib/LinkNodes/PackMP3/QvMp3ErrorCodes.h"
#include "QvPipeLib/LinkNodes/PackMP3/QvMp3Parser.h"
#include "QvPipeLib/LinkNodes/PackMP3/QvMp3SectionCoder.h"
#include "QvPipeLib/LinkNodes/PackMP3/QvMp3Tables.h"

using namespace qvmp3test;

namespace {

const Bytes& Packed() {
  static const Bytes packed = Encode(BaseMp3()).out;
  return packed;
}

bool Refusal(int pipe) { return pipe == 7015 || pipe == 7006; }

TEST(Mp3Decoder, HeaderRefusals) {
  if (!Have("lame")) GTEST_SKIP() << "lame missing";
  ASSERT_GT(Packed().size(), 100u);
  long long bound = static_cast<long long>(BaseMp3().size());
  Bytes b = Packed();
  b[2] = 11;
  EXPECT_EQ(Decode(b, bound).code, qvmp3::kVersion);
  Bytes out;
  EXPECT_EQ(UnpackNode(b, &out, bound), 7016);
  b = Packed();
  b[3] |= 0x0F;
  EXPECT_EQ(Decode(b, bound).code, qvmp3::kHeaderRates);
  EXPECT_EQ(UnpackNode(b, &out, bound), 7015);
  b = Packed();
  b[3] |= 0xC0;
  EXPECT_EQ(Decode(b, bound).code, qvmp3::kHeaderRates);
  EXPECT_EQ(Decode(Bytes(Packed().begin(), Packed().begin() + 7), bound).code, qvmp3::kEmpty);
  EXPECT_EQ(Decode({}, bound).code, qvmp3::kEmpty);
}

TEST(Mp3Decoder, PlainAndProcessorCopiesAgree) {
  // the main-data loop's copy for the processor's features and the plain one: the same file back, and
  // on damaged streams the same refusal or the same bytes
  if (!Have("lame")) GTEST_SKIP() << "lame missing";
  const long long bound = static_cast<long long>(BaseMp3().size());
  auto both = [bound](const Bytes& packed) {
    qvmp3::set_main_data_dispatch(false);
    Result plain = Decode(packed, bound);
    qvmp3::set_main_data_dispatch(true);
    Result chosen = Decode(packed, bound);
    EXPECT_EQ(plain.ok, chosen.ok);
    EXPECT_EQ(plain.code, chosen.code);
    EXPECT_EQ(plain.out, chosen.out);
    return plain;
  };
  Result whole = both(Packed());
  ASSERT_TRUE(whole.ok) << whole.code;
  EXPECT_EQ(whole.out, BaseMp3());
  std::mt19937 rng(11);
  for (int round = 0; round < 12; round++) {
    Bytes bad = Packed();
    for (int i = 0; i < 4; i++) bad[64 + rng() % (bad.size() - 64)] ^= static_cast<uint8_t>(1u << (rng() % 8));
    both(bad);
  }
}

TEST(Mp3Decoder, OtherMagicStillDecodes) {
  if (!Have("lame")) GTEST_SKIP() << "lame missing";
  Bytes b = Packed();
  b[0] = 'X';
  b[1] = 'Y';
  Result d = Decode(b, static_cast<long long>(BaseMp3().size()));
  ASSERT_TRUE(d.ok) << d.code;
  EXPECT_EQ(d.out, BaseMp3());
}

TEST(Mp3Decoder, CutUnmuteData) {
  if (!Have("lame")) GTEST_SKIP() << "lame missing";
  Bytes cut(BaseMp3().begin() + static_cast<long>(FrameOffsets(BaseMp3()).at(40)), BaseMp3().end());
  Result e = Encode(cut);
  ASSERT_TRUE(e.ok) << e.code;
  ASSERT_TRUE(e.out[6] & 0x20) << "no frame was muted";
  // cut before the count byte: no records are read, the coded sections then run out
  Result atCount = Decode(Bytes(e.out.begin(), e.out.begin() + 11), static_cast<long long>(cut.size()));
  EXPECT_EQ(atCount.code, qvmp3::kTruncated);
  for (size_t n : {12u, 14u, 20u}) {
    Result d = Decode(Bytes(e.out.begin(), e.out.begin() + static_cast<long>(n)), static_cast<long long>(cut.size()));
    EXPECT_EQ(d.code, qvmp3::kEmpty) << n;
  }
  Result d = Decode(e.out, static_cast<long long>(cut.size()));
  ASSERT_TRUE(d.ok) << d.code;
  EXPECT_EQ(d.out, cut);
}

TEST(Mp3Decoder, HugeFrameCountIsRefusedBeforeAllocating) {
  if (!Have("lame")) GTEST_SKIP() << "lame missing";
  Bytes b(Packed().begin(), Packed().begin() + 20);
  b[6] &= static_cast<uint8_t>(~0x20);
  b[7] = b[8] = b[9] = b[10] = 0xFF;
  EXPECT_EQ(Decode(b, 1 << 20).code, qvmp3::kDamaged);
  EXPECT_EQ(Decode(b, 0).code, qvmp3::kDamaged);
  // without a bound the packed length caps the count: ten million frames cannot fit in 20 bytes
  b[7] = 0x00;
  b[8] = 0x98;
  b[9] = 0x96;
  b[10] = 0x80;
  EXPECT_EQ(Decode(b, 0).code, qvmp3::kDamaged);
  b[7] = b[8] = b[9] = b[10] = 0xFF;
  Bytes out;
  EXPECT_EQ(UnpackNode(b, &out, 1 << 20), 7015);
  // a count the bound allows, over a few bytes, ends with the data
  b[7] = b[8] = 0;
  b[9] = 0x10;
  b[10] = 0;
  EXPECT_TRUE(Refusal(UnpackNode(b, &out, 1 << 20)));
}

TEST(Mp3Decoder, CutsAndRandomTails) {
  if (!Have("lame")) GTEST_SKIP() << "lame missing";
  long long bound = static_cast<long long>(BaseMp3().size());
  for (size_t n = 0; n < 1024 && n < Packed().size(); n++) {
    Result d = Decode(Bytes(Packed().begin(), Packed().begin() + static_cast<long>(n)), bound);
    ASSERT_FALSE(d.ok) << n;
    ASSERT_TRUE(Refusal(qvmp3::PipeCodeOf(d.code))) << n << " code " << d.code;
  }
  uint32_t seed = 99;
  for (int round = 0; round < 40; round++) {
    Bytes b(Packed().begin(), Packed().begin() + 11);
    size_t len = 16u + static_cast<size_t>(round) * 97u;
    for (size_t i = 0; i < len; i++) {
      seed = seed * 1664525u + 1013904223u;
      b.push_back(static_cast<uint8_t>(seed >> 24));
    }
    Result d = Decode(b, bound);
    EXPECT_TRUE(!d.ok && Refusal(qvmp3::PipeCodeOf(d.code))) << round << " code " << d.code;
  }
}

// Packs hand-made records (ten silent frames) with one granule patched, and decodes the sections.
int DecodePatched(const std::function<void(qvmp3::granuleInfo&)>& patch) {
  unsigned char fi[qvmp3::FI_COUNT] = {3, 1, 0, 9, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  qvmp3::globalinfo gi{10, 2, 44100, 128};
  qvmp3::datastorage ds;
  std::vector<std::unique_ptr<qvmp3::mp3Frame>> keep;
  auto build = [&](qvmp3::datastorage& d, bool patchOne) {
    qvmp3::mp3Frame* last = nullptr;
    for (int i = 0; i < 10; i++) {
      qvmp3::mp3Frame* f = qvmp3::mp3::build_frame(fi);
      keep.emplace_back(f);
      f->frame_size = qvmp3::mp3_frame_size_table(0, 9);
      f->aux_size = f->frame_size - f->fixed_size;
      f->main_index = i * (f->frame_size - f->fixed_size);
      if (patchOne && i == 3) patch(f->granules[0][1]);
      if (last) last->next = f; else d.frame_data = f;
      f->prev = last;
      last = f;
    }
    d.frame_last = last;
    d.main_data.assign(static_cast<size_t>(10 * (last->frame_size - last->fixed_size)), 0);
  };
  build(ds, true);
  qvmp3::memstream packed;
  {
    qvmp3::aricoder enc(&packed, 1);
    qvmp3::pmp coder(ds, fi, gi, 1 << 20);
    try {
      coder.code_sections(&enc, true);
    } catch (const qvmp3::errorinfo&) {
      // the encoder refuses some patches in the main data; the sections before it are written
    }
    enc.finish();
  }
  qvmp3::datastorage back;
  build(back, false);
  qvmp3::memstream in(packed.data().data(), packed.data().size());
  try {
    qvmp3::aricoder dec(&in, 0);
    qvmp3::pmp coder(back, fi, gi, 1 << 20);
    coder.code_sections(&dec, false);
  } catch (const qvmp3::errorinfo& e) {
    return e.code;
  }
  return 0;
}

TEST(Mp3Decoder, SideInformationOutsideTheTables) {
  EXPECT_EQ(DecodePatched([](qvmp3::granuleInfo&) {}), 0);
  EXPECT_EQ(DecodePatched([](qvmp3::granuleInfo& g) {
              g.region0_count = 15;
              g.region1_count = 7;
            }),
            qvmp3::kRegionCount);
  EXPECT_EQ(DecodePatched([](qvmp3::granuleInfo& g) { g.table_select[1] = 4; }), qvmp3::kTableSelect);
  EXPECT_EQ(DecodePatched([](qvmp3::granuleInfo& g) { g.table_select[2] = 14; }), qvmp3::kTableSelect);
}

TEST(Mp3Nodes, ValidateWritesNothingAndFinalizes) {
  if (!Have("lame")) GTEST_SKIP() << "lame missing";
  Bytes out = {1, 2, 3};
  EXPECT_EQ(PackNode(BaseMp3(), true, &out), 0);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(PackNode(BaseMp3(), false, &out), 0);
  EXPECT_EQ(out, Packed());
  Bytes back;
  EXPECT_EQ(UnpackNode(out, &back, static_cast<long long>(BaseMp3().size())), 0);
  EXPECT_EQ(back, BaseMp3());
  EXPECT_EQ(UnpackNode(out, &back), 0);
  EXPECT_EQ(back, BaseMp3());
}

TEST(Mp3Nodes, ResetAfterAFailureStartsClean) {
  if (!Have("lame")) GTEST_SKIP() << "lame missing";
  Bytes junk(5000, 0x5A);
  QvPipeLib::QvPackMP3 pack(false, static_cast<long long>(junk.size()));
  EXPECT_ANY_THROW(QvPipeLib::QvRunMemoryPipe({&pack}, junk));
  pack.Reset(false, static_cast<long long>(BaseMp3().size()));
  EXPECT_EQ(QvPipeLib::QvRunMemoryPipe({&pack}, BaseMp3()), Packed());
  QvPipeLib::QvUnpackMP3 unpack;
  EXPECT_ANY_THROW(QvPipeLib::QvRunMemoryPipe({&unpack}, junk));
  unpack.Reset();
  EXPECT_EQ(QvPipeLib::QvRunMemoryPipe({&unpack}, Packed()), BaseMp3());
  // the pipe cuts its buffers anywhere: the nodes read across them
  unpack.Reset();
  EXPECT_EQ(QvPipeLib::QvRunMemoryPipe({&unpack}, Packed(), {1, 7, 4096, 3}), BaseMp3());
}

TEST(Mp3Decoder, AnOutputThatFailsIsReported) {
  // the rebuilt file goes straight to the output: an output that takes only so many bytes and then
  // fails must end the decode as a write failure (7008), never as a success with the file cut short
  if (!Have("lame")) GTEST_SKIP() << "lame missing";
  class failing_out : public qvmp3::memstream {
   public:
    explicit failing_out(size_t room) : room_(room) {}
    int write(const void* buffer, int size, int count) override {
      const size_t n = static_cast<size_t>(size) * static_cast<size_t>(count);
      if (failed_ || taken_ + n > room_) {
        failed_ = true;
        return 0;
      }
      taken_ += n;
      return memstream::write(buffer, size, count);
    }
    bool chkerr() override { return failed_; }

   private:
    size_t room_, taken_ = 0;
    bool failed_ = false;
  };
  const size_t whole = BaseMp3().size();
  for (size_t room : {size_t{0}, size_t{100}, whole / 2, whole - 1, whole}) {
    SCOPED_TRACE(room);
    qvmp3::memstream in(Packed().data(), Packed().size());
    failing_out out(room);
    qvmp3::packmp3 engine(&in, &out);
    const bool ok = engine.decode();
    if (room == whole) {
      EXPECT_TRUE(ok);
      EXPECT_EQ(out.data(), BaseMp3());
    } else {
      EXPECT_FALSE(ok);
      EXPECT_EQ(qvmp3::PipeCodeOf(engine.last_error().code), 7008);
    }
  }
}

TEST(Mp3Decoder, ASecondDecodeWithoutAResetStartsAfresh) {
  // the engine keeps its frames in one block, which the next decode replaces: a second decode on the
  // same engine must not link its frames to the freed ones of the first
  if (!Have("lame")) GTEST_SKIP() << "lame missing";
  class replay_in : public qvmp3::memstream {
   public:
    explicit replay_in(const Bytes& data) : data_(data) {}
    int read(void* buffer, int size, int count) override {
      const size_t want = static_cast<size_t>(size) * static_cast<size_t>(count);
      const size_t n = std::min(want, data_.size() - pos_);
      if (n > 0) std::memcpy(buffer, data_.data() + pos_, n);
      pos_ += n;
      return static_cast<int>(n / static_cast<size_t>(size));
    }
    void again() { pos_ = 0; }

   private:
    const Bytes& data_;
    size_t pos_ = 0;
  };
  replay_in in(Packed());
  qvmp3::memstream out;
  qvmp3::packmp3 engine(&in, &out);
  ASSERT_TRUE(engine.decode());
  in.again();
  ASSERT_TRUE(engine.decode());
  Bytes twice = BaseMp3();
  twice.insert(twice.end(), BaseMp3().begin(), BaseMp3().end());
  EXPECT_EQ(out.data(), twice);
}

}  // namespace
