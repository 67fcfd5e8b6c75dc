// The MP3 engine's building blocks: every Huffman code of every table back to the same bits, the
// arithmetic coder and the context models over long sequences, the edges of the bit and byte buffers,
// and a golden packed stream that guards the format against any change of a model or a step.
#include <gtest/gtest.h>

#include <cstring>

#include "QvMp3TestKit.h"
#include "QvPipeLib/LinkNodes/PackMP3/QvMp3Aricoder.h"
#include "QvPipeLib/LinkNodes/PackMP3/QvMp3BitIO.h"
#include "QvPipeLib/LinkNodes/PackMP3/QvMp3Huffman.h"
#include "QvPipeLib/LinkNodes/PackMP3/QvMp3Models.h"
#include "testsupport/QvTestFiles.h"

using namespace qvmp3test;
using namespace qvmp3;

namespace {

TEST(Mp3Huffman, EveryPairCodeReadsBackToItsBits) {
  int tables = 0;
  for (int ts = 1; ts < 32; ts++) {
    const huffman_pair_table& t = bv_enc_table[ts];
    if (t.codes == nullptr) continue;
    tables++;
    for (int x = 0; x < t.xlen; x++) {
      for (int y = 0; y < t.xlen; y++) {
        const huffman_code& c = t.codes[x * t.xlen + y];
        unsigned char in[2] = {static_cast<unsigned char>(x), static_cast<unsigned char>(y)};
        huffman_writer w(64);
        w.encode_pair(t, in);
        w.write_bits(0x5A5A, 16);  // what follows must not be taken
        ASSERT_EQ(w.get_count(), c.len + 16);
        const std::vector<unsigned char>& bytes = w.getptr();
        huffman_reader r(bytes.data(), static_cast<int>(bytes.size()));
        unsigned char out[2];
        r.decode_pair(bv_dec_table(ts), out);
        ASSERT_EQ(out[0], x) << ts;
        ASSERT_EQ(out[1], y) << ts;
        ASSERT_EQ(r.get_count(), c.len) << ts;
        ASSERT_EQ(r.read_bits(16), 0x5A5Au);
      }
    }
  }
  EXPECT_EQ(tables, 29);  // tables 1 to 31 but 4 and 14
  for (int sel = 0; sel < 2; sel++) {
    for (int i = 0; i < 16; i++) {
      unsigned char in[4] = {static_cast<unsigned char>(i >> 3 & 1), static_cast<unsigned char>(i >> 2 & 1),
                             static_cast<unsigned char>(i >> 1 & 1), static_cast<unsigned char>(i & 1)};
      huffman_writer w(64);
      w.encode_quadruple(sel ? htabB_enc : htabA_enc, in);
      const std::vector<unsigned char>& bytes = w.getptr();
      huffman_reader r(bytes.data(), static_cast<int>(bytes.size()));
      unsigned char out[4];
      r.decode_quadruple(sel ? htabB_dec() : htabA_dec(), out);
      EXPECT_EQ(std::memcmp(in, out, 4), 0);
      EXPECT_EQ(r.get_count(), w.get_count());
    }
  }
}

TEST(Mp3Huffman, ReaderBitsAndRewind) {
  const unsigned char data[6] = {0xDE, 0xAD, 0xBE, 0xEF, 0x12, 0x34};
  huffman_reader r(data, 6);
  EXPECT_EQ(r.read_bits(4), 0xDu);
  EXPECT_EQ(r.read_bits(24), 0xEADBEEu);
  r.rewind_bits(100);
  EXPECT_EQ(r.get_count(), 0);
  EXPECT_EQ(r.read_bits(32), 0xDEADBEEFu);
  EXPECT_EQ(r.read_bits(20), 0x12340u);  // zeros past the end
}

TEST(Mp3Coder, EmptyEncoderWritesOneByte) {
  memstream out;
  {
    aricoder enc(&out, 1);
  }
  ASSERT_EQ(out.data().size(), 1u);
  EXPECT_EQ(out.data()[0], 0x40);
}

TEST(Mp3Coder, ModelsRoundTripWithContexts) {
  std::vector<int> values, bits;
  uint32_t seed = 5;
  for (int i = 0; i < 20000; i++) {
    seed = seed * 1103515245u + 12345u;
    int v = (seed >> 16) % 100 < 70 ? (seed >> 20) % 3 : (seed >> 8) % 40;  // skewed, with rare symbols
    values.push_back(v);
    bits.push_back(((seed >> 12) & 7) == 0);
  }
  memstream out;
  {
    aricoder enc(&out, 1);
    model_s m(40, 40, 2, 511);
    model_b b(2, 3, 511);
    for (size_t i = 0; i < values.size(); i++) {
      m.shift_context(i > 0 ? values[i - 1] : 0);
      m.encode(&enc, values[i]);
      b.shift_context(bits[i]);
      b.encode(&enc, bits[i]);
      if (i % 5000 == 0) m.flush_model(1);
    }
  }
  EXPECT_LT(out.data().size(), values.size());
  memstream in(out.data().data(), out.data().size());
  aricoder dec(&in, 0);
  model_s m(40, 40, 2, 511);
  model_b b(2, 3, 511);
  for (size_t i = 0; i < values.size(); i++) {
    m.shift_context(i > 0 ? values[i - 1] : 0);
    ASSERT_EQ(m.decode(&dec), values[i]) << i;
    b.shift_context(bits[i]);
    ASSERT_EQ(b.decode(&dec), bits[i]) << i;
    if (i % 5000 == 0) m.flush_model(1);
  }
}

TEST(Mp3Coder, EscapesAndTheFullAlphabet) {
  model_s m(3, 1, 0, 511);
  symbol s;
  // unseen: escape from order 0 (count 1 of 1), then order -1 codes it
  EXPECT_EQ(m.convert_int_to_symbol(2, &s), 1);
  EXPECT_EQ(s.scale, 1u);
  EXPECT_EQ(m.convert_int_to_symbol(2, &s), 0);
  m.update_model(2);
  for (int v : {0, 1}) {
    while (m.convert_int_to_symbol(v, &s) == 1) {
    }
    m.update_model(v);
  }
  // every symbol seen: no room is left for an escape
  EXPECT_EQ(m.convert_int_to_symbol(1, &s), 0);
  m.update_model(-1);
  m.get_symbol_scale(&s);
  EXPECT_EQ(s.scale, 3u);
}

TEST(Mp3BitBuffers, Edges) {
  const unsigned char data[2] = {0xA5, 0x0F};
  abitreader r(data, 2);
  EXPECT_EQ(r.read(15), 0x5287u);
  EXPECT_FALSE(r.eof());
  EXPECT_EQ(r.read_bit(), 1);
  EXPECT_TRUE(r.eof());
  EXPECT_EQ(r.overread(), 0);
  EXPECT_EQ(r.read(5), 0u);
  EXPECT_EQ(r.overread(), 5);
  r.rewind_bits(9);
  EXPECT_FALSE(r.eof());
  EXPECT_EQ(r.read(4), 0xFu);
  r.setpos(3, 8);
  EXPECT_TRUE(r.eof());
  EXPECT_EQ(r.overread(), 8);

  abitwriter w(0);
  w.write(5, 3);
  unsigned char* p = w.getptr();
  EXPECT_EQ(p[0], 0xBF);  // 101 and five fill bits
  std::free(p);

  abytereader none(nullptr, 0);
  EXPECT_TRUE(none.eof());
  unsigned char b;
  EXPECT_EQ(none.read(&b), 0);
}

// A small committed lame file and the SHA-256 of its packed stream: any change of a model, a context or
// a step of the format changes the stream.
TEST(Mp3Golden, PackedStreamIsStable) {
  Bytes mp3 = ReadFile(std::string(QV_SOURCE_DIR) + "/engine/QvPipeLib/LinkNodes/PackMP3/tests/data/golden.mp3");
  ASSERT_FALSE(mp3.empty());
  Result e = Encode(mp3);
  ASSERT_TRUE(e.ok && e.level == 0) << e.code;
  Result d = Decode(e.out, static_cast<long long>(mp3.size()));
  ASSERT_TRUE(d.ok) << d.code;
  EXPECT_EQ(d.out, mp3);
  std::string path = FixtureDir() + "/golden.pmp";
  qvtest::WriteAll(path, std::span<const uint8_t>(e.out));
  std::string sum = qvtest::Capture("sha256sum '" + path + "'").substr(0, 64);
  EXPECT_EQ(sum, "3060bb984027a071e1424a1b7527aabdcc2167e4f802c9ee2dd2adf00f4da20c");
}

}  // namespace

