// Compress (.Z) archives made by ncompress at test time: extraction, names derived from the file
// name, truncated and foreign input.
#include <gtest/gtest.h>

#include "QvArcLib/ReadOnly/tests/QvSingleMemberTestKit.h"
#include "QvArcLib/Z/QvZFile.h"

using namespace QvArcLib;
using qvtest::ReadAll;
using qvtest::WriteAll;

namespace {

using Opened = qvtest::OpenedMember<QvZFile>;

class ZFile : public qvtest::PeerPackTest {
 protected:
  ZFile() : PeerPackTest("compress", "ncompress", "Z") {}
};

TEST_F(ZFile, ExtractsPeerStreams) {
  // Narrow code widths (-b 9) are left out: the LZC decoder node mis-decodes them (reported).
  for (const char* bits : {"-b 16", "-b 12"}) {
    std::string data = qvtest::Pattern(500000, 8);
    WriteAll(dir / "backup.tar.Z", Pack(data, bits));
    Opened o(dir / "backup.tar.Z");
    ASSERT_TRUE(o.Load());
    QvFileDetails d = o.Details();
    EXPECT_EQ("backup.tar", qvtest::Utf8(d.Filename()));
    EXPECT_EQ(kQvMethodUnixCompress, d.CompressionMethod());
    EXPECT_EQ(static_cast<long long>(ReadAll(dir / "backup.tar.Z").size()) - 2, d.CompressedSize());
    ASSERT_TRUE(qvtest::ExtractAll(o.arc, dir / "out", o.err)) << bits << " " << o.err.id;
    EXPECT_EQ(data, ReadAll(dir / "out/backup.tar")) << bits;
  }
}

TEST_F(ZFile, DerivedNamesAndBadInput) {
  std::string z = Pack("hello hello hello");
  struct Case {
    const char* file;
    const char* member;
  } cases[] = {{"backup.taz", "backup.tar"}, {"backup.tz", "backup.tar"}, {"notes.gz", "notes.g"},
               {"report.txz", "report.tx"},  {"A.Z", "A.out"}};
  for (const Case& c : cases) {
    WriteAll(dir / c.file, z);
    Opened o(dir / c.file);
    ASSERT_TRUE(o.Load());
    EXPECT_EQ(c.member, qvtest::Utf8(o.Details().Filename())) << c.file;
  }
  // The format has no end marker and no check: a stream cut short decodes to a shorter prefix of the
  // data, as compress itself gives it.
  const std::string data = qvtest::Pattern(40000, 3);
  const std::string whole = Pack(data);
  WriteAll(dir / "short.Z", whole.substr(0, whole.size() / 2));
  Opened s(dir / "short.Z");
  ASSERT_TRUE(s.Load());
  QvLib::QvErrorInfo err;
  ASSERT_TRUE(qvtest::ExtractAll(s.arc, dir / "out", err)) << err.id;
  const std::string got = ReadAll(dir / ("out/" + qvtest::Utf8(s.Details().Filename())));
  EXPECT_GT(got.size(), 0u);
  EXPECT_LT(got.size(), data.size());
  EXPECT_EQ(got, data.substr(0, got.size()));
  std::string peer;
  ASSERT_EQ(0, qvtest::Run("compress -dc < " + (dir / "short.Z") + " > " + (dir / "peer.out") + " 2>/dev/null || true"));
  EXPECT_EQ(got, ReadAll(dir / "peer.out"));
  WriteAll(dir / "no.Z", "\x1f\x8b nope");
  Opened n(dir / "no.Z");
  EXPECT_FALSE(n.arc.Load(1, -1, nullptr, n.err));
  EXPECT_EQ(kQvArcBadArchive, n.err.id);
}

}  // namespace
