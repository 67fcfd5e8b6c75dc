// Renaming members: a folder rename renames every member below it (unzip -l and 7z agree), a case-only
// rename is carried out, a taken name or an invalid item fails before the archive changes, items chain
// in order, and renamed members keep their data, CRC and encryption byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "EditTestSupport.h"
#include "QvArcLib/Core/QvArcOptions.h"
#include "QvArcLib/Zip/Edit/QvZipComments.h"
#include "QvArcLib/Zip/Edit/QvZipRename.h"

using namespace QvArcLib;
using zipw::Quote;

namespace {

// Renames members through ZipRenameFiles and compares the archive, as outside readers see it, with
// its state before. Rename builds the options from pairs of names, PyNames and UnzipNames read the
// names back in archive order, and Mapped works out the contents listing that a successful rename
// must give. The refusal tests compare the whole archive byte for byte and list the folder, so a
// half-done write or a leftover temporary file shows up.
std::vector<std::string> PyNames(const std::string& zip) {
  std::istringstream in(edit::PyOut(
      "import sys,zipfile\nfor n in zipfile.ZipFile(sys.argv[1]).namelist(): print(n)\n", Quote(zip)));
  std::vector<std::string> v;
  for (std::string line; std::getline(in, line);) v.push_back(line);
  return v;
}

// The names unzip -l lists (the last column of its member lines).
std::vector<std::string> UnzipNames(const std::string& zip) {
  std::string out;
  // -Z1 prints bare names, one to a line, so names with spaces need no column parsing.
  EXPECT_EQ(zipw::Sh("unzip -Z1 " + Quote(zip), &out), 0) << out;
  std::istringstream in(out);
  std::vector<std::string> v;
  for (std::string line; std::getline(in, line);) v.push_back(line);
  return v;
}

// Items are added in the order given, which the chained renames depend on. An empty newArchive
// renames in place; otherwise the result goes to that path.
bool Rename(zipt::Loaded& l, const std::vector<std::pair<std::string, std::string>>& items, QvLib::QvErrorInfo& err,
            const std::string& newArchive = "") {
  QvArcRenameOptions o(l.zip.SupportInfo());
  for (const auto& [from, to] : items) o.AddRenameItem(QvRenameItem(QvLib::FidString(from.c_str()), QvLib::FidString(to.c_str())));
  if (!newArchive.empty()) o.SetNewArchiveName(QvLib::FidString(newArchive.c_str()));
  return ZipRenameFiles(l.zip, o, err);
}

// "name sha1" with the names mapped through from -> to.
std::string Mapped(std::string contents, const std::string& from, const std::string& to) {
  std::string out;
  std::istringstream in(contents);
  for (std::string line; std::getline(in, line);) {
    // Only the start of a line is compared, so a line "Docs/a.txt" plus its hash becomes
    // "Papers/a.txt" plus the same hash. It is a plain prefix match: from must not also begin the
    // name of a member that should stay as it is.
    if (line.compare(0, from.size(), from) == 0) line = to + line.substr(from.size());
    out += line + "\n";
  }
  return out;
}

}  // namespace

TEST(EditRename, FolderRenamesEveryMemberBelowIt) {
  for (bool streamed : {false, true}) {
    zipt::TempDir dir;
    std::string zip = dir / "r.zip";
    edit::MakeArchive(zip, streamed);
    std::string before = edit::Contents(zip);
    zipt::Loaded l(zip);
    ASSERT_TRUE(l.Load());
    QvLib::QvErrorInfo err;
    ASSERT_TRUE(Rename(l, {{"Docs/", "Papers/"}}, err)) << err.id;
    std::vector<std::string> want = {"Papers/", "Papers/a.txt", "Papers/sub/b.txt", "readme.txt", "other.bin"};
    EXPECT_EQ(PyNames(zip), want);
    EXPECT_EQ(UnzipNames(zip), want);
    if (zipw::Have("7z")) {
      std::string out;
      ASSERT_EQ(zipw::Sh("7z l -slt " + Quote(zip), &out), 0);
      for (const std::string& n : want) {
        // 7z shows a folder without its trailing slash, so "Papers/" is looked up as "Path =
        // Papers". The newline in the search text keeps that from matching the line of
        // Papers/a.txt.
        std::string path = n.back() == '/' ? n.substr(0, n.size() - 1) : n;
        EXPECT_NE(out.find("Path = " + path + "\n"), std::string::npos) << n;
      }
      EXPECT_EQ(out.find("Docs"), std::string::npos);
    }
    EXPECT_EQ(edit::Contents(zip), Mapped(before, "Docs/", "Papers/"));
    edit::ExpectPeersPass(zip);
    ASSERT_TRUE(l.zip.IsLoaded());
    // The loaded object has to follow the rename without a new Load. Entry counts from 0, so index
    // 2 is the third name in want.
    EXPECT_EQ(zipt::Utf8(l.zip.Entry(2)->name), "Papers/sub/b.txt");
    EXPECT_EQ(edit::Listing(dir.Path()), (std::set<std::string>{"r.zip"}));
  }
}

