// File and link sources and the file target over real files: sizes at the buffer boundary, copies,
// aborts, read errors, a full disk, links.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "QvLib/QvCrc32.h"
#include "QvLib/QvFileIO.h"
#include "QvLib/QvMsgQueue.h"
#include "QvLib/QvProgress.h"
#include "QvPipeLib/LinkNodes/Check/QvCrcProgress.h"
#include "QvPipeLib/Pipe/QvPipe.h"
#include "QvPipeLib/SourceNodes/QvFileIn.h"
#include "QvPipeLib/SourceNodes/QvLinkIn.h"
#include "QvPipeLib/SourceNodes/QvMemoryIn.h"
#include "QvPipeLib/TargetNodes/QvFileOut.h"
#include "QvPipeLib/TargetNodes/QvMemoryOut.h"

using namespace QvPipeLib;
using QvLib::QvError;
using QvLib::QvErrorInfo;
using QvLib::QvFileIO;
namespace fs = std::filesystem;

namespace {

// Runs file, link and memory sources into file and memory targets, with real files in a temporary
// folder that each test gets for itself. Run builds the pipe, executes it and turns a thrown error
// into a value, so tests compare ids instead of catching. The expected buffer sizes rest on this
// constant being the capacity of a default stream's buffers.
constexpr size_t kBuf = 8388608;

class Callback : public QvUICallBack {
 public:
  // Answers false on call number abortAt: with 3, two calls pass and the third aborts. 0 never
  // aborts and leaves calls uncounted.
  bool operator()(QvLib::QvThreadedMsgQueue&) override { return abortAt == 0 || ++calls < abortAt; }
  int calls = 0;
  int abortAt = 0;
};

class FileNodes : public testing::Test {
 protected:
  void SetUp() override {
    // A writable array, because mkdtemp puts the real name in place of the X's.
    char tmpl[] = "/tmp/qvpipe_files_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  void TearDown() override { fs::remove_all(dir); }

  // Widens byte by byte, which suits the plain ASCII paths used here.
  std::wstring W(const std::string& name) const {
    std::string p = (dir / name).string();
    return std::wstring(p.begin(), p.end());
  }
  void Write(const std::string& name, const std::vector<uint8_t>& data) {
    // The temporary stream closes at the end of the statement, so the data is in the file before a
    // test opens it.
    std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
  }
  std::vector<uint8_t> Read(const std::string& name) {
    std::ifstream f(dir / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
  }

  // Runs file source -> [CRC] -> target; answers the failure ((-1, 0) for none).
  QvErrorInfo Run(QvSourceNode& source, QvTargetNode& target, Callback& cb, QvCrcProgress* crc = nullptr) {
    // Local to the call, so the nodes outlive the pipe and can be run again in another one.
    QvPipe pipe(q1, q2, source);
    if (crc) pipe.AddNode(*crc);
    pipe.SetTargetNode(target);
    try {
      pipe.Execute(cb);
    } catch (const QvError& e) {
      return e;
    }
    // The id -1 cannot be mistaken for 0, the id a quietly stopped producer gets.
    return QvErrorInfo(-1, QvLib::kQvLevelNone);
  }

  fs::path dir;
  QvLib::QvThreadedMsgQueue q1, q2;
};

// The fixed seed makes calls with the same n answer the same bytes, so tests can build the
// expected data anew. The unsigned arithmetic wraps by definition; the first x is 3310558080,
// which gives the byte 83.
std::vector<uint8_t> Pattern(size_t n) {
  std::vector<uint8_t> v(n);
  uint32_t x = 3;
  for (auto& b : v) {
    x = x * 1103515245u + 12345u;
    b = static_cast<uint8_t>(x >> 16);
  }
  return v;
}

}  // namespace

TEST_F(FileNodes, SendsAFileInBuffersOfItsCapacity) {
  // An empty file queues no buffer at all, and a file of exactly kBuf bytes queues no empty one
  // after it: the read that answers 0 only ends the loop.
  struct Case {
    size_t size;
    std::vector<uint64_t> buffers;
  } cases[] = {{0, {}}, {1, {1}}, {kBuf, {kBuf}}, {kBuf + 1, {kBuf, 1}}};
  for (const Case& c : cases) {
    Write("in", Pattern(c.size));
    QvFileIO file(W("in").c_str());
    ASSERT_TRUE(file.Open(L"rb"));
    QvFileIn source(file, q1, q2);
    QvMemoryOut target;
    Callback cb;
    EXPECT_EQ(Run(source, target, cb).id, -1);
    EXPECT_EQ(target.BufferSizes(), c.buffers) << c.size;
    EXPECT_EQ(target.Data(), Pattern(c.size));
    EXPECT_EQ(source.BytesRead(), static_cast<int64_t>(c.size));
  }
}

TEST_F(FileNodes, CopyingAFileGivesAnIdenticalFileAndItsCrc) {
  // The last size, 25165901 bytes, takes three full buffers and one of 77 bytes.
  for (size_t size : {size_t{0}, size_t{12345}, 3 * kBuf + 77}) {
    const std::vector<uint8_t> data = Pattern(size);
    Write("in", data);
    QvFileIO in(W("in").c_str());
    QvFileIO out(W("out").c_str());
    ASSERT_TRUE(in.Open(L"rb"));
    ASSERT_TRUE(out.Open(L"wb"));
    QvFileIn source(in, q1, q2);
    QvFileOut target(out, q1, q2);
    QvLib::QvThreadedProgress progress(static_cast<long long>(size));
    QvCrcProgress crc(progress, q1, q2);
    Callback cb;
    EXPECT_EQ(Run(source, target, cb, &crc).id, -1);
    // Closed before reading back, so the comparison sees the finished file.
    ASSERT_TRUE(out.Close());
    EXPECT_EQ(Read("out"), data);
    // The node adds up its CRC buffer by buffer; this computes it over the whole data in one call.
    EXPECT_EQ(crc.GetCrc(), QvLib::QvCrc32UpdatePortable(0, data.data(), data.size()));
    EXPECT_EQ(progress.GetCurrentBytes(), static_cast<long long>(size));
  }
}

TEST_F(FileNodes, AnAbortLeavesTheBuffersWrittenSoFar) {
  const std::vector<uint8_t> data = Pattern(3 * kBuf);
  Write("in", data);
  QvFileIO in(W("in").c_str());
  QvFileIO out(W("out").c_str());
  ASSERT_TRUE(in.Open(L"rb"));
  ASSERT_TRUE(out.Open(L"wb"));
  QvFileIn source(in, q1, q2);
  QvFileOut target(out, q1, q2);
  Callback cb;
  // The callback runs after the write, so aborting on its first call leaves exactly one of the
  // three buffers in the file.
  cb.abortAt = 1;
  QvErrorInfo e = Run(source, target, cb);
  EXPECT_EQ(e.id, 7002);
  EXPECT_EQ(e.level, QvLib::kQvLevelFatal);
  ASSERT_TRUE(out.Close());
  EXPECT_EQ(Read("out"), std::vector<uint8_t>(data.begin(), data.begin() + kBuf));
}

TEST_F(FileNodes, AReadErrorFailsTheRunWith7007) {
  // Reading a folder opened as a stream fails with EISDIR.
  QvFileIO folder(W("").c_str());
  // Only a probe for whether a folder can be opened as a stream; the node reads through its own
  // QvFileIO.
  FILE* raw = std::fopen(dir.c_str(), "rb");
  if (raw == nullptr || !folder.Open(L"rb")) {
    if (raw) std::fclose(raw);
    GTEST_SKIP() << "folders cannot be opened as streams here";
  }
  std::fclose(raw);
  QvFileIn source(folder, q1, q2);
  QvMemoryOut target;
  Callback cb;
  QvErrorInfo e = Run(source, target, cb);
  EXPECT_EQ(e.id, 7007);
  EXPECT_TRUE(target.Data().empty());
}

TEST_F(FileNodes, AFullDiskIs7017) {
  // A Linux device on which every write fails with ENOSPC.
  QvFileIO full(L"/dev/full");
  if (!full.Open(L"ab")) GTEST_SKIP() << "no /dev/full";
  for (size_t size : {size_t{10}, 2 * kBuf}) {  // caught by the final flush, and by the write itself
    // The vector is a temporary, which is fine because the source copies the bytes.
    QvMemoryIn source(Pattern(size));
    QvFileOut target(full, q1, q2);
    Callback cb;
    QvErrorInfo e = Run(source, target, cb);
    EXPECT_EQ(e.id, 7017) << size;
    EXPECT_EQ(e.level, QvLib::kQvLevelFatal);
    // Both rounds share this open file, so the error state of the first must not reach the second.
    full.ClearFlags();
    std::clearerr(full.GetStream());
  }
}

TEST_F(FileNodes, AClosedFileIsReportedAndFails) {
  // Never opened, so both nodes fail at their check before they read or write, each with its own
  // id.
  QvFileIO closed(W("nothing").c_str());
  QvFileIn source(closed, q1, q2);
  QvMemoryOut target;
  Callback cb;
  EXPECT_EQ(Run(source, target, cb).id, 7007);
  QvMemoryIn memory(Pattern(5));
  QvFileOut fileTarget(closed, q1, q2);
  EXPECT_EQ(Run(memory, fileTarget, cb).id, 7008);
}

TEST_F(FileNodes, ALinkIsSentAsItsTargetPath) {
  // The path a/b need not exist, since only the link's text is read.
  fs::create_symlink("a/b", dir / "link");
  QvFileIO link(W("link").c_str());
  QvLinkIn source(link, q1, q2);
  QvMemoryOut target;
  Callback cb;
  EXPECT_EQ(Run(source, target, cb).id, -1);
  EXPECT_EQ(std::string(target.Data().begin(), target.Data().end()), "a/b");
  EXPECT_EQ(source.BytesRead(), 3);

  // A link that cannot be read (here: a plain file) fails instead of storing an empty member.
  Write("plain", Pattern(4));
  QvFileIO plain(W("plain").c_str());
  // Binds the other file and clears the output stream of the finished run.
  source.Reset(plain);
  // Drops "a/b" from the first run; otherwise the check for empty data below would fail.
  target.Reset();
  QvErrorInfo e = Run(source, target, cb);
  EXPECT_EQ(e.id, 7007);
  EXPECT_TRUE(target.Data().empty());
}
