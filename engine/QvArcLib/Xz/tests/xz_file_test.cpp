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
  } cases[] = {{std::string(3, '\0'), 2109}, {std::string(65540, '\0'), 2110}, {"garbage!", -1}};
  for (const Case& c : cases) {
    WriteAll(dir / "p.tar.xz", x + c.tail);
    Opened o(dir / "p.tar.xz");
    ASSERT_TRUE(o.Load());
    EXPECT_FALSE(o.Details().HasUncompressedSize());
    EXPECT_FALSE(qvtest::ExtractAll(o.arc, dir / "out", o.err));
    if (c.code > 0) {
      EXPECT_EQ(c.code, o.err.id);
    } else {  // not a stream header: the decoder's own band code
      EXPECT_GE(o.err.id, 2101);
      EXPECT_LE(o.err.id, 2110);
    }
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

}  // namespace
