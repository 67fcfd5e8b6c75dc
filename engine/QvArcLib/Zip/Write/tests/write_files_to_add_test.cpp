// Files to add over real temporary trees: names differing only in case, hidden files, symbolic links,
// include and exclude patterns, stored-name options, the archive itself, existing members replaced,
// kept or deleted, and what a move may remove.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "QvArcLib/Zip/Write/QvFilesToAdd.h"
#include "QvArcLib/Zip/Records/QvZipEntry.h"
#include "QvLib/QvError.h"
#include "WriteTestSupport.h"

using namespace QvArcLib;

namespace {

QvArcFilespec Spec(const std::string& path, bool recurse, int option, const std::string& base = "") {
  QvArcFilespec s;
  s.fullPath = QvLib::FidString(path.c_str());
  s.basePath = QvLib::FidString(base.c_str());
  s.storePathOption = QvStorePathOption(option);
  s.recurse = recurse;
  return s;
}

std::set<std::string> Stored(const QvFilesToAdd& f) {
  std::set<std::string> s;
  for (const QvFoundFile& x : f.Found()) s.insert(x.storedName.Utf8());
  return s;
}

void Touch(const std::string& path, const std::string& text = "x") {
  auto parent = std::filesystem::path(path).parent_path();
  if (!parent.empty()) std::filesystem::create_directories(parent);
  zipw::WriteAll(path, text);
}

void SetTime(const std::string& path, time_t t) {
  struct utimbuf u = {t, t};
  ASSERT_EQ(::utime(path.c_str(), &u), 0);
}

// A member as loaded: stored name and a DOS time.
QvZipEntry Member(const std::string& name, int year) {
  QvZipEntry e;
  e.name = QvLib::FidString(name.c_str());
  e.central.name = name;
  e.central.versionMadeBy = (3 << 8) | 20;
  bool folder = !name.empty() && name.back() == '/';
  e.central.externalAttributes = (folder ? 0040755u : 0100644u) << 16;
  e.central.dosDate = static_cast<uint16_t>(((year - 1980) << 9) | (1 << 5) | 1);
  e.central.dosTime = 0;
  return e;
}

int CodeOf(QvFilesToAdd& f) {
  try {
    f.BuildListOfFilesToAdd();
  } catch (const QvLib::QvError& e) {
    return e.GetID();
  }
  return 0;
}

}  // namespace

TEST(WriteFilesToAdd, NamesDifferingOnlyInCaseAreBothAdded) {
  zipw::TempDir dir;
  Touch(dir / "inc/xt_CONNMARK.h", "upper");
  Touch(dir / "inc/xt_connmark.h", "lower");
  // By wildcard walk and by folder recursion.
  for (int form = 0; form < 2; ++form) {
    QvFilesToAddRequest r;
    r.includes = {form == 0 ? Spec(dir / "inc/*", true, 3) : Spec(dir / "inc", true, 5, dir.Path())};
    QvFilesToAdd f(nullptr, r, {});
    ASSERT_TRUE(f.BuildListOfFilesToAdd());
    std::set<std::string> s = Stored(f);
    std::string prefix = form == 0 ? "" : "inc/";
    EXPECT_TRUE(s.count(prefix + "xt_CONNMARK.h")) << form;
    EXPECT_TRUE(s.count(prefix + "xt_connmark.h")) << form;
  }
  // A member spelled one way is replaced only by the file spelled the same; the other file is new.
  QvZipEntry m = Member("xt_connmark.h", 2000);
  QvFilesToAddRequest r;
  r.includes = {Spec(dir / "inc/*", true, 3)};
  QvFilesToAdd f(nullptr, r, {&m});
  ASSERT_TRUE(f.BuildListOfFilesToAdd());
  EXPECT_TRUE(f.Marks()[0].process);
  EXPECT_EQ(Stored(f), std::set<std::string>{"xt_CONNMARK.h"});
}

// The same tree given twice is found once, in byte order of the stored names without their end slash
// (the order of the new members).
TEST(WriteFilesToAdd, RepeatsAreDroppedAndTheOrderIsTheStoredNamesByteOrder) {
  zipw::TempDir dir;
  for (const char* name : {"t/b.h", "t/B.h", "t/a/z.h", "t/a.h", "t/a-b/c.h", "t/Z/y.h"}) Touch(dir / name);
  QvFilesToAddRequest r;
  r.includes = {Spec(dir / "t", true, 5, dir.Path()), Spec(dir / "t", true, 5, dir.Path())};
  QvFilesToAdd f(nullptr, r, {});
  ASSERT_TRUE(f.BuildListOfFilesToAdd());
  std::vector<std::string> order;
  for (const QvFoundFile& x : f.Found()) {
    std::string n = x.storedName.Utf8();
    while (!n.empty() && n.back() == '/') n.pop_back();
    order.push_back(n);
  }
  for (const char* name : {"t/b.h", "t/B.h", "t/a/z.h", "t/a.h", "t/a-b/c.h", "t/Z/y.h", "t/a", "t/Z"})
    EXPECT_EQ(std::count(order.begin(), order.end(), name), 1) << name;
  EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
  EXPECT_EQ(std::adjacent_find(order.begin(), order.end()), order.end());
}

