// The progress, CRC and line-end nodes inside real pipes.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "QvLib/QvCrc32.h"
#include "QvLib/QvMsgQueue.h"
#include "QvLib/QvProgress.h"
#include "QvPipeLib/LinkNodes/Check/QvCrLfConverter.h"
#include "QvPipeLib/LinkNodes/Check/QvCrcCalculator.h"
#include "QvPipeLib/LinkNodes/Check/QvCrcProgress.h"
#include "QvPipeLib/LinkNodes/Check/QvProgressTracker.h"
#include "QvPipeLib/Pipe/QvPipe.h"
#include "QvPipeLib/SourceNodes/QvMemoryIn.h"
#include "QvPipeLib/TargetNodes/QvMemoryOut.h"
#include "QvPipeLib/TargetNodes/QvMemoryPipe.h"

using namespace QvPipeLib;
using QvLib::QvError;
using QvLib::QvErrorInfo;

namespace {

// Runs the check nodes in memory pipes and compares what comes out, and what the nodes counted,
// with known values or with a plain recount. Input is cut into pieces of chosen sizes, because
// results must not depend on where one buffer ends. Nodes of one test share a Fixture with the two
// message queues and the progress counter, so counts of several nodes add up there. A node that
// runs twice is reset in between.
std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }
std::string Text(const std::vector<uint8_t>& v) { return {v.begin(), v.end()}; }

std::vector<uint8_t> Pattern(size_t n) {
  std::vector<uint8_t> v(n);
  // The fixed start value makes the bytes the same on every run, so a failure can be repeated.
  uint32_t x = 7;
  for (auto& b : v) {
    x = x * 1103515245u + 12345u;
    // Bits 16 to 23 are taken because the low bits of such a generator repeat after very few
    // steps.
    b = static_cast<uint8_t>(x >> 16);
  }
  return v;
}

std::string Hex(const uint8_t* p, size_t n) {
  static const char* d = "0123456789abcdef";
  std::string s;
  for (size_t i = 0; i < n; ++i) s += {d[p[i] >> 4], d[p[i] & 15]};
  return s;
}

class Callback : public QvUICallBack {
 public:
  bool operator()(QvLib::QvThreadedMsgQueue&) override {
    thread = std::this_thread::get_id();
    // With abortAt 3 the first two calls answer true and the third false; 0 means that the
    // callback does not abort.
    return ++calls < abortAt || abortAt == 0;
  }
  std::atomic<int> calls{0};
  int abortAt = 0;
  std::thread::id thread;
};

struct Fixture {
  QvLib::QvThreadedMsgQueue q1, q2;
  QvLib::QvThreadedProgress progress{1000000};
};

}  // namespace

TEST(QvCrcCalculator, GivesTheCheckValueWhateverTheBufferBoundaries) {
  Fixture f;
  for (std::vector<size_t> pieces : std::vector<std::vector<size_t>>{{}, {1}, {2, 3}, {8}}) {
    QvCrcCalculator crc(f.q1, f.q2);
    EXPECT_EQ(Text(QvRunMemoryPipe({&crc}, Bytes("123456789"), pieces)), "123456789");
    // This is the published CRC-32 check value for the nine digits, so each way of cutting them
    // must give it.
    EXPECT_EQ(crc.GetCrc(), 0xCBF43926u);
  }
  const std::vector<uint8_t> big = Pattern(20 * 1024 * 1024 + 3);
  QvCrcCalculator crc(f.q1, f.q2);
  EXPECT_EQ(QvRunMemoryPipe({&crc}, big, {65536, 777}), big);
  // One call over the whole block gives the expected value, while the node built its own piece by
  // piece.
  EXPECT_EQ(crc.GetCrc(), QvLib::QvCrc32UpdatePortable(0, big.data(), big.size()));
  crc.ResetCrc();
  EXPECT_EQ(crc.GetCrc(), 0u);
}