TEST(EditRename, ItemsApplyInOrderAndCaseOnlyRenames) {
  zipt::TempDir dir;
  std::string zip = dir / "c.zip";
  edit::MakeArchive(zip);
  zipt::Loaded l(zip);
  ASSERT_TRUE(l.Load());
  QvLib::QvErrorInfo err;
  // The third item finds its member only under the name the second one gave it: other.bin becomes
  // b.bin, then c.bin. In the first item the member's own old name must not count as taken.
  ASSERT_TRUE(Rename(l, {{"readme.txt", "README.txt"}, {"other.bin", "b.bin"}, {"b.bin", "c.bin"}}, err)) << err.id;
  EXPECT_EQ(PyNames(zip), (std::vector<std::string>{"Docs/", "Docs/a.txt", "Docs/sub/b.txt", "README.txt", "c.bin"}));
  edit::ExpectPeersPass(zip);
  // Non-ASCII names are stored as flagged UTF-8.
  ASSERT_TRUE(Rename(l, {{"c.bin", "caf\xC3\xA9.bin"}}, err)) << err.id;
  EXPECT_EQ(PyNames(zip).back(), "caf\xC3\xA9.bin");
  edit::ExpectPeersPass(zip);
}

TEST(EditRename, RenamedMemberKeepsEncryptedDataByteForByte) {
  zipt::TempDir dir;
  ASSERT_EQ(zipw::Sh("cd " + Quote(dir.Path()) + " && printf 'secret text %.0s' $(seq 1 200) > s.txt && zip -qP pw e.zip s.txt"), 0);
  std::string zip = dir / "e.zip";
  std::string bytes = zipw::ReadAll(zip);
  // A local header has 30 fixed bytes, with the compressed size at 18, the name length at 26 and
  // the extra length at 28. For s.txt the data therefore starts at 35 plus the extra length.
  uint16_t nameLen = zipw::Le16(bytes, 26), extraLen = zipw::Le16(bytes, 28);
  uint32_t csize = zipw::Le32(bytes, 18);
  std::string data = bytes.substr(30 + nameLen + extraLen, csize);
  zipt::Loaded l(zip);
  ASSERT_TRUE(l.Load());
  QvLib::QvErrorInfo err;
  ASSERT_TRUE(Rename(l, {{"s.txt", "renamed.txt"}}, err)) << err.id;
  std::string after = zipw::ReadAll(zip);
  // The bytes are searched for, not compared at their old offset: renamed.txt is six characters
  // longer than s.txt, so the data moves.
  EXPECT_NE(after.find(data), std::string::npos);
  std::string out;
  // The password check of traditional encryption uses a value from the member's CRC or time, so
  // this also shows that the rewritten headers still agree with the encrypted data.
  EXPECT_EQ(zipw::Sh("unzip -t -P pw " + Quote(zip), &out), 0) << out;
  if (zipw::Have("7z")) {
      EXPECT_EQ(zipw::Sh("7z t -ppw " + Quote(zip), &out), 0) << out;
    }
  EXPECT_EQ(UnzipNames(zip), (std::vector<std::string>{"renamed.txt"}));
}

TEST(EditRename, TakenNamesFailAndLeaveTheArchive) {
  // The swap fails at its first step, because other.bin is still there when readme.txt wants its
  // name. In the last row the clash is with X/a.txt, a name that only exists once the first item
  // has been applied.
  const std::vector<std::vector<std::pair<std::string, std::string>>> cases = {
      {{"Docs/a.txt", "readme.txt"}},
      {{"readme.txt", "other.bin"}, {"other.bin", "readme.txt"}},  // a swap
      {{"Docs/", "X/"}, {"readme.txt", "X/a.txt"}},
  };
  for (const auto& items : cases) {
    zipt::TempDir dir;
    std::string zip = dir / "t.zip";
    edit::MakeArchive(zip);
    std::string bytes = zipw::ReadAll(zip);
    zipt::Loaded l(zip);
    ASSERT_TRUE(l.Load());
    QvLib::QvErrorInfo err;
    EXPECT_FALSE(Rename(l, items, err));
    EXPECT_TRUE(err.id == 263 || err.id == 262) << err.id;
    EXPECT_EQ(zipw::ReadAll(zip), bytes);
    EXPECT_EQ(edit::Listing(dir.Path()), (std::set<std::string>{"t.zip"}));
  }
}

