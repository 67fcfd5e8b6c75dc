// The add pipe and its corked target: nothing reaches the output before the uncork, a terminated
// corked pipe writes nothing, a failed write stops the member with 7008 and message 433, the node
// order for each method and cipher, MP3 and JPEG data checked by decoding it again, and the add
// callback's progress and abort polling.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "QvArcLib/Core/QvArcCallback.h"
#include "QvArcLib/Zip/Write/QvAddCallbacks.h"
#include "QvArcLib/Zip/Write/QvAddItem.h"
#include "QvArcLib/Zip/Write/QvAddPipe.h"
#include "QvArcLib/Zip/Write/QvAddTargetNode.h"
#include "QvArcLib/Zip/Write/QvPipePermits.h"
#include "QvArcLib/Zip/Write/QvRecompressCheck.h"
#include "QvArcLib/Zip/Sequence/QvThreadSequence.h"
#include "QvArcLib/Zip/Write/QvZipRewrite.h"
#include "QvArcLib/Zip/Split/QvSpanOutput.h"
#include "QvArcLib/Zip/Sequence/QvWorkItem.h"
#include "QvArcLib/Zip/Load/QvZipFile.h"
#include "QvArcLib/Zip/Records/QvZipEntry.h"
#include "QvLib/QvCrc32.h"
#include "QvLib/QvError.h"
#include "QvLib/QvFileIO.h"
#include "QvLib/QvProgress.h"
#include "QvPipeLib/LinkNodes/Xz/QvXzFltOpt.h"
#include "WriteTestSupport.h"

using namespace QvArcLib;
using zipw::Quote;
using zipw::Sh;

namespace {

class StubItem : public QvWorkItem {
 public:
  StubItem() : QvWorkItem(nullptr) {}
  void Prepare() override {}
  void Process(bool&) override {}
  void CleanUp() override {}
  void WriteStatusLine() override {}
  void ReturnToWorkPool() override {}
  void SetWorkPoolError(bool) override {}
};

class CountingCallback : public QvArcCallback {
 public:
  bool AbortByUser() override {
    ++polls;
    return abort;
  }
  void PercentComplete(int p) override { percents.push_back(p); }
  bool ProcessMessage(QvLib::QvErrorLevel, const QvLib::QvMsg& m) override {
    ids.push_back(m.id);
    return true;
  }
  std::atomic<int> polls{0};
  bool abort = false;
  std::vector<int> percents;
  std::vector<int> ids;
};

struct Fixture {
  zipw::TempDir dir;
  QvZipFile archive{QvLib::FidString("unused.zip")};
  QvLib::QvThreadedProgress progress;
  QvAddPipe pipe{archive, progress};
  QvSpanOutput out;
  QvLib::QvFileIO source;
  std::string data;