TEST(QvCrcProgress, DecidesTextOrBinaryByTheShareOfTextBytes) {
  Fixture f;
  // The limit is a quarter of the text bytes, rounded down: for 100 text bytes 25 others still
  // pass and 26 do not. Without data 0 <= 0 holds, so an empty member is text, while a single zero
  // byte is binary.
  struct Case {
    size_t text, zeros;
    int attribute;
  } cases[] = {{100, 25, 1}, {100, 26, 0}, {0, 0, 1}, {0, 1, 0}, {4, 1, 1}};
  for (const Case& c : cases) {
    std::vector<uint8_t> data(c.text, 'a');
    // The zeros go into the middle of the text, so they are spread over the 7-byte pieces and not
    // found in the first one.
    data.insert(data.begin() + static_cast<long>(c.text / 2), c.zeros, 0);
    QvCrcProgress node(f.progress, f.q1, f.q2);
    QvRunMemoryPipe({&node}, data, {7});
    EXPECT_EQ(node.InternalFileAttribute(), c.attribute) << c.text << " " << c.zeros;
    EXPECT_EQ(node.TotalBytes(), static_cast<int64_t>(data.size()));
  }
}

TEST(QvCrcProgress, CountsTextBytesLikeTheSimpleRule) {
  const std::vector<uint8_t> data = Pattern(100000);
  // The lengths lie around the 64-byte step and the 255-step round: 16383 is one full round of 255
  // * 64 bytes and a tail of 63, and 16385 needs a second round of one step and a tail of 1.
  for (size_t n : {size_t{0}, size_t{1}, size_t{63}, size_t{64}, size_t{65}, size_t{16383}, size_t{16385}, data.size()}) {
    uint64_t expect = 0;
    for (size_t i = 0; i < n; ++i) expect += data[i] >= 7 && data[i] <= 127;
    EXPECT_EQ(QvCrcProgress::CountTextBytes(data.data(), n), expect) << n;
  }
}

