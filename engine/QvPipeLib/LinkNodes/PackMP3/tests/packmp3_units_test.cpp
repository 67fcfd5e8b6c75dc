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
  // alphabets searched with a multiplication a symbol and ones searched after a division, with
  // escapes down to order -1 and exclusions; the small alphabets (up to 16 symbols) escape on a path
  // of their own, here with orders 0 to 3
  struct Case {
    int symbols, contexts, order;
  };
  for (const Case& k : {Case{40, 40, 2}, Case{16, 16, 2}, Case{289, 2, 1}, Case{257, 256, 0}, Case{2, 16, 2},
                        Case{5, 5, 1}, Case{11, 4, 3}, Case{16, 3, 0}, Case{17, 17, 2}}) {
    SCOPED_TRACE(k.symbols);
    std::vector<int> values, bits;
    uint32_t seed = 5;
    for (int i = 0; i < 20000; i++) {
      seed = seed * 1103515245u + 12345u;
      // skewed, with rare symbols
      int v = (seed >> 16) % 100 < 70 ? static_cast<int>((seed >> 20) % 3) : static_cast<int>((seed >> 8) % k.symbols);
      v %= k.symbols;
      values.push_back(v);
      bits.push_back(((seed >> 12) & 7) == 0);
    }
    auto context = [&](size_t i) { return i > 0 ? values[i - 1] % k.contexts : 0; };
    memstream out;
    {
      aricoder enc(&out, 1);
      model_s m(k.symbols, k.contexts, k.order, 511);
      model_b b(2, 3, 511);
      for (size_t i = 0; i < values.size(); i++) {
        m.shift_context(context(i));
        m.encode(&enc, values[i]);
        b.shift_context(bits[i]);
        b.encode(&enc, bits[i]);
        if (i % 5000 == 0) m.flush_model(1);
      }
    }
    EXPECT_LT(out.data().size(), values.size());
    memstream in(out.data().data(), out.data().size());
    aricoder dec(&in, 0);
    model_s m(k.symbols, k.contexts, k.order, 511);
    model_b b(2, 3, 511);
    for (size_t i = 0; i < values.size(); i++) {
      m.shift_context(context(i));
      ASSERT_EQ(m.decode(&dec), values[i]) << i;
      b.shift_context(bits[i]);
      ASSERT_EQ(b.decode(&dec), bits[i]) << i;
      if (i % 5000 == 0) m.flush_model(1);
    }
  }
}

// The coder's steps as the classic loops take them, a bit at a time, to hold the coder to.
class BitSerialDecoder {
 public:
  explicit BitSerialDecoder(const std::vector<uint8_t>& in) : in_(in) {
    for (int i = 0; i < 31; i++) code_ = (code_ << 1) | bit();
  }
  uint32_t count(uint32_t scale) {
    step_ = (high_ - low_ + 1) / scale;
    uint32_t c = (code_ - low_) / step_;
    return c >= scale ? scale - 1 : c;
  }
  void decode(uint32_t l, uint32_t h) {
    high_ = low_ + step_ * h - 1;
    low_ = low_ + step_ * l;
    while (low_ >= 0x40000000u || high_ < 0x40000000u) {
      if (low_ >= 0x40000000u) {
        low_ -= 0x40000000u;
        high_ -= 0x40000000u;
        code_ -= 0x40000000u;
      }
      low_ <<= 1;
      high_ = (high_ << 1) | 1;
      code_ = (code_ << 1) | bit();
    }
    while (low_ >= 0x20000000u && high_ < 0x60000000u) {
      low_ = (low_ - 0x20000000u) << 1;
      high_ = ((high_ - 0x20000000u) << 1) | 1;
      code_ = ((code_ - 0x20000000u) << 1) | bit();
    }
  }
  bool truncated() const { return pos_ > in_.size() * 8 + 32; }

 private:
  uint32_t bit() {
    size_t byte = pos_ / 8;
    uint32_t b = byte < in_.size() ? (in_[byte] >> (7 - pos_ % 8)) & 1 : 0;
    pos_++;
    return b;
  }
  const std::vector<uint8_t>& in_;
  size_t pos_ = 0;
  uint32_t low_ = 0, high_ = 0x7FFFFFFF, code_ = 0, step_ = 0;
};

