// The log arithmetic coder on its own: decisions come back as coded over many contexts and biases,
// segments follow one another without lengths, and the byte-level rules (the empty segment, 0x00 after
// two 0xFF and carries into it, the MPS flip at state 0) hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "QvJzipTestKit.h"
#include "QvPipeLib/LinkNodes/Jzip/QvLogCoder.h"
#include "QvPipeLib/LinkNodes/Jzip/QvLogTables.h"

using namespace QvPipeLib;
using QvJzipTest::Sink;
using QvJzipTest::Source;

namespace {

struct Decision {
  int context;
  int bit;
};

// Codes each list as one segment, back to back, then decodes them all from the one byte string and
// checks every bit and that the decoder ends exactly at the end of the bytes.
void RoundTrip(const std::vector<std::vector<Decision>>& segments, int contexts, bool equalContext0) {
  Sink sink;
  _acState* enc = createnc(&Sink::Put, &sink, contexts);
  ASSERT_NE(enc, nullptr);
  if (equalContext0) setstate(enc, 0, kLogEqualState, 0);
  for (const auto& seg : segments) {
    initenc(enc);
    for (const Decision& d : seg) encode(enc, d.context, d.bit);
    flushenc(enc);
  }
  delenc(enc);

  Source src{&sink.bytes};
  _acState* dec = creatdec(&Source::Get, &src, contexts);
  ASSERT_NE(dec, nullptr);
  if (equalContext0) setstate(dec, 0, kLogEqualState, 0);
  for (size_t s = 0; s < segments.size(); ++s) {
    initdec(dec);
    for (size_t i = 0; i < segments[s].size(); ++i) {
      int bit = decode(dec, segments[s][i].context);
      if (bit != segments[s][i].bit) {
        deldec(dec);
        FAIL() << "segment " << s << " decision " << i << " context " << segments[s][i].context;
      }
    }
    flushdec(dec);
  }
  deldec(dec);
  EXPECT_EQ(src.pos, sink.bytes.size());
}

std::vector<Decision> Biased(size_t n, int contexts, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<double> p(static_cast<size_t>(contexts));
  for (auto& x : p) {
    double r = std::uniform_real_distribution<double>(0, 1)(rng);
    x = r < 0.3 ? r * r * r : (r < 0.6 ? 1 - r * r * r : r);  // many strongly biased contexts
  }
  std::vector<Decision> out;
  std::uniform_int_distribution<int> ctx(0, contexts - 1);
  std::uniform_real_distribution<double> u(0, 1);
  int c = 0;
  for (size_t i = 0; i < n; ++i) {
    if (u(rng) < 0.3) c = ctx(rng);  // runs in one context as well as frequent switches
    out.push_back({c, u(rng) < p[static_cast<size_t>(c)] ? 1 : 0});
  }
  return out;
}

TEST(LogCoder, BiasedRunsOverManyContextsRoundTrip) {
  struct Case {
    size_t decisions;
    int contexts;
    uint32_t seed;
  };
  for (const Case& c : {Case{200000, 1, 1}, Case{200000, 7, 2}, Case{300000, 300, 3}, Case{100000, 7083, 4},
                        Case{50000, 2, 5}}) {
    SCOPED_TRACE(c.seed);
    RoundTrip({Biased(c.decisions, c.contexts, c.seed)}, c.contexts, false);
  }
}

TEST(LogCoder, ExtremeRunsRoundTrip) {
  // Long runs of one value, then of the other, then alternation: every adaptation path of a state.
  std::vector<Decision> d;
  for (int i = 0; i < 100000; ++i) d.push_back({0, 0});
  for (int i = 0; i < 100000; ++i) d.push_back({0, 1});
  for (int i = 0; i < 50000; ++i) d.push_back({0, i & 1});
  for (int i = 0; i < 50000; ++i) d.push_back({1, (i % 37) == 0});
  RoundTrip({d}, 2, false);
}

TEST(LogCoder, EmptySegmentIsTwoZeroBytes) {
  Sink sink;
  _acState* enc = createnc(&Sink::Put, &sink, 4);
  initenc(enc);
  flushenc(enc);
  delenc(enc);
  EXPECT_EQ(sink.bytes, (std::vector<uint8_t>{0, 0}));
  RoundTrip({{}, {}, {{1, 1}}, {}}, 4, false);
}

TEST(LogCoder, BackToBackSegmentsKeepContextStates) {
  std::vector<std::vector<Decision>> segs;
  for (uint32_t s = 0; s < 40; ++s) segs.push_back(Biased(s * 97 % 3000, 50, s + 10));
  RoundTrip(segs, 50, true);
}

TEST(LogCoder, EqualProbabilityContextCostsOneBitPerBit) {
  std::mt19937 rng(7);
  std::vector<Decision> d;
  for (int i = 0; i < 80000; ++i) d.push_back({0, static_cast<int>(rng() & 1)});
  Sink sink;
  _acState* enc = createnc(&Sink::Put, &sink, 1);
  setstate(enc, 0, kLogEqualState, 0);
  initenc(enc);
  for (const auto& x : d) encode(enc, x.context, x.bit);
  EXPECT_EQ(enc->ctx[0].s, kLogEqualState);
  flushenc(enc);
  EXPECT_EQ(enc->ctx[0].s, kLogEqualState);
  EXPECT_EQ(enc->ctx[0].m, 0);
  delenc(enc);
  EXPECT_NEAR(static_cast<double>(sink.bytes.size()), 10000.0, 10.0);
  RoundTrip({d}, 1, true);
}

TEST(LogCoder, ElevenLpsAtStateZeroFlipTheMps) {
  Sink sink;
  _acState* enc = createnc(&Sink::Put, &sink, 1);
  initenc(enc);
  for (int i = 0; i < 10; ++i) encode(enc, 0, 1);
  EXPECT_EQ(enc->ctx[0].m, 0);
  encode(enc, 0, 1);
  EXPECT_EQ(enc->ctx[0].m, 1);
  EXPECT_EQ(enc->ctx[0].k, 0);
  flushenc(enc);
  delenc(enc);
  std::vector<Decision> d(11, Decision{0, 1});
  RoundTrip({d}, 1, false);
}

TEST(LogCoder, RunsOfFfAreBrokenByAStuffingByte) {
  // Search seeds for a stream holding two 0xFF; it must carry a stuffing byte and decode.
  bool saw = false;
  for (uint32_t seed = 1; seed < 400 && !saw; ++seed) {
    std::vector<Decision> d = Biased(20000, 3, seed);
    Sink sink;
    _acState* enc = createnc(&Sink::Put, &sink, 3);
    initenc(enc);
    for (const auto& x : d) encode(enc, x.context, x.bit);
    flushenc(enc);
    delenc(enc);
    const auto& b = sink.bytes;
    for (size_t i = 0; i + 2 < b.size(); ++i) {
      if (b[i] == 0xFF && b[i + 1] == 0xFF) {
        ASSERT_LE(b[i + 2], 1) << "two 0xFF not followed by a stuffing byte";
        saw = true;
      }
    }
    if (saw) RoundTrip({d}, 3, false);
  }
  EXPECT_TRUE(saw);
}

// A carry from an LPS addition into held bytes, from a register of all ones.
// (At A = 0 the LPS itself emits nothing, so the held bytes are all there is.)
std::vector<uint8_t> CarryInto(std::vector<uint8_t> held) {
  _acState* st = createnc(&Sink::Put, nullptr, 1);
  initenc(st);
  std::copy(held.begin(), held.end(), st->out);
  st->held = static_cast<int>(held.size());
  st->C = 0xFFFFFFFFu;
  st->A = 0;
  encode(st, 0, 1);  // LPS at state 0: adds the MPS width, which overflows the register
  std::vector<uint8_t> out(st->out, st->out + st->held);
  delenc(st);
  return out;
}

TEST(LogCoder, CarriesStopAtTheStuffedByte) {
  struct Case {
    std::vector<uint8_t> before, after;
  };
  for (const Case& c : {
           Case{{0x12, 0xFF, 0xFF, 0x00}, {0x12, 0xFF, 0xFF, 0x01}},        // into the stuffing byte
           Case{{0x12, 0x34, 0xFF}, {0x12, 0x35, 0x00}},                    // through one 0xFF
           Case{{0x12, 0xFF, 0xFE}, {0x12, 0xFF, 0xFF, 0x00}},              // makes two 0xFF
           Case{{0xFF, 0xFE, 0xFF}, {0xFF, 0xFF, 0x00, 0x00}},              // makes two 0xFF behind
           Case{{0x12, 0xFF, 0xFF, 0x00, 0xFF}, {0x12, 0xFF, 0xFF, 0x01, 0x00}},
       }) {
    std::vector<uint8_t> got = CarryInto(c.before);
    EXPECT_EQ(got, c.after);
  }
}

TEST(LogCoder, AntiLogTableIsStrictlyDecreasingThroughItsFixedPoints) {
  EXPECT_EQ(kAlogTable[0], 8192);
  EXPECT_EQ(kAlogTable[1], 8189);
  EXPECT_EQ(kAlogTable[256], 6891);
  EXPECT_EQ(kAlogTable[512], 5796);
  EXPECT_EQ(kAlogTable[768], 4874);
  EXPECT_EQ(kAlogTable[1023], 4100);
  for (int i = 1; i < 1024; ++i) ASSERT_LT(kAlogTable[i], kAlogTable[i - 1]) << i;
  EXPECT_EQ(kLogTable[0], 0);
  EXPECT_EQ(kLogTable[4095], 1024 - 1);  // 8191 lies between entries 0 and 1
  EXPECT_EQ(kCharTable[0], 9);
  EXPECT_EQ(kCharTable[1], 8);
  EXPECT_EQ(kCharTable[511], 0);
}

}  // namespace
