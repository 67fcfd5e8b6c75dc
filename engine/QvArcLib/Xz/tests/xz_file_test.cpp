// Xz archives made by xz at test time: every check, several blocks, several streams with padding,
// the size read from the indexes, bad padding, damaged streams and names derived from the file name.
#include <gtest/gtest.h>

#include "QvArcLib/ReadOnly/tests/QvSingleMemberTestKit.h"
#include "QvArcLib/Xz/QvXzFile.h"

using namespace QvArcLib;
using qvtest::ReadAll;
using qvtest::WriteAll;

namespace {

using Opened = qvtest::OpenedMember<QvXzFile>;

class XzFile : public qvtest::PeerPackTest {
 protected:
  XzFile() : PeerPackTest("xz", "xz", "xz") {}
};

TEST_F(XzFile, EveryCheckAndBlockLayoutExtracts) {
  std::string data = qvtest::Pattern(600000, 3);
  for (const char* args : {"--check=none", "--check=crc32", "--check=crc64", "--check=sha256",
                           "--block-size=65536 --check=crc64", "-T2 --block-size=100000"}) {
    WriteAll(dir / "data.tar.xz", Pack(data, args));
    ASSERT_EQ(0, qvtest::Run("touch -d '2040-01-02 03:04:05' " + (dir / "data.tar.xz")));
    Opened o(dir / "data.tar.xz");
    ASSERT_TRUE(o.Load()) << args;
    QvFileDetails d = o.Details();
    EXPECT_EQ("data.tar", qvtest::Utf8(d.Filename()));
    ASSERT_TRUE(d.HasUncompressedSize()) << args;
    EXPECT_EQ(static_cast<long long>(data.size()), d.UncompressedSize());
    EXPECT_EQ(kQvMethodLzma2, d.CompressionMethod());
    ASSERT_TRUE(qvtest::ExtractAll(o.arc, dir / "out", o.err)) << args << " " << o.err.id;
    EXPECT_EQ(data, ReadAll(dir / "out/data.tar")) << args;
    EXPECT_EQ(qvtest::MTime(dir / "data.tar.xz"), qvtest::MTime(dir / "out/data.tar"));
  }
}

TEST_F(XzFile, StreamsWithPaddingConcatenate) {
  std::string a = qvtest::Pattern(70000, 1), b = qvtest::Pattern(5000, 2);
  std::string xa = Pack(a, ""), xb = Pack(b, "--check=sha256"), empty = Pack("", "");
  WriteAll(dir / "two.txz", xa + std::string(8, '\0') + xb + empty + std::string(65536, '\0'));
  Opened o(dir / "two.txz");
  ASSERT_TRUE(o.Load());
  EXPECT_EQ("two.tar", qvtest::Utf8(o.Details().Filename()));
  EXPECT_EQ(static_cast<long long>(a.size() + b.size()), o.Details().UncompressedSize());
  ASSERT_TRUE(qvtest::ExtractAll(o.arc, dir / "out", o.err)) << o.err.id;
  EXPECT_EQ(a + b, ReadAll(dir / "out/two.tar"));
}

TEST_F(XzFile, BadPaddingAndTrailingBytes) {
  std::string x = Pack(qvtest::Pattern(1000), "");
  struct Case {
    std::string tail;
    int code;
  // Bytes after the padding that are no stream header are a bad next stream: 2109 too.
  } cases[] = {{std::string(3, '\0'), 2109}, {std::string(65540, '\0'), 2110}, {"garbage!", 2109}};
  for (const Case& c : cases) {
    WriteAll(dir / "p.tar.xz", x + c.tail);
    Opened o(dir / "p.tar.xz");
    ASSERT_TRUE(o.Load());
    EXPECT_FALSE(o.Details().HasUncompressedSize());
    EXPECT_FALSE(qvtest::ExtractAll(o.arc, dir / "out", o.err));
    EXPECT_EQ(c.code, o.err.id);
  }
}

TEST_F(XzFile, DamagedAndForeignInputs) {
  std::string x = Pack(qvtest::Pattern(200000, 9), "");
  std::string flipped = x;
  flipped[x.size() / 2] ^= 0x55;
  struct Case {
    std::string bytes;
    bool loads;
  } cases[] = {{x.substr(0, x.size() / 2), true}, {flipped, true}, {"BZh91AY", false}, {"", false}};
  for (const Case& c : cases) {
    WriteAll(dir / "d.tar.xz", c.bytes);
    Opened o(dir / "d.tar.xz");
    ASSERT_EQ(c.loads, o.Load());
    if (!c.loads) {
      EXPECT_EQ(kQvArcBadArchive, o.err.id);
      continue;
    }
    EXPECT_FALSE(qvtest::ExtractAll(o.arc, dir / "out", o.err));
    EXPECT_GE(o.err.id, 2101);
    EXPECT_LE(o.err.id, 2110);
    EXPECT_FALSE(qvtest::Exists(dir / "out/d.tar"));
  }
}

TEST_F(XzFile, DerivedNames) {
  std::string x = Pack("abc", "");
  struct Case {
    const char* file;
    const char* member;
  } cases[] = {{"data.txz", "data.tar"}, {"data.tar.xz", "data.tar"}, {"data.axz", "data.a"}, {"data.xz", "data.out"}};
  for (const Case& c : cases) {
    WriteAll(dir / c.file, x);
    Opened o(dir / c.file);
    ASSERT_TRUE(o.Load());
    EXPECT_EQ(c.member, qvtest::Utf8(o.Details().Filename()));
  }
}

// A load that skips the member reads nothing of the file, not even its magic: one null slot, and an
// extraction that writes nothing. The probe and a full load still check the magic (25).
TEST_F(XzFile, ALoadFromTheSecondMemberReadsNothing) {
  WriteAll(dir / "junk.xz", "not an xz stream at all");
  Opened o(dir / "junk.xz");
  ASSERT_TRUE(o.arc.Load(1, -1, nullptr, o.err)) << o.err.id;
  EXPECT_EQ(o.arc.GetNumberOfFiles(), 1);
  EXPECT_FALSE(o.arc.IsFullyLoaded());
  QvFileDetails d;
  EXPECT_FALSE(o.arc.GetFileInArchive(0, d, o.err));
  EXPECT_EQ(o.err.id, 29);
  EXPECT_FALSE(o.arc.Load(-1, -1, nullptr, o.err));
  EXPECT_EQ(o.err.id, kQvArcBadArchive);
  EXPECT_FALSE(o.arc.Load(0, -1, nullptr, o.err));
  EXPECT_EQ(o.err.id, kQvArcBadArchive);
  WriteAll(dir / "good.tar.xz", Pack("abc", ""));
  Opened g(dir / "good.tar.xz");
  ASSERT_TRUE(g.arc.Load(1, -1, nullptr, g.err)) << g.err.id;
  EXPECT_TRUE(qvtest::ExtractAll(g.arc, dir / "out", g.err)) << g.err.id;
  EXPECT_FALSE(qvtest::Exists(dir / "out/good.tar"));
}

// The index's record count must fit the index (two bytes a record at least, before its CRC-32);
// one that does not leaves the size unknown, and the file still lists and extracts.
TEST_F(XzFile, ARecordCountBeyondTheIndexLeavesTheSizeUnknown) {
  const std::string data = qvtest::Pattern(5000, 4);
  std::string x = Pack(data, "--check=crc32");
  // The footer's backward size gives the index; its record count is the byte after the indicator.
  const size_t footer = x.size() - 12;
  const uint32_t backward = static_cast<uint8_t>(x[footer + 4]) | (static_cast<uint8_t>(x[footer + 5]) << 8);
  const size_t indexSize = 4 * (backward + 1), index = footer - indexSize;
  ASSERT_EQ(x[index], '\0');
  ASSERT_EQ(x[index + 1], '\x01');  // one block
  x[index + 1] = static_cast<char>((indexSize - 4 - 1 - 1) / 2 + 1);
  WriteAll(dir / "count.tar.xz", x);
  Opened o(dir / "count.tar.xz");
  ASSERT_TRUE(o.Load());
  EXPECT_FALSE(o.Details().HasUncompressedSize());
  EXPECT_FALSE(qvtest::ExtractAll(o.arc, dir / "out", o.err));  // the decoder checks the index itself
}

}  // namespace