// Random bytes put the code outside the interval too: the coder must still take the loops' values, give
// up (code 26) where they would read past the lookahead, and find with its division-free helpers the
// counts and bits decode_count gives.
TEST(Mp3Coder, DecoderTakesTheBitSerialStepsOnAnyInput) {
  uint32_t seed = 7;
  auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
  for (int round = 0; round < 40; round++) {
    std::vector<uint8_t> in(static_cast<size_t>(8 + round * 13));
    for (uint8_t& b : in) b = static_cast<uint8_t>(next() >> 24);
    memstream stream(in.data(), in.size());
    aricoder dec(&stream, 0);
    BitSerialDecoder ref(in);
    bool gave_up = false;
    for (int event = 0; event < 4000 && !gave_up; event++) {
      uint32_t scale = next() % 4 == 0 ? 2048 + next() % 150000 : 2 + next() % 2000;
      symbol s{0, 0, scale};
      uint32_t want = ref.count(scale);
      uint32_t offset = dec.decode_offset(scale);
      uint32_t count = dec.decode_count(&s);
      ASSERT_EQ(count, want) << round << " " << event;
      ASSERT_LE(count * dec.step(), offset);
      if (count + 1 < scale) {
        ASSERT_GT((count + 1) * dec.step(), offset);
      }
      uint32_t l = count - next() % (count + 1), h = count + 1 + next() % (scale - count);
      ref.decode(l, h);
      try {
        s = symbol{l, h, scale};
        dec.decode(&s);
      } catch (const errorinfo& e) {
        EXPECT_EQ(e.code, 26);
        EXPECT_TRUE(ref.truncated()) << round << " " << event;
        gave_up = true;
        continue;
      }
      ASSERT_FALSE(ref.truncated()) << round << " " << event;
    }
  }
}

// decode_bit answers what decode_count, compared with the count of 0, answers, and moves the same way.
TEST(Mp3Coder, BinaryDecodeMatchesTheCountedOne) {
  uint32_t seed = 11;
  auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
  std::vector<uint8_t> in(8192);
  for (uint8_t& b : in) b = static_cast<uint8_t>(next() >> 24);
  memstream a(in.data(), in.size()), b(in.data(), in.size());
  aricoder one(&a, 0), two(&b, 0);
  for (int event = 0; event < 20000; event++) {
    uint32_t c0 = 1 + next() % 600, c1 = 1 + next() % 600, scale = c0 + c1;
    symbol s{0, 0, scale};
    uint32_t count = two.decode_count(&s);
    int want = count < c0 ? 0 : 1;
    s = want ? symbol{c0, scale, scale} : symbol{0, c0, scale};
    two.decode(&s);
    ASSERT_EQ(one.decode_bit(c0, scale), want) << event;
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

// Packs a committed file of tests/data and unpacks it again, which must give the file; packed: the stream.
void RoundTripDataFile(const std::string& name, Bytes* packed) {
  Bytes mp3 = ReadFile(std::string(QV_SOURCE_DIR) + "/engine/QvPipeLib/LinkNodes/PackMP3/tests/data/" + name);
  ASSERT_FALSE(mp3.empty());
  Result e = Encode(mp3);
  ASSERT_TRUE(e.ok && e.level == 0) << e.code;
  Result d = Decode(e.out, static_cast<long long>(mp3.size()));
  ASSERT_TRUE(d.ok) << d.code;
  EXPECT_EQ(d.out, mp3);
  if (packed != nullptr) *packed = e.out;
}

// A small committed lame file and the SHA-256 of its packed stream: any change of a model, a context or
// a step of the format changes the stream.
TEST(Mp3Golden, PackedStreamIsStable) {
  Bytes packed;
  ASSERT_NO_FATAL_FAILURE(RoundTripDataFile("golden.mp3", &packed));
  ASSERT_FALSE(packed.empty());
  std::string path = FixtureDir() + "/golden.pmp";
  qvtest::WriteAll(path, std::span<const uint8_t>(packed));
  std::string sum = qvtest::Capture("sha256sum '" + path + "'").substr(0, 64);
  EXPECT_EQ(sum, "3060bb984027a071e1424a1b7527aabdcc2167e4f802c9ee2dd2adf00f4da20c");
}

// Files the round-trip fuzz target found; each must come back byte for byte:
// - pending-bits: the coder ends with pending bits after a final 1; the decoder must read no more than
//   its lookahead past the end, so the encoder writes those bits out;
// - switch-flags: channel 1 does not switch windows where channel 0 switches with block type 0; the
//   block types agree, the flags do not, and both must travel.
TEST(Mp3Regression, FuzzFindingsRoundTrip) {
  for (const char* name : {"pending-bits.mp3", "switch-flags.mp3"}) {
    SCOPED_TRACE(name);
    RoundTripDataFile(name, nullptr);
  }
}

}  // namespace
