// The LHA archive class's listing: members of jlha's archives as `lhasa -v` lists them (names, sizes,
// method codes, CRC-16), load ranges and null slots, the probe, local times, error texts and the
// factory's creator.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <sstream>

#include "QvArcLib/Core/QvArcFormatRegistry.h"
#include "QvArcLib/Lha/QvLhaFile.h"
#include "QvArcLib/Lha/QvLhaMessages.h"
#include "QvLib/QvError.h"
#include "QvLib/QvMsg.h"
#include "QvLib/QvTimeStamp.h"
#include "testsupport/QvTestFiles.h"

using namespace QvArcLib;

namespace {

// Checks the LHA class against real archives made by jlha, with lhasa as an independent witness
// for the listing. Each test builds a Five, which packs six members in a fixed order inside its
// own temporary folder, and then loads that archive through QvLhaFile. The order matters, because
// the range and time tests address members by index: a.txt is 0 and sub/inner.bin is 3.
struct Five {
  qvtest::TempDir dir;
  std::string archive = dir / "five.lzh";
  Five() {
    for (const char* n : {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"}) {
      std::string body;
      for (int i = 0; i < 300; ++i) body += std::string(n) + " " + std::to_string(i) + "\n";
      qvtest::WriteAll(dir / n, body);
    }
    qvtest::WriteAll(dir / "sub/inner.bin", std::string(5000, 'q'));
    // Runs from inside the folder so that the stored names are relative, as the lookups by name
    // expect.
    EXPECT_EQ(qvtest::Run("cd " + dir.path() + " && jlha ao52 five.lzh a.txt b.txt c.txt sub/inner.bin d.txt e.txt"),
              0);
  }
};

// Reads lhasa's table row by row and compares each row with the entry of the same name, so the
// order of the two listings plays no part.
TEST(LhaArchiveClass, ListingMatchesLhasa) {
  if (!qvtest::Have("jlha") || !qvtest::Have("lhasa")) GTEST_SKIP() << "jlha or lhasa missing";
  Five f;
  QvLhaFile a(QvLib::FidString(f.archive.c_str()));
  QvLib::QvErrorInfo err;
  // A first of 0 with a negative last means the whole archive; only two negative bounds make a
  // probe.
  ASSERT_TRUE(a.Load(0, -1, nullptr, err)) << err.id;
  ASSERT_TRUE(a.IsFullyLoaded());
  std::istringstream in(qvtest::Capture("lhasa -v " + f.archive));
  std::string line;
  int checked = 0;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::vector<std::string> t;
    for (std::string w; words >> w;) t.push_back(w);
    size_t m = 0;
    while (m < t.size() && !(t[m].size() == 5 && t[m][0] == '-' && t[m][1] == 'l' && t[m][4] == '-')) ++m;
    // Headings and totals have no method column and are passed over.
    if (m == t.size() || m < 3 || m + 5 >= t.size()) continue;
    const std::string name = t.back();
    QvLib::QvErrorInfo e;
    long long i = a.NameToIndex(QvLib::FidString(name.c_str()), e);
    ASSERT_GE(i, 0) << name;
    QvFileDetails d;
    ASSERT_TRUE(a.GetFileInArchive(i, d, e));
    // Packed size stands three columns before the method and original size two before; the CRC
    // follows it in hexadecimal.
    EXPECT_EQ(d.CompressedSize(), std::stoll(t[m - 3])) << name;
    EXPECT_EQ(d.UncompressedSize(), std::stoll(t[m - 2])) << name;
    EXPECT_EQ(d.Crc32(), std::stoul(t[m + 1], nullptr, 16)) << name;
    EXPECT_EQ(static_cast<int>(d.CompressionMethod()), t[m] == "-lh5-" ? 28 : 23) << name;
    ++checked;
  }
  // Proves that rows were really compared; a layout the scan did not recognize would otherwise
  // pass with none checked.
  EXPECT_EQ(checked, 6);
  EXPECT_GE(a.NameToIndex(QvLib::FidString("sub/inner.bin"), err), 0);
}

TEST(LhaArchiveClass, RangesProbeAndErrors) {
  if (!qvtest::Have("jlha")) GTEST_SKIP() << "jlha missing";
  Five f;
  QvLhaFile a(QvLib::FidString(f.archive.c_str()));
  QvLib::QvErrorInfo err;
  ASSERT_TRUE(a.Load(2, 3, nullptr, err));
  EXPECT_EQ(a.GetNumberOfFiles(), 6);
  EXPECT_FALSE(a.IsFullyLoaded());
  QvFileDetails d;
  // Slot 0 exists but is null after a partial load, giving 29, while index 6 is past the last
  // slot, 5, and gives 28.
  EXPECT_FALSE(a.GetFileInArchive(0, d, err));
  EXPECT_EQ(err.id, 29);
  EXPECT_FALSE(a.GetFileInArchive(6, d, err));
  EXPECT_EQ(err.id, 28);
  EXPECT_TRUE(a.GetFileInArchive(2, d, err));
  // The archive does hold a.txt, but its slot is null, so the lookup by name misses it.
  EXPECT_LT(a.NameToIndex(QvLib::FidString("a.txt"), err), 0);
  EXPECT_EQ(err.id, 32);

  // The probe loads nothing.
  ASSERT_TRUE(a.Load(-1, -1, nullptr, err));
  EXPECT_FALSE(a.IsLoaded());
  EXPECT_EQ(a.GetNumberOfFiles(), 0);
  // An archive of only its end mark: the probe fails with 1100, a full load lists nothing.
  const std::string empty = f.dir / "empty.lzh";
  qvtest::WriteAll(empty, std::string(1, '\0'));
  QvLhaFile e(QvLib::FidString(empty.c_str()));
  EXPECT_FALSE(e.Load(-1, -1, nullptr, err));
  EXPECT_EQ(err.id, 1100);
  EXPECT_TRUE(e.Load(0, -1, nullptr, err));
  EXPECT_TRUE(e.IsLoaded() && e.IsEmpty());
  // A name of 1,025 characters.
  QvLhaFile longname(QvLib::FidString((std::string(1025, 'n')).c_str()));
  // The name's length alone causes this failure: library code 123 plus 1006 is 1129.
  EXPECT_FALSE(longname.Load(0, -1, nullptr, err));
  EXPECT_EQ(err.id, 1129);
  // Texts: the LHA band, the base ones for the rest.
  QvLib::QvMsg m(0, QvLib::kLibraryArchive);
  EXPECT_TRUE(a.GetErrorMessage(QvLib::QvErrorInfo(1138, QvLib::kQvLevelFatal), m));
  // 1138 less 150 is 988, the id of the text row.
  EXPECT_EQ(m.id, 988);
  QvInstallLhaMessages();
  EXPECT_STREQ(QvLhaMessageText(988), "LHA library does not recognize the compression method; file skipped.\n");
  EXPECT_EQ(QvLhaFile::TranslateLhaErrorCodes(131), 1100);
  EXPECT_EQ(QvLhaFile::TranslateLhaErrorCodes(132), 1138);
  EXPECT_EQ(QvLhaFile::TranslateLhaErrorCodes(139), 1145);
  EXPECT_EQ(QvLhaFile::TranslateLhaErrorCodes(120), 8);
  EXPECT_EQ(QvLhaFile::TranslateLhaErrorCodes(24), 1124);
  EXPECT_EQ(QvLhaFile::TranslateLhaErrorCodes(150), 1148);
  // Indexes 9 and 10 map to 33 and 32, crossing over in the otherwise rising table.
  EXPECT_EQ(static_cast<int>(QvLhaFile::MethodCode(9)), 33);
  EXPECT_EQ(static_cast<int>(QvLhaFile::MethodCode(10)), 32);
  EXPECT_EQ(static_cast<int>(QvLhaFile::MethodCode(12)), 1);
  // The factory's creator.
  QvRegisterLhaFormat();
  ASSERT_NE(QvArchiveFormatCreator(kQvArcTypeLha), nullptr);
  // The creator returns a bare pointer, so the test takes ownership at once.
  std::unique_ptr<QvArchive> made(QvArchiveFormatCreator(kQvArcTypeLha)(QvLib::FidString(f.archive.c_str())));
  EXPECT_EQ(made->GetArchiveType(), kQvArcTypeLha);
}

// Compares a.txt's entry with the file's own modification time put through localtime_r. The day is
// checked too, since a zone shift can cross midnight.
TEST(LhaArchiveClass, TimesAreLocal) {
  if (!qvtest::Have("jlha")) GTEST_SKIP() << "jlha missing";
  Five f;
  struct stat st {};
  ASSERT_EQ(::stat((f.dir / "a.txt").c_str(), &st), 0);
  QvLhaFile a(QvLib::FidString(f.archive.c_str()));
  QvLib::QvErrorInfo err;
  ASSERT_TRUE(a.Load(0, -1, nullptr, err));
  QvFileDetails d;
  ASSERT_TRUE(a.GetFileInArchive(0, d, err));
  struct tm local {};
  time_t t = st.st_mtime;
  localtime_r(&t, &local);
  const QvLib::QvTimeStamp ts = d.TimeStamp();
  EXPECT_EQ(ts.GetHour(), local.tm_hour);
  EXPECT_EQ(ts.GetMinute(), local.tm_min);
  EXPECT_EQ(ts.GetDay(), local.tm_mday);
}

}  // namespace
