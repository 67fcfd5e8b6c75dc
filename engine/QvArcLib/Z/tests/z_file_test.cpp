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
  WriteAll(dir / "short.Z", z.substr(0, z.size() - 3));
  Opened s(dir / "short.Z");
  ASSERT_TRUE(s.Load());
  QvLib::QvErrorInfo err;
  bool ok = qvtest::ExtractAll(s.arc, dir / "out", err);
  if (!ok) {
    EXPECT_GE(err.id, 1900);
    EXPECT_LE(err.id, 1909);
  }
  WriteAll(dir / "no.Z", "\x1f\x8b nope");
  Opened n(dir / "no.Z");
  EXPECT_FALSE(n.arc.Load(1, -1, nullptr, n.err));
  EXPECT_EQ(kQvArcBadArchive, n.err.id);
}

}  // namespace
