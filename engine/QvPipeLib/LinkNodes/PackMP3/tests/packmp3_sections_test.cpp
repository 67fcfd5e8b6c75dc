// Each side-information section alone: hand-made frame records (silent main data) with random values in
// the fields of one section, packed and unpacked by the section coder, must come back field for field.
// Includes the run-length edges (all padding bits set, runs of 255 and 256 frames) and stereo files
// whose channels switch windows together.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "QvPipeLib/LinkNodes/PackMP3/QvMp3Aricoder.h"
#include "QvPipeLib/LinkNodes/PackMP3/QvMp3ErrorCodes.h"
#include "QvPipeLib/LinkNodes/PackMP3/QvMp3Parser.h"
#include "QvPipeLib/LinkNodes/PackMP3/QvMp3SectionCoder.h"
#include "QvPipeLib/LinkNodes/PackMP3/QvMp3Tables.h"

using namespace qvmp3;

namespace {

// Runs the section coder over synthetic frame lists and checks that the fields it writes come
// back. Build makes a linked list of frames whose varying fields a callback sets. RoundTrip builds
// one such list, encodes it into memory, then builds a second list holding only starting values
// and lets the decoder fill it in. Fi gives the shared per-file field table, and each test sets
// entries in it before the round trip because the encoder and the decoder both work from it. The
// tests then compare the two lists frame by frame.
struct Records {
  datastorage ds;
  std::vector<std::unique_ptr<mp3Frame>> keep;
  std::vector<mp3Frame*> frames;
};

// n frames of 128 kbit/s at 44.1 kHz whose granules hold 200 bits of zeros (room for any scalefactors);
// fill sets the fields under test.
void Build(Records& r, const unsigned char* fi, int n, const std::function<void(mp3Frame&, int)>& fill) {
  mp3Frame* last = nullptr;
  int pos = 0;
  for (int i = 0; i < n; i++) {
    mp3Frame* f = mp3::build_frame(fi);
    // keep owns the frame; frames and the prev/next links hold plain pointers to it, so a frame is
    // usable only while its Records lives.
    r.keep.emplace_back(f);
    r.frames.push_back(f);
    // Defaults go in before fill runs, so a callback need only set the fields its test varies.
    for (int ch = 0; ch < 2; ch++)
      for (int gr = 0; gr < 2; gr++) {
        granuleInfo& g = f->granules[ch][gr];
        g.window_switching_flag = 0;
        g.scfsi = 0;
        g.preflag = g.scalefac_scale = 0;
        g.subblock_gain[0] = g.subblock_gain[1] = g.subblock_gain[2] = 0;
      }
    f->padding = 0;
    f->stereo_ms = 0;
    if (fill) fill(*f, i);
    // Set after fill, so no callback can change the lengths: 2 channels x 2 granules x 200 bits =
    // 800 bits, the 100 bytes given as main_size.
    for (int ch = 0; ch < 2; ch++)
      for (int gr = 0; gr < 2; gr++) f->granules[ch][gr].part2_3_length = 200;
    f->main_bits = 800;
    f->main_size = 100;
    // Must follow fill, since the size depends on the padding it chose; aux_size then takes
    // whatever the main data leaves free.
    f->frame_size = mp3_frame_size_table(0, 9) + f->padding;
    f->aux_size = f->frame_size - f->fixed_size - f->main_size;
    // Offset of this frame's data in main_data, which leaves out the fixed_size bytes of each
    // frame; the final pos is therefore the buffer's size.
    f->main_index = pos;
    pos += f->frame_size - f->fixed_size;
    if (last) last->next = f; else r.ds.frame_data = f;
    f->prev = last;
    last = f;
  }
  r.ds.frame_last = last;
  r.ds.main_data.assign(static_cast<size_t>(pos), 0);
}

// Packs records filled by fill and unpacks them into fresh ones; both sets for comparison.
void RoundTrip(unsigned char* fi, int n, const std::function<void(mp3Frame&, int)>& fill, Records& a, Records& b) {
  globalinfo gi{n, 2, 44100, 128};
  Build(a, fi, n, fill);
  memstream packed;
  {
    aricoder enc(&packed, 1);
    pmp coder(a.ds, fi, gi, 1 << 24);
    coder.code_sections(&enc, true);
    // Ends the stream before its bytes are copied out below.
    enc.finish();
  }
  std::vector<unsigned char> bytes = packed.data();
  // the decoder starts from the header's values: padding from the frame table
  Build(b, fi, n, [fi](mp3Frame& f, int) {
    f.padding = fi[FI_PADDING] == 1 ? 1 : 0;
  });
  memstream in(bytes.data(), bytes.size());
  aricoder dec(&in, 0);
  pmp coder(b.ds, fi, gi, 1 << 24);
  coder.code_sections(&dec, false);
}

struct Rng {
  uint32_t s;
  int operator()(int n) {
    // The low bits of such a generator repeat after very few steps, so the result is taken from
    // bit 8 up. From seed 11 the first state is 3548745448, shifted 13862286, and rng(3) gives 0.
    // n must be above 0.
    s = s * 1103515245u + 12345u;
    return static_cast<int>((s >> 8) % static_cast<uint32_t>(n));
  }
};

void Fi(unsigned char* fi) {
  const unsigned char base[FI_COUNT] = {3, 1, 0, 9, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  std::copy(base, base + FI_COUNT, fi);
}

TEST(Mp3Sections, SideInformationComesBack) {
  unsigned char fi[FI_COUNT];
  Fi(fi);
  fi[FI_PADDING] = fi[FI_MS] = fi[FI_WINSWITCH] = fi[FI_SBGAIN] = fi[FI_SCFSI] = fi[FI_PREFLAG] = fi[FI_SFSCALE] = 255;
  // The channels draw their block types independently here, so they may differ.
  fi[FI_BTDIFFER] = 1;
  Rng rng{11};
  auto fill = [&rng](mp3Frame& f, int) {
    f.padding = static_cast<unsigned char>(rng(3) == 0);
    f.stereo_ms = static_cast<unsigned char>(rng(2));
    for (int ch = 0; ch < 2; ch++) {
      // Set on granule 0 alone; granule 1 keeps the 0 from Build.
      f.granules[ch][0].scfsi = static_cast<unsigned char>(rng(16));
      for (int gr = 0; gr < 2; gr++) {
        granuleInfo& g = f.granules[ch][gr];
        // Three in four gains stay within 140 to 159, the rest span the whole byte, so both near
        // and far jumps occur.
        g.global_gain = static_cast<int16_t>(rng(4) == 0 ? rng(256) : 140 + rng(20));
        g.scalefac_compress = static_cast<unsigned char>(rng(16));
        g.window_switching_flag = static_cast<unsigned char>(rng(4) == 0);
        g.block_type = g.window_switching_flag ? static_cast<unsigned char>(1 + rng(3)) : 0;
        // Counts pairs, so the largest, 288, covers all 576 lines of a granule.
        g.big_values = static_cast<int16_t>(rng(289));
        int t[3] = {rng(32), rng(32), rng(32)};
        // Tables 4 and 14 do not exist in MP3; 5 stands in for them.
        for (int i = 0; i < 3; i++) g.table_select[i] = static_cast<unsigned char>(t[i] == 4 || t[i] == 14 ? 5 : t[i]);
        g.region0_count = static_cast<unsigned char>(rng(16));
        // Keeps the sum of both counts at 20 or less: with region0_count 15 the draw is below 6,
        // so at most 15 + 5.
        g.region1_count = static_cast<unsigned char>(rng(std::min(8, 21 - g.region0_count)));
        g.count1table_select = static_cast<unsigned char>(rng(2));
        g.preflag = static_cast<unsigned char>(rng(2));
        g.scalefac_scale = static_cast<unsigned char>(rng(2));
        if (g.window_switching_flag) {
          // A window-switching granule carries only two table numbers, so the third must be 0 on
          // both sides to compare equal.
          g.table_select[2] = 0;
          for (int i = 0; i < 3; i++) g.subblock_gain[i] = static_cast<unsigned char>(rng(8));
        }
        // Comes last, as the region starts depend on the fields set above.
        mp3::set_regions(g, 0);
      }
    }
  };
  Records a, b;
  RoundTrip(fi, 300, fill, a, b);
  for (size_t k = 0; k < a.frames.size(); k++) {
    const mp3Frame& x = *a.frames[k];
    const mp3Frame& y = *b.frames[k];
    ASSERT_EQ(x.padding, y.padding) << k;
    ASSERT_EQ(x.stereo_ms, y.stereo_ms) << k;
    for (int ch = 0; ch < 2; ch++) {
      ASSERT_EQ(x.granules[ch][0].scfsi, y.granules[ch][0].scfsi) << k;
      for (int gr = 0; gr < 2; gr++) {
        const granuleInfo& g = x.granules[ch][gr];
        const granuleInfo& h = y.granules[ch][gr];
        ASSERT_EQ(g.global_gain, h.global_gain) << k;
        ASSERT_EQ(g.scalefac_compress, h.scalefac_compress) << k;
        ASSERT_EQ(g.window_switching_flag, h.window_switching_flag) << k;
        ASSERT_EQ(g.block_type, h.block_type) << k;
        ASSERT_EQ(g.big_values, h.big_values) << k;
        for (int i = 0; i < 3; i++) ASSERT_EQ(g.table_select[i], h.table_select[i]) << k;
        // MP3 does not transmit the region counts of a switching granule; its region starts are
        // still compared below.
        if (!g.window_switching_flag) {
          ASSERT_EQ(g.region0_count, h.region0_count) << k;
          ASSERT_EQ(g.region1_count, h.region1_count) << k;
        }
        ASSERT_EQ(g.region1_start, h.region1_start) << k;
        ASSERT_EQ(g.region2_start, h.region2_start) << k;
        ASSERT_EQ(g.count1table_select, h.count1table_select) << k;
        ASSERT_EQ(g.preflag, h.preflag) << k;
        ASSERT_EQ(g.scalefac_scale, h.scalefac_scale) << k;
        for (int i = 0; i < 3; i++) ASSERT_EQ(g.subblock_gain[i], h.subblock_gain[i]) << k;
      }
    }
  }
}

// Padding runs: all set (a first length 0), and runs of exactly 255 and 256 frames.
TEST(Mp3Sections, PaddingRuns) {
  for (int run : {0, 255, 256}) {
    unsigned char fi[FI_COUNT];
    Fi(fi);
    fi[FI_PADDING] = 255;
    Records a, b;
    // Run 0 pads all 520 frames; 255 and 256 leave that many unpadded first, then 265 and 264
    // padded, either side of the largest value one byte holds.
    RoundTrip(fi, 520, [run](mp3Frame& f, int i) { f.padding = static_cast<unsigned char>(i >= run); }, a, b);
    for (size_t k = 0; k < a.frames.size(); k++) ASSERT_EQ(a.frames[k]->padding, b.frames[k]->padding) << run << " " << k;
  }
}

// Channels that switch windows together send channel 0's block types only; the decoder copies them.
TEST(Mp3Sections, BlockTypesShared) {
  unsigned char fi[FI_COUNT];
  Fi(fi);
  fi[FI_WINSWITCH] = 255;
  Records a, b;
  RoundTrip(fi, 50,
            [](mp3Frame& f, int i) {
              for (int ch = 0; ch < 2; ch++)
                for (int gr = 0; gr < 2; gr++) {
                  granuleInfo& g = f.granules[ch][gr];
                  // Frames 3, 10, 17 and so on to 45 switch, in both channels and both granules.
                  g.window_switching_flag = static_cast<unsigned char>(i % 7 == 3);
                  // The granules get different types, so a decoder that mixed them up would fail
                  // the comparison.
                  g.block_type = g.window_switching_flag ? static_cast<unsigned char>(gr == 0 ? 1 : 2) : 0;
                  g.table_select[2] = 0;
                  mp3::set_regions(g, 0);
                }
            },
            a, b);
  for (size_t k = 0; k < a.frames.size(); k++)
    for (int gr = 0; gr < 2; gr++) {
      // Channel 1 is the one checked, since its block types are copied rather than read.
      EXPECT_EQ(b.frames[k]->granules[1][gr].window_switching_flag, a.frames[k]->granules[1][gr].window_switching_flag);
      EXPECT_EQ(b.frames[k]->granules[1][gr].block_type, a.frames[k]->granules[1][gr].block_type);
    }
}

}  // namespace