TEST(WriteFilesToAdd, HiddenFilesSymlinksAndFilters) {
  zipw::TempDir dir;
  Touch(dir / "t/.hidden");
  Touch(dir / "t/.git/config");
  Touch(dir / "t/a.c");
  Touch(dir / "t/a.o");
  Touch(dir / "t/sub/b.c");
  Touch(dir / "t/sub/zz.h");
  std::filesystem::create_directory(dir / "target");
  Touch(dir / "target/inside.txt");
  ASSERT_EQ(::symlink("../target", (dir / "t/linkdir").c_str()), 0);
  ASSERT_EQ(::symlink("a.c", (dir / "t/link.c").c_str()), 0);
  for (bool hidden : {false, true}) {
    QvFilesToAddRequest r;
    r.includeHiddenSystem = hidden;
    r.includes = {Spec(dir / "t", true, 5, dir.Path())};
    r.excludes = {Spec("*.o", false, 0)};
    QvFilesToAdd f(nullptr, r, {});
    ASSERT_TRUE(f.BuildListOfFilesToAdd());
    std::set<std::string> s = Stored(f);
    EXPECT_TRUE(s.count("t/a.c"));
    EXPECT_TRUE(s.count("t/sub/b.c"));
    EXPECT_TRUE(s.count("t/sub/zz.h"));
    EXPECT_FALSE(s.count("t/a.o"));
    EXPECT_EQ(s.count("t/.hidden"), hidden ? 1u : 0u);
    EXPECT_EQ(s.count("t/.git/config"), hidden ? 1u : 0u);
    // Links are found as links, never followed.
    EXPECT_TRUE(s.count("t/linkdir"));
    EXPECT_FALSE(s.count("t/linkdir/inside.txt"));
    for (const QvFoundFile& x : f.Found()) {
      if (std::string(x.storedName.Utf8()) == "t/link.c") {
        EXPECT_TRUE(x.symlink);
      }
    }
    // Sorted by stored name.
    std::vector<std::string> order;
    for (const QvFoundFile& x : f.Found()) order.push_back(x.storedName.Utf8());
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
  }
  // An include pattern without recursion takes only the matching files of that folder.
  QvFilesToAddRequest r;
  r.includes = {Spec(dir / "t/*.c", false, 1)};
  QvFilesToAdd f(nullptr, r, {});
  ASSERT_TRUE(f.BuildListOfFilesToAdd());
  EXPECT_EQ(Stored(f), (std::set<std::string>{"a.c", "link.c"}));
}

TEST(WriteFilesToAdd, StoredNameOptionsAndTheArchiveItself) {
  zipw::TempDir dir;
  Touch(dir / "a/Docs/x.txt");
  Touch(dir / "a/Docs/deep/y.txt");
  Touch(dir / "a/Docs/self.zip", "PK");
  QvFilesToAddRequest r;
  r.archivePath = QvLib::FidString((dir / "a/Docs/self.zip").c_str());
  r.includes = {Spec(dir / "a/Docs/*", true, 7, "Docs")};
  QvFilesToAdd f(nullptr, r, {});
  ASSERT_TRUE(f.BuildListOfFilesToAdd());
  std::set<std::string> s = Stored(f);
  EXPECT_TRUE(s.count("Docs/")) << *s.begin();
  EXPECT_TRUE(s.count("Docs/x.txt"));
  EXPECT_TRUE(s.count("Docs/deep/"));
  EXPECT_TRUE(s.count("Docs/deep/y.txt"));
  EXPECT_FALSE(s.count("Docs/self.zip"));
  // A folder without recursion and without wildcard adds nothing.
  QvFilesToAddRequest none;
  none.includes = {Spec(dir / "a/Docs", false, 0)};
  QvFilesToAdd g(nullptr, none, {});
  EXPECT_EQ(CodeOf(g), 228);
  // Two files flattened to one stored name stop the run.
  Touch(dir / "a/Docs/deep/x.txt");
  QvFilesToAddRequest flat;
  flat.includes = {Spec(dir / "a/Docs/*.txt", true, 1)};
  QvFilesToAdd h(nullptr, flat, {});
  EXPECT_EQ(CodeOf(h), 26);
}

