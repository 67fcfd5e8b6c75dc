// Bzip2 archives made by bzip2 at test time: single and concatenated streams, trailing bytes,
// truncated and damaged streams, names derived from the file name, and files large enough for their
// blocks to be decoded on worker threads (also as pbzip2 writes them).
#include <gtest/gtest.h>

#include "QvArcLib/Bzip2/QvBzip2File.h"
#include "QvArcLib/ReadOnly/tests/QvSingleMemberTestKit.h"

using namespace QvArcLib;
using qvtest::ReadAll;
using qvtest::WriteAll;

namespace {

using Opened = qvtest::OpenedMember<QvBzip2File>;

class Bzip2File : public qvtest::PeerPackTest {
 protected:
  Bzip2File() : PeerPackTest("bzip2", "bzip2", "bz2") {}
};

TEST_F(Bzip2File, ConcatenatedStreamsExtractWhole) {
  std::string a = qvtest::Pattern(1200000, 4), b = qvtest::Pattern(3000, 5);
  WriteAll(dir / "logs.tar.bz2", Pack(a, "-9") + Pack(b, "-1") + Pack(""));
  ASSERT_EQ(0, qvtest::Run("touch -d '2039-03-04 05:06:07' " + (dir / "logs.tar.bz2")));
  Opened o(dir / "logs.tar.bz2");
  ASSERT_TRUE(o.Load());
  QvFileDetails d = o.Details();
  EXPECT_EQ("logs.tar", qvtest::Utf8(d.Filename()));
  EXPECT_EQ(kQvMethodBzip2, d.CompressionMethod());
  ASSERT_TRUE(qvtest::ExtractAll(o.arc, dir / "out", o.err)) << o.err.id;
  EXPECT_EQ(a + b, ReadAll(dir / "out/logs.tar"));
  EXPECT_EQ(qvtest::MTime(dir / "logs.tar.bz2"), qvtest::MTime(dir / "out/logs.tar"));
}

TEST_F(Bzip2File, TrailingAndDamagedData) {
  const std::string data = qvtest::Pattern(400000, 6);
  std::string s = Pack(data);
  // Bytes after the last stream are decoded as a next stream and fail as bad data (1507), after the
  // first stream's content was written: kept, it is the whole first stream.
  for (const std::string& tail : {std::string(16, '\0'), std::string("junk")}) {
    WriteAll(dir / "t.tbz", s + tail);
    Opened o(dir / "t.tbz");
    o.cb.boxAnswer = QvArcLib::kQvIdYes;  // keep the partial file
    ASSERT_TRUE(o.Load());
    EXPECT_FALSE(qvtest::ExtractAll(o.arc, dir / "kept", o.err));
    EXPECT_EQ(o.err.id, 1507);
    EXPECT_EQ(ReadAll(dir / "kept/CORRUPT.t.tar"), data);
  }
  std::string flipped = s;
  flipped[s.size() / 2] ^= 0x10;
  for (const std::string& bytes : {s.substr(0, s.size() - 20), flipped}) {
    WriteAll(dir / "d.tbz", bytes);
    Opened o(dir / "d.tbz");
    ASSERT_TRUE(o.Load());
    EXPECT_FALSE(qvtest::ExtractAll(o.arc, dir / "out", o.err));
    EXPECT_GE(o.err.id, 1500);
    EXPECT_LE(o.err.id, 1509);
  }
  WriteAll(dir / "x.bz2", "not bzip2");
  Opened o(dir / "x.bz2");
  EXPECT_FALSE(o.arc.Load(-1, -1, nullptr, o.err));
  EXPECT_EQ(kQvArcBadArchive, o.err.id);
  EXPECT_FALSE(o.arc.Load(1, -1, nullptr, o.err));
  EXPECT_EQ(kQvArcBadArchive, o.err.id);
}

TEST_F(Bzip2File, LargeFilesExtractAsTheToolDecodesThem) {
  std::string data = qvtest::Pattern(1500000, 7);
  ASSERT_EQ(0, qvtest::Run("python3 -c \"import random; random.seed(5); "
                           "open('" + (dir / "noise") + "', 'wb').write(random.randbytes(1300000))\""));
  data += ReadAll(dir / "noise");
  std::vector<std::string> files = {Pack(data, "-1"), Pack(data, "-9")};
  if (qvtest::Have("pbzip2")) {
    WriteAll(dir / "raw", data);
    ASSERT_EQ(0, qvtest::Run("pbzip2 -c -p4 -b2 -9 " + (dir / "raw") + " > " + (dir / "p.bz2")));
    files.push_back(ReadAll(dir / "p.bz2"));
  }
  for (const std::string& bytes : files) {
    ASSERT_GT(bytes.size(), size_t{1} << 20);
    WriteAll(dir / "big.bz2", bytes);
    ASSERT_EQ(0, qvtest::Run("bzip2 -dc " + (dir / "big.bz2") + " > " + (dir / "peer")));
    Opened o(dir / "big.bz2");
    ASSERT_TRUE(o.Load());
    ASSERT_TRUE(qvtest::ExtractAll(o.arc, dir / "out", o.err)) << o.err.id;
    EXPECT_TRUE(ReadAll(dir / "out/big.out") == ReadAll(dir / "peer"));
    EXPECT_TRUE(ReadAll(dir / "out/big.out") == data);
    ASSERT_EQ(0, qvtest::Run("rm -rf " + (dir / "out")));
  }
  // A damaged block in the middle is the class's invalid-data code.
  std::string bad = files[0];
  bad[bad.size() / 2] ^= 0x08;
  WriteAll(dir / "bad.bz2", bad);
  Opened o(dir / "bad.bz2");
  ASSERT_TRUE(o.Load());
  EXPECT_FALSE(qvtest::ExtractAll(o.arc, dir / "out", o.err));
  EXPECT_EQ(1507, o.err.id);
}

TEST_F(Bzip2File, DerivedNames) {
  std::string s = Pack("abc");
  struct Case {
    const char* file;
    const char* member;
  } cases[] = {{"logs.tbz2", "logs.tar"}, {"logs.tbz", "logs.tar"}, {"x.abz2", "x.a"}, {"x.cbz", "x.c"},
               {"logs.bz2", "logs.out"}};
  for (const Case& c : cases) {
    WriteAll(dir / c.file, s);
    Opened o(dir / c.file);
    ASSERT_TRUE(o.Load());
    EXPECT_EQ(c.member, qvtest::Utf8(o.Details().Filename())) << c.file;
  }
}

}  // namespace