TEST(QvCrcProgress, HashesSha1OnlyWhenAsked) {
  Fixture f;
  QvCrcProgress node(f.progress, f.q1, f.q2);
  QvRunMemoryPipe({&node}, {});
  QvLib::QvDigestValue v = node.GetSha1Hash();
  EXPECT_EQ(v.type, QvLib::kQvDigestSha1);
  EXPECT_EQ(Hex(v.value, 20), std::string(40, '0'));  // not wanted: untouched
  node.SetSha1Hash(true);
  // The first run left its output stream and sums behind, so the node is reset before it runs
  // again; the SHA-1 wish set above stays.
  node.ResetCrc();
  QvRunMemoryPipe({&node}, {});
  v = node.GetSha1Hash();
  // The SHA-1 of no data: OnEnd finishes the digest even when no buffer came through.
  EXPECT_EQ(Hex(v.value, 20), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
  node.ResetCrc();
  QvRunMemoryPipe({&node}, Bytes("abc"), {1});
  EXPECT_EQ(Hex(node.GetSha1Hash().value, 20), "a9993e364706816aba3e25717850c26c9cd0d89d");
  EXPECT_EQ(node.GetCrc(), QvLib::QvCrc32UpdatePortable(0, "abc", 3));
}

TEST(QvCrcProgress, CountsProgressAndCanTakeItBack) {
  Fixture f;
  f.progress.ResetToZero();
  QvCrcProgress node(f.progress, f.q1, f.q2);
  QvProgressTracker tracker(f.progress, f.q1, f.q2);
  // Both nodes see the same 1000 bytes and add them to one counter, which gives 2000; UndoProgress
  // then removes the 1000 of its own node and leaves the tracker's.
  QvRunMemoryPipe({&node, &tracker}, Pattern(1000), {300});
  EXPECT_EQ(f.progress.GetCurrentBytes(), 2000);
  node.UndoProgress();
  EXPECT_EQ(f.progress.GetCurrentBytes(), 1000);
}

TEST(QvCrcProgress, RunsItsCallbackOnItsOwnThreadAndAbortsWhenItSaysSo) {
  Fixture f;
  const std::vector<uint8_t> data = Pattern(1 << 20);
  Callback cb;
  QvCrcProgress node(f.progress, f.q1, f.q2);
  node.SetUICallback(&cb);
  QvRunMemoryPipe({&node}, data, {4096});
  // 1 MiB in pieces of 4096 bytes makes 256 buffers, with one call for each.
  EXPECT_EQ(cb.calls, 256);
  EXPECT_NE(cb.thread, std::this_thread::get_id());

  Callback abort;
  // The third buffer's call answers false, and OnBuffer turns that into the fatal error 7002.
  abort.abortAt = 3;
  node.ResetCrc();
  node.SetUICallback(&abort);
  QvErrorInfo e;
  try {
    QvRunMemoryPipe({&node}, data, {4096});
  } catch (const QvError& err) {
    e = err;
  }
  EXPECT_EQ(e.id, 7002);
  EXPECT_EQ(e.level, QvLib::kQvLevelFatal);
}

TEST(QvCheckNodes, PassOnAFailureOfTheSource) {
  Fixture f;
  // The first round sets the failure at 0 bytes, the second at 2 MiB, halfway through the data,
  // when the nodes have already passed buffers on.
  for (int where = 0; where < 2; ++where) {
    QvMemoryIn source(Pattern(4 << 20));
    source.SetPieceSizes({65536});
    source.FailAfter(where == 0 ? 0 : (2 << 20), [] { throw QvLib::QvSevereError(7007); });
    QvCrcProgress crc(f.progress, f.q1, f.q2);
    QvCrLfConverter crlf(f.q1, f.q2);
    QvProgressTracker tracker(f.progress, f.q1, f.q2);
    QvMemoryOut target;
    QvPipe pipe(f.q1, f.q2, source);
    pipe.AddNode(crc);
    pipe.AddNode(crlf);
    pipe.AddNode(tracker);
    pipe.SetTargetNode(target);
    Callback cb;
    QvErrorInfo e;
    try {
      pipe.Execute(cb);
    } catch (const QvError& err) {
      e = err;
    }
    // The source's own id and level must come out of Execute, not a follow-on error from a node
    // behind it.
    EXPECT_EQ(e.id, 7007);
    EXPECT_EQ(e.level, QvLib::kQvLevelSevere);
  }
}

TEST(QvCrLfConverter, ConvertsLineEndsOfTextOnly) {
  Fixture f;
  struct Case {
    std::vector<std::string> pieces;
    std::string out;
  } cases[] = {
      {{"a\nb"}, "a\r\nb"},  // a first piece of 3 bytes is still converted
      {{"a\rb"}, "a\r\nb"},
      {{"a\r\nb"}, "a\r\nb"},
      {{"ab\r"}, "ab\r"},  // a CR at the very end stays alone
      {{"x\n\n\r\r"}, "x\r\n\r\n\r\n\r"},
      {{"a\r", "\nb"}, "a\r\nb"},  // CR LF across a buffer boundary stays CR LF
      {{"a\r", "b"}, "a\r\nb"},    // a CR at a boundary followed by b gains its LF
      {{"line1\n", "line2\n"}, "line1\r\nline2\r\n"},
      {{"%pdf-1.4\nx\n"}, "%pdf-1.4\nx\n"},  // PDF: unchanged
      {{"{\\RTF1 a\n}"}, "{\\RTF1 a\n}"},   // RTF: unchanged
      {{"%pdf\n"}, "%pdf\r\n"},              // too short for the signature test
      {{std::string("ab\0cd\nef", 8)}, std::string("ab\0cd\nef", 8)},  // binary in the first 80 bytes
      {{"text\n", std::string("\0\n", 2)}, std::string("text\r\n\0\r\n", 9)},  // only the first piece decides
  };
  for (const Case& c : cases) {
    std::string in;
    std::vector<size_t> sizes;
    for (const std::string& p : c.pieces) {
      in += p;
      // The sizes repeat the case's split, so a CR and its LF fall into different buffers exactly
      // where the case puts them.
      sizes.push_back(p.size());
    }
    QvCrLfConverter conv(f.q1, f.q2);
    EXPECT_EQ(Text(QvRunMemoryPipe({&conv}, Bytes(in), sizes)), c.out) << in;
  }
}

TEST(QvCrLfConverter, IsReusableAfterReset) {
  Fixture f;
  QvCrLfConverter conv(f.q1, f.q2);
  EXPECT_EQ(Text(QvRunMemoryPipe({&conv}, Bytes("a\nb"))), "a\r\nb");
  conv.Reset();
  // The first run converted its data, but 0x01 is not text, so this LF must stay alone: the
  // decision is made anew after Reset.
  EXPECT_EQ(Text(QvRunMemoryPipe({&conv}, Bytes(std::string("\x01\n", 2)))), std::string("\x01\n", 2));
  conv.Reset();
  EXPECT_TRUE(QvRunMemoryPipe({&conv}, {}).empty());
}
