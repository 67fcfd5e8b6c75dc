// Stored names that are not UTF-8: decoded by the code page the header names or the system that wrote
// it (code page 932 for MS-DOS and Windows, Latin-1 for others), bytes that do not decode kept as
// "%XX", never an empty name. Archives with such names list and extract whole, with lhasa's bytes.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "QvArcLib/Lha/LhaNames.h"
#include "QvArcLib/Lha/QvLhaFile.h"
#include "QvArcLib/Lha/tests/LhaClassTest.h"
#include "QvArcLib/Lha/tests/LhaHostileArchive.h"
#include "QvArcLib/Lha/tests/LhaTestArchive.h"

using namespace QvArcLib;

namespace {

QvLib::FidString Fid(const std::string& s) { return QvLib::FidString(s.c_str()); }

// A code page of 0 leaves the choice to the system letter; one that is named overrides it, as
// 28591 does under 'M'.
TEST(LhaNames, DecodedByCodePageAndSystem) {
  struct Case {
    const char* what;
    std::string stored;
    uint8_t os;
    uint32_t code_page;
    std::string name;
  };
  // Literals are split or spaced where a hex digit follows an escape: \xFF directly before b would
  // be read as one longer escape. Under code page 932, 8A BF is U+6F22, which is E6 BC A2 in
  // UTF-8. In "caf\xE9.txt" from 'M', E9 opens a two-byte character but a dot cannot end one, so
  // that byte is escaped as %E9. Once a name needs an escape its own percent signs become %25 as
  // well: 50% followed by byte 80 gives 50%25%80, while a plain 50% stays.
  const std::vector<Case> cases = {
      {"UTF-8 stays", "d\xC3\xA9j\xC3\xA0/vu.txt", 'U', 0, "d\xC3\xA9j\xC3\xA0/vu.txt"},
      {"0xFF and backslash separate", "a\xFF" "b\\c", 'U', 0, "a/b/c"},
      {"Shift-JIS from MS-DOS", "\x8A\xBF\x8E\x9A.txt", 'M', 0, "\xE6\xBC\xA2\xE5\xAD\x97.txt"},
      // The second byte of this character is a backslash: no separator.
      {"Shift-JIS trail byte 0x5C", "\x95\x5C.txt", 'M', 0, "\xE8\xA1\xA8.txt"},
      {"Shift-JIS in a folder", "\x83\x65\x83\x58\x83\x67\xFF" "a.txt", 'W', 0,
       "\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88/a.txt"},
      {"code page 932 named by a Unix header", "\x8A\xBF", 'U', 932, "\xE6\xBC\xA2"},
      {"level 0 without a system", "\x8A\xBF", 0, 0, "\xE6\xBC\xA2"},
      {"Latin-1 from an Amiga", "caf\xE9.txt", 'A', 0, "caf\xC3\xA9.txt"},
      {"code page 28591", "\xE9t\xE9", 'M', 28591, "\xC3\xA9t\xC3\xA9"},
      {"code page 1252", "\x80 5", 'U', 1252, "\xE2\x82\xAC 5"},
      {"not Shift-JIS: escaped", "caf\xE9.txt", 'M', 0, "caf%E9.txt"},
      {"not UTF-8 from Unix: escaped", "bad\x80name", 'U', 0, "bad%80name"},
      {"a percent sign beside escapes", "50%\x80", 'U', 0, "50%25%80"},
      {"a percent sign alone stays", "50%", 'U', 0, "50%"},
      {"an overlong form is no UTF-8", "\xC0\xAF", 'U', 0, "%C0%AF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string got = LhaDecodeName(c.stored, c.os, c.code_page);
    EXPECT_EQ(got, c.name);
    // Checked apart from the exact value, so a wrong entry in the table cannot hide a result that
    // is not UTF-8.
    EXPECT_TRUE(LhaIsUtf8(got));
    EXPECT_FALSE(got.empty());
  }
  // Different stored names that need escapes stay different.
  EXPECT_NE(LhaDecodeName("x%\x80", 'U', 0), LhaDecodeName("x%25\x80", 'U', 0));
  // The hex digits carry the byte's value, giving x%80 and x%81; one shared replacement character
  // would merge the two names.
  EXPECT_NE(LhaDecodeName("x\x80", 'U', 0), LhaDecodeName("x\x81", 'U', 0));
}

TEST(LhaNames, UnicodeRecordsNameTheMember) {
  // The length is passed because the units hold zero bytes; without it the string would stop after
  // E4. Units are little-endian, so E4 00 is U+00E4 and comes out as C3 A4.
  const std::string utf16("\xe4\x00\xf6\x00.\x00t\x00", 8);
  EXPECT_EQ(LhaUtf16ToUtf8(reinterpret_cast<const uint8_t*>(utf16.data()), utf16.size()), "\xC3\xA4\xC3\xB6.t");
  // The unit FFFF is a folder separator, the two-byte counterpart of the FF byte in stored names.
  const std::string dir("a\x00\xff\xff" "b\x00", 6);
  EXPECT_EQ(LhaUtf16ToUtf8(reinterpret_cast<const uint8_t*>(dir.data()), dir.size()), "a/b");
  // D83D and DE00 are a surrogate pair: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. They must be
  // joined into one four-byte sequence, as a half encoded alone is not valid UTF-8.
  const std::string pair("\x3d\xd8\x00\xde", 4);  // U+1F600
  EXPECT_EQ(LhaUtf16ToUtf8(reinterpret_cast<const uint8_t*>(pair.data()), pair.size()), "\xF0\x9F\x98\x80");
}

// Hand-made archives with such names list with them and extract whole; lhasa extracts the same bytes.
TEST(LhaNames, ArchivesListAndExtract) {
  if (!qvtest::Have("python3")) GTEST_SKIP() << "python3 missing";
  qvtest::TempDir dir;
  const std::string archive = dir / "names.lzh";
  // Shift-JIS from MS-DOS (plain, and with a code-page record and a 0x5C trail byte), Latin-1 from an
  // Amiga, none of these from Unix; no Unix modes but the last.
  const std::vector<lhatest::RawMember> members = {
      {"\x8A\xBF\x8E\x9A.txt", 0, "kanji\n", "", false, 'M'},
      {"\x95\x5C.txt", 0, "table\n", "", false, 'M', lhatest::Record(0x46, std::string("\xA4\x03\x00\x00", 4))},
      {"caf\xE9.txt", 0, "latin\n", "", false, 'A'},
      {"raw\x80.bin", 0100644, "raw\n"},
  };
  // The second member's record holds A4 03 00 00, which is 932 read from the low byte up.
  ASSERT_TRUE(lhatest::WriteRawArchive(archive, members));
  // Same order as members, since the checks below pair names[i] with members[i].
  const std::vector<std::string> names = {"\xE6\xBC\xA2\xE5\xAD\x97.txt", "\xE8\xA1\xA8.txt", "caf\xC3\xA9.txt",
                                          "raw%80.bin"};
  QvLhaFile file(Fid(archive));
  lhatest::StatusCallback cb;
  file.SetCallbacks(&cb);
  QvLib::QvErrorInfo err;
  ASSERT_TRUE(file.Load(0, -1, nullptr, err)) << err.id;
  // A wrong count ends the test here, before the loop asks for members by index.
  ASSERT_EQ(file.GetNumberOfFiles(), 4);
  for (int i = 0; i < 4; ++i) {
    QvFileDetails d;
    ASSERT_TRUE(file.GetFileInArchive(i, d, err));
    EXPECT_EQ(std::string(d.Filename().Utf8()), names[static_cast<size_t>(i)]);
  }
  const std::string out = dir / "out";
  std::filesystem::create_directories(out);
  auto opt = lhatest::ExtractOptions(file, out);
  ASSERT_TRUE(file.ExtractFiles(opt, err)) << err.id;
  // Opening each file under its expected name shows that extraction decodes names as the listing
  // does.
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(qvtest::ReadAll(out + "/" + names[i]), members[i].data) << names[i];
  // Catches anything extra, such as a second copy under the undecoded name.
  EXPECT_EQ(lhatest::Paths(out).size(), 4u);
  if (!qvtest::Have("lhasa")) return;
  const std::string peer = dir / "peer";
  std::filesystem::create_directories(peer);
  ASSERT_EQ(qvtest::Run("cd " + peer + " && lhasa -xq " + archive), 0);
  // Only contents are compared, so lhasa may spell the names differently; a multiset still counts
  // equal contents separately.
  std::multiset<std::string> theirs, ours;
  for (const auto& f : std::filesystem::directory_iterator(peer)) theirs.insert(qvtest::ReadAll(f.path().string()));
  for (const auto& f : std::filesystem::directory_iterator(out)) ours.insert(qvtest::ReadAll(f.path().string()));
  EXPECT_EQ(ours, theirs);
}

// The shared samples with code-page 932 and UTF-16 names.
TEST(LhaNames, SharedSamples) {
  const std::string dir = qvtest::SharedFixtures("libarchive/lha");
  if (!std::filesystem::exists(dir + "/lha_filename_cp932.lzh")) GTEST_SKIP() << "no samples at " << dir;
  struct Case {
    const char* file;
    std::vector<std::string> names;
  };
  const std::vector<Case> cases = {
      {"lha_filename_cp932.lzh", {"\xE6\xBC\xA2\xE5\xAD\x97.txt", "\xE8\xA1\xA8.txt"}},
      {"lha_filename_utf16.lzh",
       {"\xC3\x9C\xC3\x96\xC3\x84\xC3\xBC\xC3\xB6\xC3\xA4/\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x84\xC3\x96\xC3\x9C.txt",
        "\xC3\x9C\xC3\x96\xC3\x84\xC3\xBC\xC3\xB6\xC3\xA4/",
        "\xC3\x9C\xC3\x96\xC3\x84\xC3\xBC\xC3\xB6\xC3\xA4/\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88.txt",
        "\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88/\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x84\xC3\x96\xC3\x9C.txt",
        "\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88/", "\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x84\xC3\x96\xC3\x9C.txt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::vector<std::string> got;
    // The vectors must agree entry by entry, so the archive's order counts, and folders keep their
    // trailing slash.
    for (const auto& h : lhatest::List(dir + "/" + c.file)) got.push_back(h.name);
    EXPECT_EQ(got, c.names);
    qvtest::TempDir tmp;
    std::vector<int> failures;
    auto files = lhatest::ExtractAll(dir + "/" + c.file, tmp.path(), &failures);
    EXPECT_TRUE(failures.empty());
    std::multiset<std::string> ours, theirs;
    for (const auto& [n, b] : files) ours.insert(b);
    // Moves on to the next sample instead of returning, so its names and extraction are still
    // checked without lhasa.
    if (!qvtest::Have("lhasa")) continue;
    // Lies inside the folder just extracted to, but is made only after ExtractAll has returned, so
    // lhasa's files cannot get into ours.
    const std::string peer = tmp / "peer";
    std::filesystem::create_directories(peer);
    ASSERT_EQ(qvtest::Run("cd " + peer + " && lhasa -xq " + dir + "/" + c.file), 0);
    // Recursive because the UTF-16 sample puts files in folders; the folders themselves have no
    // bytes to compare.
    for (const auto& f : std::filesystem::recursive_directory_iterator(peer))
      if (f.is_regular_file()) theirs.insert(qvtest::ReadAll(f.path().string()));
    EXPECT_EQ(ours, theirs);
  }
}

}  // namespace