namespace {

// Found by the round-trip fuzz target: a stream whose coder ends with pending bits after a final 1. The
// decoder must read no more than its lookahead past the end, so the encoder writes those bits out.
TEST(Mp3Regression, PendingBitsAtTheEnd) {
  Bytes mp3 = ReadFile(std::string(QV_SOURCE_DIR) + "/engine/QvPipeLib/LinkNodes/PackMP3/tests/data/pending-bits.mp3");
  ASSERT_FALSE(mp3.empty());
  Result e = Encode(mp3);
  ASSERT_TRUE(e.ok && e.level == 0) << e.code;
  Result d = Decode(e.out, static_cast<long long>(mp3.size()));
  ASSERT_TRUE(d.ok) << d.code;
  EXPECT_EQ(d.out, mp3);
}

}  // namespace

namespace {

// Found by the round-trip fuzz target: channel 1 does not switch windows where channel 0 switches with
// block type 0; the block types agree, the flags do not, and both must travel.
TEST(Mp3Regression, WindowSwitchingDiffersWithEqualBlockTypes) {
  Bytes mp3 = ReadFile(std::string(QV_SOURCE_DIR) + "/engine/QvPipeLib/LinkNodes/PackMP3/tests/data/switch-flags.mp3");
  ASSERT_FALSE(mp3.empty());
  Result e = Encode(mp3);
  ASSERT_TRUE(e.ok && e.level == 0) << e.code;
  Result d = Decode(e.out, static_cast<long long>(mp3.size()));
  ASSERT_TRUE(d.ok) << d.code;
  EXPECT_EQ(d.out, mp3);
}

}  // namespace
