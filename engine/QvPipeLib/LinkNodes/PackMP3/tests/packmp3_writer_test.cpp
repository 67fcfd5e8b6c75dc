// The MP3 decoder's granule writer: the lengths the decoder counts without writing match the bits the
// writer packs for every table, the writer on a pool thread packs exactly what it packs inline across
// many batches, a writer dropped halfway stops cleanly, whole files decode the same with and without
// the thread (short files pack inline, longer ones on the thread), as do hostile streams of many frames,
// and several decodes at once finish while every pool thread is busy.
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "QvMp3TestKit.h"
#include "QvPipeLib/LinkNodes/PackMP3/QvMp3ErrorCodes.h"
#include "QvPipeLib/LinkNodes/PackMP3/QvMp3GranuleWriter.h"
#include "QvPipeLib/LinkNodes/PackMP3/QvMp3HuffmanTables.h"
#include "QvPipeLib/Pipe/QvNodeThreadPool.h"

using namespace qvmp3test;
using namespace qvmp3;

namespace {

// A record of random values that a decoder could have found: regions on even lines, big values below
// each table's alphabet, linbits within the table's width, count1 magnitudes of 0 and 1.
void RandomRecord(std::mt19937& rng, int ts1, int ts2, int ts3, granule_record& r) {
  std::memset(r.mag, 0, sizeof r.mag);
  std::memset(r.sign, 0, sizeof r.sign);
  std::memset(r.lin, 0, sizeof r.lin);
  const int bv = 2 * static_cast<int>(rng() % 289);
  const int r1 = 2 * static_cast<int>(rng() % (bv / 2 + 1));
  const int r2 = r1 + 2 * static_cast<int>(rng() % ((bv - r1) / 2 + 1));
  int quads = static_cast<int>(rng() % ((576 - bv) / 4 + 1));
  r.tsel[0] = static_cast<unsigned char>(ts1);
  r.tsel[1] = static_cast<unsigned char>(ts2);
  r.tsel[2] = static_cast<unsigned char>(ts3);
  r.count1_table = static_cast<unsigned char>(rng() & 1);
  r.region1 = static_cast<int16_t>(r1);
  r.region2 = static_cast<int16_t>(r2);
  r.bv_end = static_cast<int16_t>(bv);
  r.end = static_cast<int16_t>(bv + 4 * quads);
  for (int i = 0; i < bv; i++) {
    const int ts = r.tsel[i < r1 ? 0 : (i < r2 ? 1 : 2)];
    const huffman_pair_table& t = bv_enc_table[ts];
    if (t.codes == nullptr) continue;
    // small values mostly, the largest often enough to reach the linbits
    const int v = rng() % 3 == 0 ? t.xlen - 1 : static_cast<int>(rng() % static_cast<unsigned>(t.xlen));
    r.mag[i + 1] = static_cast<unsigned char>(v);
    r.sign[i + 1] = static_cast<unsigned char>(rng() & 1);
    if (v == 15 && t.linbits > 0) r.lin[i + 1] = static_cast<uint16_t>(rng() & ((1u << t.linbits) - 1));
  }
  for (int i = bv; i < r.end; i++) {
    r.mag[i + 1] = static_cast<unsigned char>(rng() & 1);
    r.sign[i + 1] = static_cast<unsigned char>(rng() & 1);
  }
}

TEST(Mp3GranuleWriter, CountedLengthsMatchTheWrittenBits) {
  std::mt19937 rng(7);
  granule_record r;
  for (int ts = 0; ts < 32; ts++) {
    if (ts == 4 || ts == 14) continue;
    for (int round = 0; round < 20; round++) {
      const int other = static_cast<int>(rng() % 32);
      RandomRecord(rng, ts, other == 4 || other == 14 ? 0 : other, ts, r);
      huffman_writer w(1024);
      const int written = huffman_part(r, &w);
      ASSERT_EQ(written, w.getbitpos()) << ts;
      ASSERT_EQ(huffman_bits(r), written) << ts;
      ASSERT_EQ(huffman_part(r, nullptr), written) << ts;
    }
  }
}

// The same granules and fields through a writer; its bytes and bit count.
std::vector<unsigned char> Pack(bool threaded, int granules, int64_t& bits, int64_t& counted) {
  std::mt19937 rng(11);
  granule_writer w(1 << 16, threaded);
  counted = 0;
  for (int g = 0; g < granules; g++) {
    for (int f = 0; f < static_cast<int>(rng() % 40); f++) {
      const int n = static_cast<int>(rng() % 33);
      w.bits(static_cast<uint32_t>(rng()), n);  // bits above n must not be taken
      counted += n;
    }
    granule_record& r = w.record();
    const int ts = 1 + static_cast<int>(rng() % 31);
    RandomRecord(rng, ts == 4 || ts == 14 ? 15 : ts, 24, 13, r);
    counted += huffman_bits(r);
    w.huffman();
  }
  w.bits(1, 1);
  counted += 1;
  return w.finish(bits);
}

TEST(Mp3GranuleWriter, ThreadPacksWhatInlinePacks) {
  // batches of 16: left for finish without waking the writer are one (17), two (33) and none (49)
  for (int granules : {0, 1, 15, 16, 17, 33, 48, 49, 64, 333}) {
    int64_t bits_inline = 0, bits_thread = 0, counted = 0;
    std::vector<unsigned char> a = Pack(false, granules, bits_inline, counted);
    EXPECT_EQ(bits_inline, counted) << granules;
    std::vector<unsigned char> b = Pack(true, granules, bits_thread, counted);
    EXPECT_EQ(bits_thread, counted) << granules;
    EXPECT_EQ(a, b) << granules;
    EXPECT_EQ(static_cast<int64_t>(a.size()), (bits_inline + 7) / 8);
  }
}

TEST(Mp3GranuleWriter, DroppedHalfwayStops) {
  std::mt19937 rng(3);
  for (int granules : {0, 5, 100}) {
    granule_writer w(4096, true);
    for (int g = 0; g < granules; g++) {
      RandomRecord(rng, 24, 24, 24, w.record());
      w.huffman();
    }
    // destroyed without finish, as when the decoder refuses its stream
  }
}

TEST(Mp3GranuleWriter, FilesDecodeTheSameShortAndLong) {
  // the base fixture has well over the frames that start the thread; its first frames alone (a file of
  // its own, cut at a frame boundary) stay under them and pack inline
  const Bytes& mp3 = BaseMp3();
  ASSERT_FALSE(mp3.empty());
  std::vector<size_t> frames = FrameOffsets(mp3);
  ASSERT_GT(frames.size(), 40u);
  for (size_t keep : {size_t{8}, size_t{12}, frames.size()}) {
    Bytes part(mp3.begin(), keep < frames.size() ? mp3.begin() + static_cast<std::ptrdiff_t>(frames[keep]) : mp3.end());
    Result packed = Encode(part);
    ASSERT_TRUE(packed.ok) << keep << " " << packed.code;
    Result back = Decode(packed.out);
    ASSERT_TRUE(back.ok) << keep << " " << back.code;
    EXPECT_EQ(back.out, part) << keep;
  }
}

TEST(Mp3GranuleWriter, DamageAfterManyFramesEndsCleanly) {
  // damage deep in the main data: the decoder refuses while its writer thread is busy
  Result packed = Encode(BaseMp3());
  ASSERT_TRUE(packed.ok);
  std::mt19937 rng(5);
  for (int round = 0; round < 24; round++) {
    Bytes bad = packed.out;
    const size_t at = bad.size() / 2 + rng() % (bad.size() / 2);
    bad.resize(at);
    for (int i = 0; i < 64; i++) bad.push_back(static_cast<uint8_t>(rng()));
    Result r = Decode(bad);
    // refused as damaged or cut (pipe codes 7015 and 7006), from whichever side found it
    if (!r.ok) {
      const int pipe = PipeCodeOf(r.code);
      EXPECT_TRUE(pipe == 7015 || pipe == 7006) << r.code;
    }
  }
}

TEST(Mp3GranuleWriter, ManyDecodesWhileThePoolIsBusy) {
  // every pool thread there is kept busy, and several members decode at once through their nodes (as
  // an archive's members do), one of them damaged halfway: each writer still gets a thread of its own,
  // every whole stream comes back, and the damaged one is refused
  Result packed = Encode(BaseMp3());
  ASSERT_TRUE(packed.ok);
  Bytes bad(packed.out.begin(), packed.out.begin() + static_cast<std::ptrdiff_t>(packed.out.size() * 2 / 3));
  for (int i = 0; i < 64; i++) bad.push_back(static_cast<uint8_t>(i * 37));

  // tasks that hold a pool thread each until released (on every way out of the test)
  struct Busy {
    std::mutex lock;
    std::condition_variable released;
    bool release = false;
    std::vector<std::shared_ptr<QvPipeLib::QvNodeTask>> tasks;
    ~Busy() {
      {
        std::lock_guard<std::mutex> l(lock);
        release = true;
      }
      released.notify_all();
      for (auto& task : tasks) task->Wait();
    }
  } busy;
  auto& pool = QvPipeLib::QvNodeThreadPool::Instance();
  // the idle threads earlier tests left, and some more
  for (int i = pool.IdleCount() + 2; i > 0; i--)
    busy.tasks.push_back(pool.Start([&busy] {
      std::unique_lock<std::mutex> l(busy.lock);
      busy.released.wait(l, [&busy] { return busy.release; });
    }));

  constexpr int kMembers = 6;
  std::vector<Bytes> out(kMembers);
  std::vector<int> code(kMembers, -1);
  std::vector<std::thread> members;
  for (int m = 0; m < kMembers; m++)
    members.emplace_back([&, m] { code[m] = UnpackNode(m == 0 ? bad : packed.out, &out[m], 1 << 24); });
  for (std::thread& t : members) t.join();

  EXPECT_NE(code[0], 0);
  for (int m = 1; m < kMembers; m++) {
    EXPECT_EQ(code[m], 0) << m;
    EXPECT_EQ(out[m], BaseMp3()) << m;
  }
}

}  // namespace
