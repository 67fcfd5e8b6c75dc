// A member larger than 4 GiB, generated on the fly: our Deflate output (chunked, eight coders) is fed
// straight into our Inflate in pieces, and both sides check counts and a running checksum as they
// stream, so no 32-bit size or offset survives unnoticed and nothing is held in memory.
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include "QvLib/QvError.h"
#include "QvPipeLib/LinkNodes/Deflate/QvDeflateChunked.h"
#include "QvPipeLib/LinkNodes/Deflate/QvInflateCore.h"

using namespace QvPipeLib;

namespace {

constexpr uint64_t kTotal = (uint64_t{4} << 30) + 123457;

// A 4 KiB random pattern repeated, with the offset written into the first 8 bytes of every MiB, so
// the bytes depend on their position and a misplaced piece changes the checksum.
inline uint64_t Mix(uint64_t h, uint64_t v) { return (h ^ v) * 0x100000001B3ull + (h >> 29); }

struct Generator : QvDeflateSource {
  uint64_t pos = 0;
  uint64_t sum = 0;
  uint8_t pattern[4096];
  Generator() {
    uint64_t x = 88172645463325252ull;
    for (auto& b : pattern) {
      x ^= x << 13;
      x ^= x >> 7;
      x ^= x << 17;
      b = static_cast<uint8_t>(x);
    }
  }
  static void Make(uint64_t p, uint8_t* out, const uint8_t* pattern) {
    // One 8-byte word of the data at 8-aligned position p.
    std::memcpy(out, pattern + (p & 4095), 8);
    if ((p & 0xFFFFF) == 0) std::memcpy(out, &p, 8);
  }
  size_t Read(uint8_t* b, size_t n) override {
    n = static_cast<size_t>(std::min<uint64_t>(n, kTotal - pos)) & ~size_t{7};
    if (n == 0) n = static_cast<size_t>(kTotal - pos);  // the tail, shorter than a word
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
      Make(pos + i, b + i, pattern);
      uint64_t w;
      std::memcpy(&w, b + i, 8);
      sum = Mix(sum, w);
    }
    for (; i < n; ++i) {
      uint8_t w[8];
      Make((pos + i) & ~uint64_t{7}, w, pattern);
      b[i] = w[(pos + i) & 7];
      sum = Mix(sum, b[i]);
    }
    pos += n;
    return n;
  }
};

// Hands compressed bytes from the encoder thread to the decoder thread, bounded.
struct Channel : QvDeflateSink, QvInflateInput {
  std::mutex m;
  std::condition_variable cv;
  std::deque<std::vector<uint8_t>> q;
  std::vector<uint8_t> current;
  bool closed = false;
  void Write(const uint8_t* d, size_t n, unsigned) override {
    if (!n) return;
    std::unique_lock<std::mutex> l(m);
    cv.wait(l, [&] { return q.size() < 64; });
    q.emplace_back(d, d + n);
    cv.notify_all();
  }
  void Close() {
    std::lock_guard<std::mutex> l(m);
    closed = true;
    cv.notify_all();
  }
  bool Next(const uint8_t*& b, const uint8_t*& e) override {
    std::unique_lock<std::mutex> l(m);
    cv.wait(l, [&] { return !q.empty() || closed; });
    if (q.empty()) return false;
    current = std::move(q.front());
    q.pop_front();
    cv.notify_all();
    b = current.data();
    e = b + current.size();
    return true;
  }
};

// Folds the output the same way the generator folded its input (words while 8-aligned).
struct Checker : QvInflateOutput {
  uint64_t n = 0;
  uint64_t sum = 0;
  void Write(const uint8_t* d, size_t k) override {
    size_t i = 0;
    for (; i < k && ((n + i) & 7); ++i) Tail(d[i], n + i);
    for (; i + 8 <= k; i += 8) {
      uint64_t w;
      std::memcpy(&w, d + i, 8);
      if (n + i + 8 <= kTotal - kTotal % 8) {
        sum = Mix(sum, w);
      } else {
        for (int j = 0; j < 8; ++j) Tail(d[i + j], n + i + j);
      }
    }
    for (; i < k; ++i) Tail(d[i], n + i);
    n += k;
  }
  // Bytes past the last whole word are folded one by one; a word split by a write is rebuilt.
  void Tail(uint8_t b, uint64_t p) {
    if (p >= kTotal - kTotal % 8) {
      sum = Mix(sum, b);
      return;
    }
    part[p & 7] = b;
    if ((p & 7) == 7) {
      uint64_t w;
      std::memcpy(&w, part, 8);
      sum = Mix(sum, w);
    }
  }
  uint8_t part[8] = {};
};

}  // namespace

TEST(DeflateLarge, MemberOver4GiBStreamsThroughDeflateAndInflate) {
  Generator gen;
  Channel ch;
  QvDeflateChunked coder;
  coder.Reset(static_cast<int64_t>(kTotal), 1, kDeflate, 8);
  uint64_t written = 0;
  std::exception_ptr failure;
  std::thread enc([&] {
    try {
      written = coder.Run(gen, ch);
    } catch (...) {
      failure = std::current_exception();
    }
    ch.Close();
  });
  QvInflateCore core;
  Checker check;
  core.Run(ch, check);
  enc.join();
  ASSERT_FALSE(failure);
  EXPECT_EQ(coder.BytesRead(), kTotal);
  EXPECT_EQ(check.n, kTotal);
  EXPECT_EQ(core.BytesOut(), kTotal);
  EXPECT_EQ(core.BytesIn(), written);
  EXPECT_EQ(check.sum, gen.sum);
}
