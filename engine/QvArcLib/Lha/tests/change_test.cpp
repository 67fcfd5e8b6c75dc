// Changing archives jlha wrote: add, replace, update, freshen, exclusive add, delete, a stub kept. Kept
// members stay byte for byte, lhasa accepts every result, a change killed at any stage leaves the old
// archive as it was, and a temporary folder on another file system still ends in one rename.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "QvArcLib/Lha/tests/LhaTestArchive.h"

using QvArcLib::LhError;
using namespace QvArcLib;

namespace {

// The raw bytes (header and data) of every member, by name.
std::map<std::string, std::string> RawMembers(const std::string& archive) {
  std::string bytes = qvtest::ReadAll(archive);
  LhArchive a(archive);
  a.OpenArchive();
  std::map<std::string, std::string> out;
  LhHeader h;
  for (;;) {
    int64_t start = a.SeekHeader(-1);
    if (!a.ReadHeader(h)) break;
    int64_t data = a.SeekHeader(-1);
    out[h.name] = bytes.substr(static_cast<size_t>(start), static_cast<size_t>(data - start) + h.packed_size);
    a.SkipMember(h);
  }
  return out;
}

std::vector<std::string> Names(const std::string& archive) {
  std::vector<std::string> v;
  for (const auto& h : lhatest::List(archive)) v.push_back(h.name);
  return v;
}

bool LhasaAccepts(const std::string& archive) {
  return !qvtest::Have("lhasa") || qvtest::Run("lhasa -t " + archive) == 0;
}

void SetTime(const std::string& path, time_t t) {
  struct timespec ts[2] = {{t, 0}, {t, 0}};
  utimensat(AT_FDCWD, path.c_str(), ts, 0);
}

struct Fixture {
  qvtest::TempDir dir;
  std::string src, archive;
  Fixture() : src(dir / "src"), archive(dir / "five.lzh") {
    for (const char* n : {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"}) {
      std::string body;
      for (int i = 0; i < 400; ++i) body += std::string(n) + " line " + std::to_string(i) + "\n";
      qvtest::WriteAll(src + "/" + n, body);
      SetTime(src + "/" + n, 1600000000);
    }
    EXPECT_EQ(qvtest::Run("cd " + src + " && jlha ao52 " + archive + " a.txt b.txt c.txt d.txt e.txt"), 0);
  }
  int strip() const { return static_cast<int>(src.size()) + 1; }
  void Change(const std::vector<std::string>& names, uint32_t op, lhatest::RecordingArchive* rec = nullptr,
              const std::string& temp = {}) {
    std::vector<std::string> specs;
    for (const auto& n : names) specs.push_back(src + "/" + n);
    if (rec) {
      lhatest::Add(*rec, specs, strip(), 5, op, 0x1F, temp);
    } else {
      LhArchive a(archive);
      lhatest::Add(a, specs, strip(), 5, op, 0x1F, temp);
    }
  }
};

constexpr uint32_t kAdd = kLhAddNew | kLhAddReplace;

TEST(LhaChange, AddReplaceUpdateFreshenExclusiveDelete) {
  if (!qvtest::Have("jlha")) GTEST_SKIP() << "jlha missing";
  Fixture f;
  auto before = RawMembers(f.archive);
  ASSERT_EQ(before.size(), 5u);

  // Add one new file: the five stay byte for byte.
  qvtest::WriteAll(f.src + "/f.txt", "new file\n");
  f.Change({"f.txt"}, kAdd);
  auto after = RawMembers(f.archive);
  ASSERT_EQ(after.size(), 6u);
  for (const auto& [name, raw] : before) EXPECT_TRUE(after[name] == raw) << name;
  EXPECT_TRUE(LhasaAccepts(f.archive));

  // Replace b.txt.
  qvtest::WriteAll(f.src + "/b.txt", "b replaced\n");
  f.Change({"b.txt"}, kAdd);
  after = RawMembers(f.archive);
  EXPECT_FALSE(after["b.txt"] == before["b.txt"]);
  EXPECT_TRUE(after["a.txt"] == before["a.txt"]);
  EXPECT_TRUE(LhasaAccepts(f.archive));
  auto back = lhatest::ExtractAll(f.archive, f.dir / "x1");
  EXPECT_EQ(back["b.txt"], "b replaced\n");

  // Update: c.txt newer than its member is replaced, d.txt older is kept, a member with the same time too.
  qvtest::WriteAll(f.src + "/c.txt", "c newer\n");
  SetTime(f.src + "/c.txt", 1900000000);
  qvtest::WriteAll(f.src + "/d.txt", "d older\n");
  SetTime(f.src + "/d.txt", 1000000000);
  SetTime(f.src + "/e.txt", lhatest::List(f.archive)[4].mtime);
  auto mid = RawMembers(f.archive);
  f.Change({"c.txt", "d.txt", "e.txt"}, kAdd | kLhAddKeepNewer);
  after = RawMembers(f.archive);
  EXPECT_FALSE(after["c.txt"] == mid["c.txt"]);
  EXPECT_TRUE(after["d.txt"] == mid["d.txt"]);
  EXPECT_TRUE(after["e.txt"] == mid["e.txt"]);
  EXPECT_TRUE(LhasaAccepts(f.archive));

  // Freshen: g.txt has no member and is not added.
  qvtest::WriteAll(f.src + "/g.txt", "not added\n");
  qvtest::WriteAll(f.src + "/a.txt", "a fresher\n");
  SetTime(f.src + "/a.txt", 1950000000);
  f.Change({"a.txt", "g.txt"}, kLhAddReplace | kLhAddKeepNewer);
  auto names = Names(f.archive);
  EXPECT_EQ(std::count(names.begin(), names.end(), "g.txt"), 0);
  EXPECT_EQ(lhatest::ExtractAll(f.archive, f.dir / "x2")["a.txt"], "a fresher\n");

  // Exclusive add: every member without a file in the list goes, each announced.
  {
    lhatest::RecordingArchive rec(f.archive);
    f.Change({"a.txt", "b.txt"}, kAdd | kLhAddExclusive, &rec);
    int deleting = 0;
    for (const auto& s : rec.started) deleting += s.rfind("Deleting ", 0) == 0;
    EXPECT_EQ(deleting, 4);  // c, d, e, f
  }
  EXPECT_EQ(Names(f.archive), (std::vector<std::string>{"a.txt", "b.txt"}));
  EXPECT_TRUE(LhasaAccepts(f.archive));

  // Delete, and a delete that matches nothing (138, archive untouched).
  f.Change({"c.txt", "d.txt"}, kAdd);
  {
    LhArchive a(f.archive);
    a.UpdateArchive("");
    LhList names_list(a, 0);
    std::string n = "c.txt";
    names_list.Add(&n, 0, 0);
    names_list.Add(nullptr, 0, 0);
    a.DeleteFiles(names_list);
  }
  EXPECT_EQ(Names(f.archive), (std::vector<std::string>{"a.txt", "b.txt", "d.txt"}));
  const std::string kept = qvtest::ReadAll(f.archive);
  {
    LhArchive a(f.archive);
    a.UpdateArchive("");
    LhList names_list(a, 0);
    std::string n = "nothing.txt";
    names_list.Add(&n, 0, 0);
    names_list.Add(nullptr, 0, 0);
    try {
      a.DeleteFiles(names_list);
      ADD_FAILURE() << "a delete of nothing succeeded";
    } catch (LhError e) {
      EXPECT_EQ(e, 138);
    }
  }
  EXPECT_TRUE(qvtest::ReadAll(f.archive) == kept);
  // Only the archive is left in the folder: no temporary survives a failed change.
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(f.dir.path())) files += e.is_regular_file();
  EXPECT_EQ(files, 1);
}

TEST(LhaChange, PatternsDeleteAndCaseIsKept) {
  if (!qvtest::Have("jlha")) GTEST_SKIP() << "jlha missing";
  Fixture f;
  // Names differing only in case are two members.
  qvtest::WriteAll(f.src + "/xt_CONNMARK.h", "upper\n");
  qvtest::WriteAll(f.src + "/xt_connmark.h", "lower\n");
  f.Change({"xt_CONNMARK.h", "xt_connmark.h"}, kAdd);
  auto back = lhatest::ExtractAll(f.archive, f.dir / "x");
  EXPECT_EQ(back["xt_CONNMARK.h"], "upper\n");
  EXPECT_EQ(back["xt_connmark.h"], "lower\n");
  // A wildcard in the last component deletes what it matches.
  LhArchive a(f.archive);
  a.UpdateArchive("");
  LhList names(a, 0);
  std::string pat = "*.h";
  names.Add(&pat, 0, 0);
  names.Add(nullptr, 0, 0);
  a.DeleteFiles(names);
  a.CloseArchive(false);
  EXPECT_EQ(Names(f.archive), (std::vector<std::string>{"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"}));
}

TEST(LhaChange, StubIsKept) {
  if (!qvtest::Have("jlha")) GTEST_SKIP() << "jlha missing";
  Fixture f;
  std::string stub = "MZ" + std::string(4000, 's');
  qvtest::WriteAll(f.archive, stub + qvtest::ReadAll(f.archive));
  lhatest::RecordingArchive rec(f.archive);
  qvtest::WriteAll(f.src + "/f.txt", "new\n");
  f.Change({"f.txt"}, kAdd, &rec);
  EXPECT_TRUE(rec.Reported(140));
  std::string now = qvtest::ReadAll(f.archive);
  EXPECT_EQ(now.substr(0, stub.size()), stub);
  EXPECT_EQ(Names(f.archive).size(), 6u);
}

TEST(LhaChange, KilledAtEveryStageLeavesTheOldArchive) {
  if (!qvtest::Have("jlha")) GTEST_SKIP() << "jlha missing";
  for (int stage = 1; stage <= 3; ++stage) {
    Fixture f;
    const std::string old = qvtest::ReadAll(f.archive);
    qvtest::WriteAll(f.src + "/f.txt", "new\n");
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      LhArchive a(f.archive);
      a.Library().stage_hook = [stage](int s) {
        if (s == stage) ::kill(::getpid(), SIGKILL);
      };
      try {
        lhatest::Add(a, {f.src + "/f.txt", f.src + "/a.txt"}, f.strip(), 5);
      } catch (...) {
      }
      _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status)) << "stage " << stage;
    EXPECT_TRUE(qvtest::ReadAll(f.archive) == old) << "stage " << stage;
    EXPECT_TRUE(LhasaAccepts(f.archive));
  }
}

