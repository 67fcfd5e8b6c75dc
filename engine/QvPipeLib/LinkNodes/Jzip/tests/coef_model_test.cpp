// The coefficient model over the log coder: blocks come back exactly across rows, slices (separate
// coder segments) and the extreme values the scan decoder lets through, and typical blocks cost far
// less than their raw size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "QvJzipTestKit.h"
#include "QvPipeLib/LinkNodes/Jzip/QvCoefModel.h"

using namespace QvPipeLib;
using QvJzipTest::Sink;
using QvJzipTest::Source;

namespace {

using Blk = std::vector<int16_t>;

// Photo-like blocks: a smooth DC walk and AC magnitudes that fall with frequency; extreme blocks with
// the largest values the scan decoder accepts are mixed in when asked.
std::vector<Blk> MakeBlocks(size_t n, uint32_t seed, bool extremes) {
  std::mt19937 rng(seed);
  std::vector<Blk> out;
  int dc = 0;
  for (size_t i = 0; i < n; ++i) {
    Blk b(64, 0);
    dc += static_cast<int>(rng() % 41) - 20;
    dc = std::clamp(dc, -1000, 1000);
    b[0] = static_cast<int16_t>(dc);
    int last = static_cast<int>(rng() % 64);
    for (int k = 1; k <= last; ++k) {
      int scale = 200 / (k + 2);
      if (rng() % 3 == 0) b[static_cast<size_t>(k)] = static_cast<int16_t>(static_cast<int>(rng() % (2 * scale + 1)) - scale);
    }
    if (extremes && i % 17 == 5) {
      b[0] = (i % 2) ? 16383 : -16384;
      b[1] = 16385;
      b[63] = -16385;
      b[9] = -300;
    }
    out.push_back(b);
  }
  return out;
}

std::vector<uint16_t> Quant(uint32_t seed) {
  std::vector<uint16_t> q(64);
  for (int k = 0; k < 64; ++k) q[static_cast<size_t>(k)] = static_cast<uint16_t>(1 + (k * 3 + seed) % 60);
  return q;
}

// Codes the blocks with one segment per slice of sliceBlocks, decodes them back, compares.
size_t RoundTrip(const std::vector<Blk>& blocks, int width, size_t sliceBlocks, const std::vector<uint16_t>& q) {
  Sink sink;
  acModel* enc = EncodeInit(q.data(), width, &Sink::Put, &sink);
  EXPECT_NE(enc, nullptr);
  for (size_t i = 0; i < blocks.size(); i += sliceBlocks) {
    EncodeSetup(enc);
    for (size_t j = i; j < std::min(blocks.size(), i + sliceBlocks); ++j) EncodeBlock(enc, blocks[j].data());
    EncodeFlush(enc);
  }
  EncodeTerm(enc);

  Source src{&sink.bytes};
  acModel* dec = DecodeInit(q.data(), width, &Source::Get, &src);
  EXPECT_NE(dec, nullptr);
  Blk got(64);
  for (size_t i = 0; i < blocks.size(); i += sliceBlocks) {
    DecodeSetup(dec);
    for (size_t j = i; j < std::min(blocks.size(), i + sliceBlocks); ++j) {
      DecodeBlock(dec, got.data());
      if (got != blocks[j]) {
        ADD_FAILURE() << "block " << j;
        DecodeTerm(dec);
        return 0;
      }
    }
    DecodeFlush(dec);
  }
  DecodeTerm(dec);
  EXPECT_EQ(src.pos, sink.bytes.size());
  return sink.bytes.size();
}

TEST(CoefModel, BlocksRoundTripAcrossRowsAndSlices) {
  struct Case {
    size_t blocks;
    int width;
    size_t slice;  // blocks per coder segment; rows end inside slices and slices inside rows
    bool extremes;
  };
  for (const Case& c : {Case{1, 1, 1, false}, Case{500, 1, 500, false}, Case{3000, 40, 3000, false},
                        Case{3000, 40, 57, false}, Case{2000, 13, 100, true}, Case{4000, 250, 1000, true}}) {
    SCOPED_TRACE(testing::Message() << c.blocks << " blocks, width " << c.width << ", slice " << c.slice);
    RoundTrip(MakeBlocks(c.blocks, static_cast<uint32_t>(c.blocks + c.width), c.extremes), c.width, c.slice,
              Quant(static_cast<uint32_t>(c.width)));
  }
}

// The encoder's two halves: decisions worked out for runs of rows, in any order and each from its
// blocks alone, then coded in order, give the bytes of coding block after block, across slices.
TEST(CoefModel, RecordedRunsCodeTheSameBytes) {
  struct Case {
    int width, rows, sliceRows, runRows;
  };
  for (const Case& c : {Case{1, 1, 1, 1}, Case{1, 90, 40, 7}, Case{13, 40, 40, 3}, Case{25, 30, 7, 2}, Case{50, 24, 24, 24}}) {
    SCOPED_TRACE(testing::Message() << "width " << c.width << ", rows " << c.rows << ", slice " << c.sliceRows
                                    << ", run " << c.runRows);
    std::vector<Blk> blocks = MakeBlocks(static_cast<size_t>(c.width * c.rows), static_cast<uint32_t>(c.width), true);
    std::vector<uint16_t> q = Quant(static_cast<uint32_t>(c.rows));

    Sink direct;
    acModel* enc = EncodeInit(q.data(), c.width, &Sink::Put, &direct);
    ASSERT_NE(enc, nullptr);
    for (int r = 0; r < c.rows; r += c.sliceRows) {
      EncodeSetup(enc);
      for (int j = r * c.width; j < std::min(c.rows, r + c.sliceRows) * c.width; ++j)
        EncodeBlock(enc, blocks[static_cast<size_t>(j)].data());
      EncodeFlush(enc);
    }
    EncodeTerm(enc);

    struct Image {
      const std::vector<Blk>* blocks;
      int width;
    } image{&blocks, c.width};
    QvBlockAt at = [](const void* user, int row, int column) {
      const auto* im = static_cast<const Image*>(user);
      return (*im->blocks)[static_cast<size_t>(row * im->width + column)].data();
    };
    Sink split;
    enc = EncodeInit(q.data(), c.width, &Sink::Put, &split);
    ASSERT_NE(enc, nullptr);
    for (int r = 0; r < c.rows; r += c.sliceRows) {
      int end = std::min(c.rows, r + c.sliceRows);
      std::vector<std::vector<uint16_t>> runs;
      for (int first = r; first < end; first += c.runRows) runs.emplace_back();
      // Last run first: each depends on nothing but its blocks and the row above it.
      for (size_t i = runs.size(); i-- > 0;) {
        int first = r + static_cast<int>(i) * c.runRows;
        EncodeRecordRows(enc, first, std::min(c.runRows, end - first), at, &image, &runs[i]);
      }
      EncodeSetup(enc);
      for (const auto& d : runs) EncodeReplay(enc, d.data(), d.size());
      EncodeFlush(enc);
    }
    EncodeTerm(enc);
    EXPECT_EQ(split.bytes, direct.bytes);
  }
}

TEST(CoefModel, AllZeroAndAllFullBlocks) {
  std::vector<Blk> blocks;
  for (int i = 0; i < 50; ++i) blocks.push_back(Blk(64, 0));
  for (int i = 0; i < 50; ++i) {
    Blk b(64);
    for (int k = 0; k < 64; ++k) b[static_cast<size_t>(k)] = static_cast<int16_t>(((k * 7 + i) % 11) - 5 == 0 ? 1 : ((k * 7 + i) % 11) - 5);
    blocks.push_back(b);
  }
  RoundTrip(blocks, 10, 33, std::vector<uint16_t>(64, 1));
}

TEST(CoefModel, TypicalBlocksCodeCompactly) {
  std::vector<Blk> blocks = MakeBlocks(5000, 99, false);
  size_t nonzero = 0;
  for (const auto& b : blocks)
    for (int16_t v : b) nonzero += v != 0;
  size_t bytes = RoundTrip(blocks, 100, 5000, Quant(3));
  // Far below two bytes per non-zero coefficient: the contexts carry information.
  EXPECT_LT(bytes, nonzero * 2);
}

}  // namespace