  void Source(const std::string& bytes) {
    data = bytes;
    zipw::WriteAll(dir / "in.bin", bytes);
    source.SetFilename(QvLib::FidString((dir / "in.bin").c_str()));
    ASSERT_TRUE(source.Open(L"rb"));
    out.OpenSpanned(QvLib::FidString((dir / "out.bin").c_str()), 1, false, false, false, 0);
  }
  void Build(int method, int level, int encryption = QvAddPipe::kEncNone) {
    uint16_t bits = 0;
    pipe.Build(method, encryption, level, false, false, 4, QvPipeLib::QvXzFltOpt(), bits, source, false,
               static_cast<int64_t>(data.size()), out);
  }
  std::string Written() {
    out.FlushSpanned(kSpanData);
    out.CloseSpanned(nullptr, true);
    return zipw::ReadAll(dir / "out.bin");
  }
};

struct Result {
  QvLib::QvDigestValue digest;
  int method = 0;
  uint16_t attributes = 0;
  int64_t read = 0, written = 0;
  uint32_t crc = 0;
};

Result Wait(QvAddPipe& pipe, int method) {
  Result r;
  r.method = method;
  pipe.WaitFor(r.digest, r.method, r.attributes, r.read, r.written, r.crc);
  return r;
}

// The id of the QvError that f throws (0 when it throws none).
template <class F>
int ErrorId(F f) {
  try {
    f();
  } catch (const QvLib::QvError& e) {
    return e.GetID();
  }
  return 0;
}

// Waits up to 20 s for a pipe run to end; answers whether it did.
bool Finishes(QvAddPipe& pipe) {
  for (int i = 0; i < 20000 && !pipe.Finished(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return pipe.Finished();
}

// A raw Deflate stream as the peer (zlib) inflates it; empty, with a failure noted, when it will not.
std::string PeerInflated(const zipw::TempDir& dir, const std::string& packed) {
  zipw::WriteAll(dir / "packed.bin", packed);
  std::string out;
  const int rc = Sh("python3 -c " +
                        Quote("import sys,zlib;open(sys.argv[2],'wb').write("
                              "zlib.decompressobj(-15).decompress(open(sys.argv[1],'rb').read()))") +
                        " " + Quote(dir / "packed.bin") + " " + Quote(dir / "plain.bin"),
                    &out);
  if (rc != 0) {
    ADD_FAILURE() << out;
    return {};
  }
  return zipw::ReadAll(dir / "plain.bin");
}

}  // namespace

TEST(AddPipe, CorkedUntilUncorkedThenStoresTheBytes) {
  Fixture f;
  f.Source(zipw::RandomBytes(3 << 20, 1));
  f.Build(0, 0);
  EXPECT_EQ(f.pipe.LinkNodeCount(), 1);  // the CRC node only
  f.pipe.Run();
  // The target waits: the output has not seen a byte.
  EXPECT_EQ(f.out.Buffered(), 0u);
  EXPECT_EQ(f.out.TellSpanned(), 0);
  f.pipe.Uncork();
  Result r = Wait(f.pipe, 0);
  EXPECT_EQ(r.read, static_cast<int64_t>(f.data.size()));
  EXPECT_EQ(r.written, r.read);
  EXPECT_EQ(r.crc, QvLib::QvCrc32Update(0, f.data.data(), f.data.size()));
  EXPECT_EQ(r.attributes, 0);  // random bytes are binary
  EXPECT_EQ(f.Written(), f.data);
}

TEST(AddPipe, DeflateStreamInflatesToTheSourceAndNodesAreReused) {
  Fixture f;
  std::string text;
  for (int i = 0; i < 20000; ++i) text += "line " + std::to_string(i % 97) + " of the add pipe test\n";
  f.Source(text);
  for (int level : {1, 9}) {
    f.source.Seek(0, QvLib::kQvSeekBegin);
    f.out.TruncateSpanned(0, kSpanData);
    f.Build(8, level);
    EXPECT_EQ(f.pipe.LinkNodeCount(), 2);
    f.pipe.Run();
    f.pipe.Uncork();
    Result r = Wait(f.pipe, 8);
    EXPECT_EQ(r.method, 8);
    EXPECT_EQ(r.attributes, 1);  // text
    EXPECT_EQ(r.read, static_cast<int64_t>(text.size()));
    EXPECT_LT(r.written, r.read / 4);
  }
  EXPECT_EQ(PeerInflated(f.dir, f.Written()), text);
}

TEST(AddPipe, TerminatingACorkedPipeWritesNothing) {
  Fixture f;
  // However far the source got, the target never touches the output.
  f.Source(zipw::RandomBytes(6 << 20, 2));
  f.Build(0, 0);
  f.pipe.Run();
  f.pipe.TerminatePipe();
  EXPECT_FALSE(f.pipe.Running());
  EXPECT_EQ(f.out.Buffered(), 0u);
  EXPECT_EQ(f.Written().size(), 0u);
}

// A failed write stops the member with 7008 and message 433, whether it fails while the pipe still runs
// or in the uncork's write of a member held whole (more than the output's buffer, so it reaches the file).
TEST(AddPipe, WriteFailureGives7008AndMessage433) {
  for (const bool heldWhole : {false, true}) {
    SCOPED_TRACE(heldWhole);
    Fixture f;
    CountingCallback cb;
    f.archive.SetCallbacks(&cb);
    f.Source(zipw::RandomBytes(heldWhole ? 2 << 20 : 3 << 20, heldWhole ? 8 : 3));
    f.out.InjectWriteFailureAfter(100000);
    f.Build(0, 0);
    f.pipe.Run();
    if (heldWhole) {
      ASSERT_TRUE(Finishes(f.pipe));
    }
    f.pipe.Uncork();
    EXPECT_EQ(ErrorId([&] { Wait(f.pipe, 0); }), 7008);
    f.archive.ProcessMessageQueues();
    EXPECT_NE(std::find(cb.ids.begin(), cb.ids.end(), 433), cb.ids.end());
    f.archive.SetCallbacks(nullptr);
  }
}

// A member within the hold limit: its pipe runs to the end while corked, the output untouched, and the
// uncork writes the held bytes on the caller's thread before it returns. A member above the limit
// waits at the limit and is written whole by its own thread. Both keep every byte in order.
TEST(AddPipe, CorkedPipeHoldsASmallMemberAndTheUncorkWritesIt) {
  struct Case {
    size_t size;
    int method;
    bool endsCorked;
  };
  for (const Case c : {Case{100000, 0, true}, Case{3 << 20, 8, true}, Case{QvAddTargetNode::kHoldLimit, 0, true},
                       Case{QvAddTargetNode::kHoldLimit + 1, 0, false}, Case{11 << 20, 0, false}}) {
    SCOPED_TRACE(c.size);
    const size_t heldBefore = QvAddTargetNode::HeldTotal();
    Fixture f;
    f.Source(zipw::RandomBytes(c.size, 7));
    f.Build(c.method, 1);
    f.pipe.Run();
    if (c.endsCorked) {
      ASSERT_TRUE(Finishes(f.pipe));
      // What it holds counts against the process's budget until written.
      EXPECT_GT(QvAddTargetNode::HeldTotal(), heldBefore);
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      EXPECT_FALSE(f.pipe.Finished());
    }
    EXPECT_EQ(f.out.Buffered(), 0u);
    EXPECT_EQ(f.out.TellSpanned(), 0);
    f.pipe.Uncork();
    if (c.endsCorked) {
      EXPECT_GT(f.out.Buffered() + static_cast<size_t>(f.out.TellSpanned()), 0u);
    }
    Result r = Wait(f.pipe, c.method);
    EXPECT_EQ(QvAddTargetNode::HeldTotal(), heldBefore);
    EXPECT_EQ(r.read, static_cast<int64_t>(c.size));
    EXPECT_EQ(r.crc, QvLib::QvCrc32Update(0, f.data.data(), f.data.size()));
    const std::string written = f.Written();
    EXPECT_EQ(static_cast<int64_t>(written.size()), r.written);
    if (r.method == 0) {
      EXPECT_EQ(written, f.data);
    }
  }
}

// Corked members hold their bytes within one budget for the process: a member that finds it spent
// waits for its turn like one above the hold limit, and each is written whole once uncorked.
TEST(AddPipe, AMemberThatFindsTheHoldBudgetSpentWaitsForItsTurn) {
  struct Budget {
    Budget() { QvAddTargetNode::SetHoldBudget(1 << 20); }
    ~Budget() { QvAddTargetNode::SetHoldBudget(QvAddTargetNode::kHoldBudget); }
  } budget;
  const size_t heldBefore = QvAddTargetNode::HeldTotal();
  Fixture first, second;
  first.Source(zipw::RandomBytes(700000, 31));
  second.Source(zipw::RandomBytes(700000, 32));
  first.Build(8, 1);
  second.Build(8, 1);
  first.pipe.Run();
  ASSERT_TRUE(Finishes(first.pipe));
  EXPECT_GE(QvAddTargetNode::HeldTotal(), heldBefore + 700000);
  second.pipe.Run();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(second.pipe.Finished());
  EXPECT_EQ(second.out.Buffered(), 0u);
  EXPECT_EQ(second.out.TellSpanned(), 0);
  first.pipe.Uncork();
  second.pipe.Uncork();
  for (Fixture* f : {&first, &second}) {
    Result r = Wait(f->pipe, 8);
    EXPECT_EQ(r.read, static_cast<int64_t>(f->data.size()));
    EXPECT_EQ(r.crc, QvLib::QvCrc32Update(0, f->data.data(), f->data.size()));
    const std::string written = f->Written();
    EXPECT_EQ(static_cast<int64_t>(written.size()), r.written);
    EXPECT_EQ(PeerInflated(f->dir, written), f->data);
  }
  EXPECT_EQ(QvAddTargetNode::HeldTotal(), heldBefore);
}

// Stored and Deflate members up to the inline limit run on the pipe's one thread; the bytes, counts and
// CRC are those of the threaded run, on both sides of the limit, and a terminated one writes nothing.
TEST(AddPipe, SmallMembersRunOnOneThreadWithTheSameResult) {
  const size_t limit = static_cast<size_t>(QvAddPipe::kInlineLimit);
  for (const size_t size : {size_t{1}, size_t{20000}, limit, limit + 1}) {
    for (const int method : {0, 8, 12}) {
      SCOPED_TRACE(testing::Message() << size << " bytes, method " << method);
      Fixture f;
      std::string text;
      while (text.size() < size) text += "a small member, line " + std::to_string(text.size() % 1013) + "\n";
      text.resize(size);
      f.Source(text);
      f.Build(method, 6);
      EXPECT_EQ(f.pipe.RunsInline(), size <= limit && method != 12);
      EXPECT_EQ(f.pipe.RunsOnCaller(), size <= limit && method == 0);
      f.pipe.Run();
      if (f.pipe.RunsOnCaller()) {
        // Done within Run, its data held: nothing written before the uncork.
        EXPECT_TRUE(f.pipe.Finished());
        EXPECT_EQ(f.out.Buffered(), 0u);
      }
      f.pipe.Uncork();
      Result r = Wait(f.pipe, method);
      EXPECT_EQ(r.read, static_cast<int64_t>(size));
      EXPECT_EQ(r.crc, QvLib::QvCrc32Update(0, text.data(), text.size()));
      const std::string written = f.Written();
      EXPECT_EQ(static_cast<int64_t>(written.size()), r.written);
      if (r.method == 0) {
        EXPECT_EQ(written, text);
      }
      if (method == 8 && r.method == 8) {
        EXPECT_EQ(PeerInflated(f.dir, written), text);
      }
    }
  }
  const size_t heldBefore = QvAddTargetNode::HeldTotal();
  Fixture f;
  f.Source(zipw::RandomBytes(100000, 21));
  f.Build(8, 6);
  ASSERT_TRUE(f.pipe.RunsInline());
  f.pipe.Run();
  f.pipe.TerminatePipe();
  EXPECT_FALSE(f.pipe.Running());
  EXPECT_EQ(f.Written().size(), 0u);
  // The dropped bytes no longer count against the budget.
  EXPECT_EQ(QvAddTargetNode::HeldTotal(), heldBefore);
}

// A file told small that turned out larger than the streams hold on one thread fails the member (the
// caller's size check then reports it) instead of hanging; a source that may grow keeps its threads.
TEST(AddPipe, ASourceGrownPastWhatOneThreadHoldsFailsInsteadOfHanging) {
  // Past the streams of one thread, and past the hold limit of a target on the caller's thread.
  struct Case {
    size_t grown;
    bool accept;
  };
  const size_t past = QvAddTargetNode::kHoldLimit + (1 << 20);
  for (const Case c : {Case{60 << 20, false}, Case{60 << 20, true}, Case{past, false}, Case{past, true}}) {
    const size_t grown = c.grown;
    const bool accept = c.accept;
    SCOPED_TRACE(testing::Message() << grown << " bytes, accept " << accept);
    Fixture f;
    f.Source(zipw::RandomBytes(grown, 22));
    uint16_t bits = 0;
    f.pipe.Build(0, QvAddPipe::kEncNone, 0, false, false, 4, QvPipeLib::QvXzFltOpt(), bits, f.source, false, 1000, f.out);
    f.pipe.AcceptSizeChange(accept);
    EXPECT_EQ(f.pipe.RunsInline(), !accept);
    EXPECT_EQ(f.pipe.RunsOnCaller(), !accept);
    f.pipe.Run();
    f.pipe.Uncork();
    Result r;
    const int code = ErrorId([&] { r = Wait(f.pipe, 0); });
    if (accept) {
      EXPECT_EQ(code, 0);
      EXPECT_EQ(r.read, static_cast<int64_t>(f.data.size()));
    } else {
      EXPECT_EQ(code, 7001);
    }
  }
}

// A running pipe holds its permit from Run until its nodes have returned: a small member gives it back
// while still corked, a member waiting above the hold limit keeps it, and a second Run waits for it. A
// small stored member runs on the caller's thread and needs none.
TEST(AddPipe, RunningPipesHoldPermitsUntilTheirNodesReturn) {
  QvPipePermits permits(1);
  Fixture small;
  small.pipe.SetPermits(&permits);
  small.Source(zipw::RandomBytes(50000, 11));
  small.Build(8, 1);
  small.pipe.Run();
  ASSERT_TRUE(Finishes(small.pipe));
  EXPECT_EQ(permits.Free(), 1);

  Fixture big;
  big.pipe.SetPermits(&permits);
  big.Source(zipw::RandomBytes(QvAddTargetNode::kHoldLimit + (2 << 20), 12));
  big.Build(0, 0);
  big.pipe.Run();
  EXPECT_EQ(permits.Free(), 0);
  Fixture stored;
  stored.pipe.SetPermits(&permits);
  stored.Source(zipw::RandomBytes(1000, 14));
  stored.Build(0, 0);
  ASSERT_TRUE(stored.pipe.RunsOnCaller());
  stored.pipe.Run();
  EXPECT_TRUE(stored.pipe.Finished());
  EXPECT_EQ(permits.Free(), 0);
  Fixture next;
  next.pipe.SetPermits(&permits);
  next.Source(zipw::RandomBytes(1000, 13));
  next.Build(8, 1);
  std::atomic<bool> started{false};
  std::thread runner([&] {
    next.pipe.Run();
    started = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(started.load());
  big.pipe.Uncork();
  Result r = Wait(big.pipe, 0);
  EXPECT_EQ(r.read, static_cast<int64_t>(big.data.size()));
  runner.join();
  EXPECT_TRUE(started.load());
  small.pipe.Uncork();
  EXPECT_EQ(Wait(small.pipe, 8).read, 50000);
  stored.pipe.Uncork();
  EXPECT_EQ(Wait(stored.pipe, 0).written, 1000);
  next.pipe.Uncork();
  EXPECT_EQ(Wait(next.pipe, 8).read, 1000);
  EXPECT_EQ(permits.Free(), 1);
}

TEST(PipePermits, TakeNowGoesBeyondAndCancelLetsWaitersGo) {
  QvPipePermits permits(1);
  permits.Take();
  permits.TakeNow();
  EXPECT_EQ(permits.Free(), -1);
  std::atomic<bool> through{false};
  std::thread waiter([&] {
    permits.Take();
    through = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(through.load());
  permits.Cancel(true);
  waiter.join();
  EXPECT_TRUE(through.load());
}

TEST(AddPipe, EncryptorsSitBetweenCompressorAndTarget) {
  Fixture f;
  StubItem item;
  f.Source(std::string(5000, 'a'));
  EXPECT_EQ(f.pipe.CreateStandardEncryptionHeader(item, QvLib::QvString(L"pw"), 0x12345678u), 12);
  std::vector<uint8_t> header;
  ASSERT_TRUE(f.pipe.GetEncryptionHeaderData(header));
  EXPECT_EQ(header.size(), 12u);
  f.Build(0, 0, QvAddPipe::kEncTraditional);
  EXPECT_EQ(f.pipe.LinkNodeCount(), 2);
  EXPECT_EQ(f.pipe.CreateStrongEncryptionHeader(item, QvAddPipe::kEncAes256, QvLib::QvString(L"pw")), 18);
  f.Build(8, 6, QvAddPipe::kEncAes256);
  EXPECT_EQ(f.pipe.LinkNodeCount(), 3);
  EXPECT_EQ(f.pipe.CreateStrongEncryptionHeader(item, QvAddPipe::kEncAes128, QvLib::QvString(L"pw")), 10);
  f.pipe.Run();
  f.pipe.Uncork();
  Result r = Wait(f.pipe, 8);
  EXPECT_EQ(r.read, 5000);
  // 192-bit AES and strong encryption are refused with message 468.
  EXPECT_EQ(ErrorId([&] { f.pipe.CreateStrongEncryptionHeader(item, 2, QvLib::QvString(L"pw")); }), 27);
  EXPECT_EQ(item.QueuedMessages(), 1);
}

// An MP3 made by lame and a JPEG made by cjpeg, as bytes.
std::string PeerMedia(const zipw::TempDir& dir, int method) {
  const std::string script =
      "import sys, wave, struct, math, random\n"
      "random.seed(3)\n"
      "open(sys.argv[1] + '/i.ppm', 'wb').write(b'P6 96 64 255\\n' + bytes((x * 7 + y * 3 + random.randint(0, 30)) & 255"
      " for y in range(64) for x in range(96) for c in range(3)))\n"
      "w = wave.open(sys.argv[1] + '/s.wav', 'wb'); w.setnchannels(1); w.setsampwidth(2); w.setframerate(44100)\n"
      "w.writeframes(b''.join(struct.pack('<h', int(7000 * math.sin(i / 9))) for i in range(30000)))\n";
  std::string out;
  const std::string d = Quote(dir.Path());
  EXPECT_EQ(Sh("python3 -c " + Quote(script) + " " + d + " && cjpeg -quality 80 " + d + "/i.ppm > " + d +
                   "/m.jpg && lame --quiet " + d + "/s.wav " + d + "/m.mp3",
               &out),
            0)
      << out;
  return zipw::ReadAll(dir / (method == 94 ? "m.mp3" : "m.jpg"));
}

TEST(AddPipe, RecompressedDataMustDecodeToTheSourceBeforeTheMemberCounts) {
  for (int method : {94, 96}) {
    zipw::TempDir media;
    const std::string file = PeerMedia(media, method);
    ASSERT_FALSE(file.empty());
    {
      Fixture f;
      f.Source(file);
      f.Build(method, 0);
      EXPECT_EQ(f.pipe.LinkNodeCount(), 3) << method;  // CRC node, recompressor, check
      f.pipe.Run();
      f.pipe.Uncork();
      Result r;
      ASSERT_EQ(ErrorId([&] { r = Wait(f.pipe, method); }), 0) << method;
      EXPECT_EQ(r.read, static_cast<int64_t>(file.size()));
      EXPECT_EQ(r.crc, QvLib::QvCrc32Update(0, file.data(), file.size()));
      EXPECT_GT(r.written, 0);
      EXPECT_LT(r.written, static_cast<int64_t>(file.size())) << method;
    }
    {
      // One changed byte of packed data: the member does not count (7015, the fallback's code).
      Fixture f;
      f.Source(file);
      QvRecompressCheck::SpoilForTesting(1);
      f.Build(method, 0);
      QvRecompressCheck::SpoilForTesting(0);
      f.pipe.Run();
      f.pipe.Uncork();
      EXPECT_EQ(ErrorId([&] { Wait(f.pipe, method); }), 7015) << method;
    }
    {
      // A file of the wrong kind is refused by the recompressor itself.
      Fixture f;
      f.Source("not an mp3 and no jpeg either, only text");
      f.Build(method, 0);
      f.pipe.Run();
      f.pipe.Uncork();
      const int id = ErrorId([&] { Wait(f.pipe, method); });
      EXPECT_TRUE(id == 7015 || id == 7016) << method << " " << id;
    }
  }
}

TEST(AddCallBack, ReportsRisingPercentAndPollsAbortEverySixthCall) {
  QvZipFile archive{QvLib::FidString("unused.zip")};
  CountingCallback cb;
  archive.SetCallbacks(&cb);
  QvLib::QvThreadedProgress progress(100);
  progress.AddToCurrentBytes(10);
  UIAddCallBack callback(archive, progress);
  EXPECT_EQ(callback.LastPercent(), 10);
  for (int i = 0; i < 12; ++i) EXPECT_TRUE(callback(archive.NoteQueue()));
  EXPECT_EQ(cb.polls.load(), 2);  // calls 1 and 7
  EXPECT_TRUE(cb.percents.empty());
  progress.AddToCurrentBytes(30);
  EXPECT_TRUE(callback(archive.NoteQueue()));
  ASSERT_EQ(cb.percents.size(), 1u);
  EXPECT_EQ(cb.percents[0], 40);
  cb.abort = true;
  int answers = 0;
  for (int i = 0; i < 6; ++i) answers += callback(archive.NoteQueue()) ? 0 : 1;
  EXPECT_EQ(answers, 1);
  UIEmptyCallBack empty;
  EXPECT_TRUE(empty(archive.NoteQueue()));
  archive.SetCallbacks(nullptr);
}

TEST(AddSequence, ItemsCompressAheadAndWriteInQueueOrder) {
  zipw::TempDir dir;
  QvZipFile archive{QvLib::FidString((dir / "seq.zip").c_str())};
  CountingCallback cb;
  archive.SetCallbacks(&cb);
  QvLib::QvThreadedProgress progress;
  auto out = std::make_shared<QvSpanOutput>();
  out->OpenSpanned(QvLib::FidString((dir / "seq.zip").c_str()), 1, false, false, false, 0);
  QvArcAddOptions options(archive.SupportInfo());
  options.SetCompressionMethod(kQvCompDeflate);
  options.SetCompressionLevel(6);
  QvZip64Settings zip64;

  QvItemPool<QvAddItem> pool;
  for (int i = 0; i < 3; ++i)
    pool.AddTo(new QvAddItem(&archive, progress, QvLib::FidString("seq.zip"), nullptr, &pool, nullptr));
  QvSinglePoolGroup<QvAddItem> group(pool);
  QvThreadSequence sequence;
  sequence.SetPoolGroup(&group);
  sequence.StartThreads();

  std::vector<std::unique_ptr<QvZipEntry>> entries;
  for (int i = 0; i < 12; ++i) {
    const std::string name = "f" + std::to_string(i) + ".txt";
    std::string data;
    while (data.size() < static_cast<size_t>(20000 + 37000 * (i % 4))) data += name + " holds line " + std::to_string(data.size()) + "\n";
    zipw::WriteAll(dir / name, data);
    auto e = std::make_unique<QvZipEntry>();
    e->name = QvLib::FidString(name.c_str());
    e->externalPath = QvLib::FidString((dir / name).c_str());
    QvAddItem* item = pool.GetFrom();
    ASSERT_NE(item, nullptr);
    item->SetOutput(out);
    item->SetProcessorCount(2);
    item->SetContext(e.get(), zip64, options, false, false, false, true, false, 256);
    item->Preliminary();
    sequence.EnqueueForSequence(item);
    pool.RemoveFront();
    entries.push_back(std::move(e));
  }
  QvAddItem* terminal = pool.GetFrom();
  ASSERT_NE(terminal, nullptr);
  terminal->SetTerminal(true);
  sequence.EnqueueForSequence(terminal);
  pool.RemoveFront();
  sequence.WaitForThreadsToStop();
  EXPECT_EQ(sequence.FailedItems().Size(), 0);
  EXPECT_EQ(pool.Size(), 3);

  std::vector<QvZipEntry*> members;
  for (auto& e : entries) members.push_back(e.get());
  for (size_t i = 1; i < members.size(); ++i) EXPECT_GT(members[i]->localHeaderOffset, members[i - 1]->localHeaderOffset);
  ZipWriteTheCentralAndEndHeaders(*out, members, nullptr, zip64, "", false);
  ASSERT_TRUE(out->FlushSpanned(kSpanData));
  ASSERT_EQ(out->CloseSpanned(nullptr, false), 0);
  std::string text;
  EXPECT_EQ(Sh("python3 -c " + Quote("import sys,zipfile;z=zipfile.ZipFile(sys.argv[1]);print(z.testzip());"
                                     "print(' '.join(i.filename for i in z.infolist()))") +
                   " " + Quote(dir / "seq.zip"),
               &text),
            0)
      << text;
  EXPECT_EQ(text.substr(0, 5), "None\n");
  EXPECT_NE(text.find("f0.txt f1.txt f2.txt"), std::string::npos) << text;
  archive.SetCallbacks(nullptr);
}