TEST(LhaChange, TemporaryOnAnotherFileSystem) {
  if (!qvtest::Have("jlha")) GTEST_SKIP() << "jlha missing";
  Fixture f;
  struct stat a {
  }, b{};
  if (::stat("/dev/shm", &b) != 0 || ::access("/dev/shm", W_OK) != 0) GTEST_SKIP() << "no /dev/shm";
  ::stat(f.dir.path().c_str(), &a);
  if (a.st_dev == b.st_dev) GTEST_SKIP() << "/dev/shm is on the test folder's file system";
  qvtest::TempDir shm_guard;
  char templ[] = "/dev/shm/qvlha-XXXXXX";
  ASSERT_NE(mkdtemp(templ), nullptr);
  const std::string temp = templ;
  ::chmod(f.archive.c_str(), 0640);
  struct stat before {};
  ::stat(f.archive.c_str(), &before);
  qvtest::WriteAll(f.src + "/f.txt", "new\n");
  f.Change({"f.txt"}, kAdd, nullptr, temp);
  struct stat after {};
  ::stat(f.archive.c_str(), &after);
  EXPECT_EQ(after.st_mode & 07777, 0640u);
  EXPECT_NE(after.st_ino, before.st_ino);
  EXPECT_EQ(Names(f.archive).size(), 6u);
  EXPECT_TRUE(LhasaAccepts(f.archive));
  // Neither the temporary folder nor the archive's folder keeps a temporary.
  EXPECT_TRUE(std::filesystem::is_empty(temp));
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(f.dir.path())) files += e.is_regular_file();
  EXPECT_EQ(files, 1);
  std::filesystem::remove_all(temp);
}

}  // namespace