TEST(WriteFilesToAdd, ExistingMembersReplacedKeptOrDeleted) {
  zipw::TempDir dir;
  Touch(dir / "new.txt");
  Touch(dir / "old.txt");
  SetTime(dir / "old.txt", 946684800);  // 2000: older than its member
  std::string cwd = std::filesystem::current_path().string();
  std::filesystem::current_path(dir.Path());
  QvZipEntry mNew = Member("new.txt", 2001), mOld = Member("old.txt", 2020), other = Member("other.txt", 2020);
  {
    QvFilesToAddRequest r;
    r.change = kQvChangeUpdate;
    r.move = true;
    r.includes = {Spec("new.txt", false, 0), Spec("old.txt", false, 0)};
    QvFilesToAdd f(nullptr, r, {&mNew, &mOld, &other});
    ASSERT_TRUE(f.BuildListOfFilesToAdd());
    EXPECT_TRUE(f.Marks()[0].process);   // newer on disk
    EXPECT_FALSE(f.Marks()[1].process);  // up to date
    EXPECT_TRUE(f.Marks()[1].sourceRemoval);
    EXPECT_TRUE(f.Found().empty());  // update never adds
  }
  {
    // Freshen of a file that is not newer ends in "nothing to do".
    QvFilesToAddRequest r;
    r.change = kQvChangeFreshen;
    r.includes = {Spec("old.txt", false, 0)};
    QvFilesToAdd f(nullptr, r, {&mNew, &mOld, &other});
    EXPECT_EQ(CodeOf(f), 228);
  }
  {
    // Exclusive deletes every member no filespec names.
    QvFilesToAddRequest r;
    r.exclusive = true;
    r.includes = {Spec("new.txt", false, 0)};
    QvFilesToAdd f(nullptr, r, {&mNew, &mOld, &other});
    ASSERT_TRUE(f.BuildListOfFilesToAdd());
    EXPECT_FALSE(f.Marks()[0].remove);
    EXPECT_TRUE(f.Marks()[1].remove);
    EXPECT_TRUE(f.Marks()[2].remove);
  }
  {
    // A delete pattern matches stored names in any case.
    QvZipEntry upper = Member("README.TXT", 2020), bin = Member("x.bin", 2020);
    QvFilesToAddRequest r;
    r.change = kQvChangeDelete;
    r.includes = {Spec("*.txt", false, 0)};
    QvFilesToAdd f(nullptr, r, {&upper, &bin, &other});
    ASSERT_TRUE(f.BuildListOfFilesToAdd());
    EXPECT_TRUE(f.Marks()[0].process);
    EXPECT_FALSE(f.Marks()[1].process);
    EXPECT_TRUE(f.Marks()[2].process);
  }
  {
    // A file cannot replace a folder member.
    std::filesystem::create_directory("folder");
    Touch("plain");
    QvZipEntry folderMember = Member("plain/", 2020);
    QvFilesToAddRequest r;
    r.includes = {Spec("plain", false, 0)};
    QvFilesToAdd f(nullptr, r, {&folderMember});
    EXPECT_EQ(CodeOf(f), 226);
  }
  std::filesystem::current_path(cwd);
}

TEST(WriteFilesToAdd, MoveRemovesOnlyWhatWasArchived) {
  zipw::TempDir dir;
  Touch(dir / "m/keep/.hidden");
  Touch(dir / "m/keep/a.txt");
  Touch(dir / "m/keep/skip.o");
  Touch(dir / "m/gone/b.txt");
  Touch(dir / "m/top.txt");
  ASSERT_EQ(::symlink("top.txt", (dir / "m/link").c_str()), 0);
  QvFilesToAddRequest r;
  r.move = true;
  r.includes = {Spec(dir / "m", true, 5, dir.Path())};
  r.excludes = {Spec("*.o", false, 0)};
  QvFilesToAdd f(nullptr, r, {});
  ASSERT_TRUE(f.BuildListOfFilesToAdd());
  std::vector<QvLib::FidString> sources = f.MovedSources();
  for (const auto& s : sources) {
    std::string p = s.Utf8();
    EXPECT_EQ(p.find(".hidden"), std::string::npos) << p;
    EXPECT_EQ(p.find("skip.o"), std::string::npos) << p;
  }
  std::vector<QvLib::FidString> failed = ZipRemoveMovedSources(sources);
  // Left-out files stay, so do their folders; the rest is gone; a link goes, never its target.
  EXPECT_TRUE(std::filesystem::exists(dir / "m/keep/.hidden"));
  EXPECT_TRUE(std::filesystem::exists(dir / "m/keep/skip.o"));
  EXPECT_FALSE(std::filesystem::exists(dir / "m/keep/a.txt"));
  EXPECT_FALSE(std::filesystem::exists(dir / "m/gone"));
  EXPECT_FALSE(std::filesystem::exists(dir / "m/top.txt"));
  EXPECT_FALSE(std::filesystem::is_symlink(dir / "m/link"));
  std::set<std::string> failedNames;
  for (const auto& s : failed) failedNames.insert(s.Utf8());
  // The folders that stay still hold what was left out: kept on purpose, not failures.
  EXPECT_TRUE(failedNames.empty()) << *failedNames.begin();
  EXPECT_TRUE(std::filesystem::is_directory(dir / "m/keep"));
}