TEST(EditRename, InvalidItemsAreRefusedBeforeWriting) {
  // The last two rows clash only when case is ignored. same.txt and SAME.txt are the same member
  // name; New/ and new/ are two spellings of one folder, although no full member name is repeated.
  const std::vector<std::vector<std::pair<std::string, std::string>>> cases = {
      {{"Docs/", "file.txt"}},
      {{"readme.txt", "what?.txt"}},
      {{"readme.txt", "../up.txt"}},
      {{"readme.txt", "a/.../b.txt"}},
      {{"readme.txt", "/abs.txt"}},
      {{"readme.txt", "C:x.txt"}},
      {{"readme.txt", ""}},
      {{"readme.txt", "same.txt"}, {"other.bin", "SAME.txt"}},
      {{"Docs/", "New/"}, {"readme.txt", "new/readme.txt"}},
  };
  zipt::TempDir dir;
  std::string zip = dir / "i.zip";
  edit::MakeArchive(zip);
  std::string bytes = zipw::ReadAll(zip);
  for (const auto& items : cases) {
    // The archive is shared by the cases but loaded afresh for each, so a refused rename cannot
    // pass its in-memory state on to the next case.
    zipt::Loaded l(zip);
    ASSERT_TRUE(l.Load());
    QvLib::QvErrorInfo err;
    EXPECT_FALSE(Rename(l, items, err)) << items[0].second;
    EXPECT_EQ(err.id, 262) << items[0].second;
    // The refusal must also reach the user as message 672, not only the caller as error 262.
    EXPECT_TRUE(l.cb.Saw(672));
    EXPECT_EQ(zipw::ReadAll(zip), bytes);
  }
  EXPECT_EQ(edit::Listing(dir.Path()), (std::set<std::string>{"i.zip"}));
}

TEST(EditRename, NoMatchLeavesTheArchiveAndNewNameGetsACopy) {
  zipt::TempDir dir;
  std::string zip = dir / "n.zip";
  edit::MakeArchive(zip);
  std::string bytes = zipw::ReadAll(zip);
  zipt::Loaded l(zip);
  ASSERT_TRUE(l.Load());
  QvLib::QvErrorInfo err;
  // An item that matches nothing is no error: the call succeeds and the archive keeps its bytes.
  ASSERT_TRUE(Rename(l, {{"nothing.txt", "else.txt"}}, err)) << err.id;
  EXPECT_EQ(zipw::ReadAll(zip), bytes);
  EXPECT_EQ(edit::Listing(dir.Path()), (std::set<std::string>{"n.zip"}));
  std::string fresh = dir / "fresh.zip";
  ASSERT_TRUE(Rename(l, {{"readme.txt", "read.txt"}}, err, fresh)) << err.id;
  EXPECT_EQ(zipw::ReadAll(zip), bytes);
  EXPECT_EQ(PyNames(fresh)[3], "read.txt");
  // After a rename into a new archive the object stands for the new file, while the old one is
  // left as it was. Index 3 above is the place readme.txt had, so the order is kept too.
  EXPECT_EQ(zipt::Utf8(l.zip.ArchiveName()), fresh);
  edit::ExpectPeersPass(fresh);
}

TEST(EditRename, Zip64MembersRenamed) {
  zipt::TempDir dir;
  // -fz forces Zip64 records onto members of a few kilobytes, so the rename meets them without
  // files of several gigabytes. The repeated text compresses well and the random bytes hardly at
  // all.
  ASSERT_TRUE(edit::ShIn(dir.Path(), "mkdir d && printf 'text %.0s' $(seq 1 9000) > d/t.txt && "
                                     "head -c 5000 /dev/urandom > d/r.bin && zip -qr -fz z.zip d"));
  std::string zip = dir / "z.zip";
  std::string before = edit::Contents(zip);
  zipt::Loaded l(zip);
  ASSERT_TRUE(l.Load());
  QvLib::QvErrorInfo err;
  ASSERT_TRUE(Rename(l, {{"d/", "e/"}}, err)) << err.id;
  EXPECT_EQ(edit::Contents(zip), Mapped(before, "d/", "e/"));
  edit::ExpectPeersPass(zip);
}

TEST(EditRename, ArchivesOfOtherWriters) {
  const std::vector<std::string> makers = edit::OtherWriters("Docs top.txt");
  for (const std::string& make : makers) {
    zipt::TempDir dir;
    ASSERT_TRUE(edit::ShIn(dir.Path(), "mkdir -p Docs/sub && printf 'a %.0s' $(seq 1 500) > Docs/a.txt && "
                                       "printf 'b' > Docs/sub/b.txt && printf 'top' > top.txt && " + make));
    std::string zip = dir / "w.zip";
    std::string before = edit::Contents(zip);
    zipt::Loaded l(zip);
    ASSERT_TRUE(l.Load()) << make;
    QvLib::QvErrorInfo err;
    ASSERT_TRUE(Rename(l, {{"Docs/", "Papers/"}, {"top.txt", "Top.txt"}}, err)) << make << " " << err.id;
    // The two mappings can be nested in either order, because no line starts with both prefixes
    // and neither result starts with the other's prefix.
    EXPECT_EQ(edit::Contents(zip), Mapped(Mapped(before, "Docs/", "Papers/"), "top.txt", "Top.txt")) << make;
    edit::ExpectPeersPass(zip);
    // A second edit through the same object shows that the records it holds after the rename still
    // fit the file on disk.
    ASSERT_TRUE(ZipSetArchiveComment(l.zip, QvLib::QvString("after"), err)) << make;
    edit::ExpectPeersPass(zip);
  }
}
