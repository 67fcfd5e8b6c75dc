// Changes through the LHA archive class on a five-member archive jlha wrote: delete, update with newer
// and older files, freshen, an exclusive add announcing each dropped member, a new archive name, moves
// into the freedesktop Trash of a temporary XDG_DATA_HOME (and a Trash that refuses), the level and
// store choices, and the failures that must leave the archive as it was: nothing to delete, no archive,
// an abort while the added files go to the Trash, and a kill at any point of a change.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "QvArcLib/Lha/tests/LhaClassTest.h"
#include "QvArcLib/Lha/tests/LhaTestArchive.h"

using namespace QvArcLib;

namespace {

QvLib::FidString Fid(const std::string& s) { return QvLib::FidString(s.c_str()); }

bool LhasaAccepts(const std::string& archive) {
  return !qvtest::Have("lhasa") || qvtest::Run("lhasa -t " + archive) == 0;
}

std::vector<std::string> Names(const std::string& archive) {
  std::vector<std::string> v;
  for (const auto& h : lhatest::List(archive)) v.push_back(h.name);
  return v;
}

// Sets an environment variable for a scope.
class EnvScope {
 public:
  EnvScope(const char* name, const std::string& value) : name_(name) {
    if (const char* old = getenv(name)) old_ = old, had_ = true;
    setenv(name, value.c_str(), 1);
  }
  ~EnvScope() {
    if (had_)
      setenv(name_, old_.c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  std::string old_;
  bool had_ = false;
};

struct Five {
  qvtest::TempDir dir;
  std::string src = dir / "src", archive = dir / "five.lzh";
  QvLhaFile file{Fid(archive)};
  lhatest::StatusCallback cb;
  Five() {
    for (const char* n : {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"}) {
      qvtest::WriteAll(src + "/" + n, qvtest::Pattern(4000, static_cast<unsigned>(n[0])));
      lhatest::SetMTime(src + "/" + n, 1600000000);
    }
    EXPECT_EQ(qvtest::Run("cd " + src + " && jlha ao52 " + archive + " a.txt b.txt c.txt d.txt e.txt"), 0);
    file.SetCallbacks(&cb);
  }
  // Add options for files (absolute paths under src) stored at the archive's top.
  QvArcAddOptions Options(const std::vector<std::string>& names, int level = 5, bool recurse = false) {
    QvArcAddOptions o(file.SupportInfo());
    o.SetCompressionLevel(level);
    for (const auto& n : names) o.AddIncludeFilespec(QvArcFilespec(Fid(src + "/" + n), Fid(""), Fid(""), QvStorePathOption(7), recurse));
    return o;
  }
  QvArcDeleteOptions Deletes(const std::vector<std::string>& names) {
    QvArcDeleteOptions o(file.SupportInfo());
    for (const auto& n : names) o.AddIncludeFilespec(QvArcFilespec(Fid(n), Fid(""), Fid(""), QvStorePathOption(0), false));
    return o;
  }
};

TEST(LhaClassChange, DeleteUpdateFreshenExclusive) {
  if (!qvtest::Have("jlha")) GTEST_SKIP() << "jlha missing";
  Five f;
  QvLib::QvErrorInfo err;
  auto d = f.Deletes({"c.txt"});
  ASSERT_TRUE(f.file.DeleteFiles(d, err)) << err.id;
  EXPECT_EQ(Names(f.archive), (std::vector<std::string>{"a.txt", "b.txt", "d.txt", "e.txt"}));
  EXPECT_TRUE(f.cb.Logged("911 Deleting c.txt"));
  EXPECT_TRUE(LhasaAccepts(f.archive));

  // Update: a.txt newer than its member is replaced, b.txt older is kept, f.txt is new.
  qvtest::WriteAll(f.src + "/a.txt", "a newer\n");
  lhatest::SetMTime(f.src + "/a.txt", 1700000000);
  qvtest::WriteAll(f.src + "/b.txt", "b older\n");
  lhatest::SetMTime(f.src + "/b.txt", 1500000000);
  qvtest::WriteAll(f.src + "/f.txt", "f new\n");
  auto u = f.Options({"a.txt", "b.txt", "f.txt"});
  ASSERT_TRUE(f.file.UpdateFiles(u, err)) << err.id;
  auto back = lhatest::ExtractAll(f.archive, f.dir / "x1");
  EXPECT_EQ(back["a.txt"], "a newer\n");
  EXPECT_NE(back["b.txt"], "b older\n");
  EXPECT_EQ(back["f.txt"], "f new\n");
  EXPECT_TRUE(LhasaAccepts(f.archive));

  // Freshen: d.txt is replaced, g.txt (no member) is not added; with no member at all, 1144.
  qvtest::WriteAll(f.src + "/d.txt", "d fresher\n");
  lhatest::SetMTime(f.src + "/d.txt", 1750000000);
  qvtest::WriteAll(f.src + "/g.txt", "g\n");
  auto fr = f.Options({"d.txt", "g.txt"});
  ASSERT_TRUE(f.file.FreshenFiles(fr, err)) << err.id;
  EXPECT_EQ(lhatest::ExtractAll(f.archive, f.dir / "x2")["d.txt"], "d fresher\n");
  EXPECT_EQ(Names(f.archive).size(), 5u);
  auto none = f.Options({"g.txt"});
  const std::string before = qvtest::ReadAll(f.archive);
  EXPECT_FALSE(f.file.FreshenFiles(none, err));
  EXPECT_EQ(err.id, 1144);
  EXPECT_EQ(std::string(qvtest::ReadAll(f.archive)), before);

  // Exclusive add of one file: only its member stays, each dropped member announced.
  f.cb.log.clear();
  auto x = f.Options({"a.txt"});
  x.SetExclusive(true);
  ASSERT_TRUE(f.file.AddFiles(x, err)) << err.id;
  EXPECT_EQ(Names(f.archive), (std::vector<std::string>{"a.txt"}));
  EXPECT_EQ(f.cb.CountId(911), 4);
  EXPECT_TRUE(f.cb.Logged("911 Deleting e.txt"));
  EXPECT_TRUE(LhasaAccepts(f.archive));
}

TEST(LhaClassChange, NothingToDoAndNoArchive) {
  if (!qvtest::Have("jlha")) GTEST_SKIP() << "jlha missing";
  Five f;
  QvLib::QvErrorInfo err;
  const std::string before = qvtest::ReadAll(f.archive);
  auto d = f.Deletes({"nothing.txt"});
  EXPECT_FALSE(f.file.DeleteFiles(d, err));
  EXPECT_EQ(err.id, 1144);
  EXPECT_TRUE(f.cb.Logged("916 Error: no files found; nothing to do"));
  EXPECT_EQ(std::string(qvtest::ReadAll(f.archive)), before);
  EXPECT_EQ(lhatest::Paths(f.dir.path()), (std::vector<std::string>{"five.lzh", "src", "src/a.txt", "src/b.txt",
                                                                    "src/c.txt", "src/d.txt", "src/e.txt"}));

  // A delete from a name that does not exist fails the same way and leaves no file.
  QvLhaFile missing(Fid(f.dir / "missing.lzh"));
  missing.SetCallbacks(&f.cb);
  auto md = QvArcDeleteOptions(missing.SupportInfo());
  md.AddIncludeFilespec(QvArcFilespec(Fid("a.txt"), Fid(""), Fid(""), QvStorePathOption(0), false));
  f.cb.log.clear();
  EXPECT_FALSE(missing.DeleteFiles(md, err));
  EXPECT_EQ(err.id, 1144);
  EXPECT_TRUE(f.cb.LoggedId(916));
  EXPECT_FALSE(qvtest::Exists(f.dir / "missing.lzh"));

  // An add to that name creates it; with a new archive name as well, the new name stays unused.
  auto add = f.Options({"a.txt"});
  add.SetNewArchiveName(Fid(f.dir / "unused.lzh"));
  ASSERT_TRUE(missing.AddFiles(add, err)) << err.id;
  EXPECT_EQ(Names(f.dir / "missing.lzh"), (std::vector<std::string>{"a.txt"}));
  EXPECT_FALSE(qvtest::Exists(f.dir / "unused.lzh"));

  // A new archive name leaves the archive as it was and writes the whole result there.
  qvtest::WriteAll(f.src + "/new.txt", "n\n");
  auto na = f.Options({"new.txt"});
  na.SetNewArchiveName(Fid(f.dir / "copy.lzh"));
  ASSERT_TRUE(f.file.AddFiles(na, err)) << err.id;
  EXPECT_EQ(std::string(qvtest::ReadAll(f.archive)), before);
  EXPECT_EQ(Names(f.dir / "copy.lzh").size(), 6u);
  EXPECT_TRUE(LhasaAccepts(f.dir / "copy.lzh"));

  // A delete naming a temporary folder still writes its temporary file beside the archive.
  auto dt = f.Deletes({"a.txt"});
  dt.SetTempPath(Fid(f.dir / "no-such-folder"));
  ASSERT_TRUE(f.file.DeleteFiles(dt, err)) << err.id;
  EXPECT_EQ(Names(f.archive).size(), 4u);
}

TEST(LhaClassChange, LevelsAndStore) {
  qvtest::TempDir dir;
  qvtest::WriteAll(dir / "src/t.txt", qvtest::Pattern(200000, 7));
  struct Case {
    int level;
    bool store;
    int method;  // library method index
  } cases[] = {{0, false, 5}, {3, false, 5}, {5, false, 5}, {6, false, 6}, {7, false, 7}, {9, false, 7}, {9, true, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    const std::string a = dir / ("l" + std::to_string(c.level) + (c.store ? "s" : "") + ".lzh");
    QvLhaFile f(Fid(a));
    lhatest::StatusCallback cb;
    f.SetCallbacks(&cb);
    QvArcAddOptions o(f.SupportInfo());
    o.SetCompressionLevel(c.level);
    if (c.store) o.SetCompressionMethod(kQvCompStore);
    o.AddIncludeFilespec(QvArcFilespec(Fid(dir / "src/t.txt"), Fid(""), Fid(""), QvStorePathOption(7), false));
    QvLib::QvErrorInfo err;
    ASSERT_TRUE(f.AddFiles(o, err)) << err.id;
    auto h = lhatest::List(a);
    ASSERT_EQ(h.size(), 1u);
    EXPECT_EQ(h[0].method_index, c.method);
    EXPECT_EQ(h[0].level, 2u);
    EXPECT_EQ(h[0].name, "t.txt");
    EXPECT_TRUE(LhasaAccepts(a));
  }
  // The option setters refuse what the format does not offer.
  QvLhaFile f(Fid(dir / "x.lzh"));
  QvArcAddOptions o(f.SupportInfo());
  EXPECT_THROW(o.SetCompressionLevel(10), QvLib::QvError);
  EXPECT_THROW(o.SetCompressionMethod(kQvCompBzip2), QvLib::QvError);
}

TEST(LhaClassChange, MoveIntoTheTrash) {
  if (!qvtest::Have("jlha")) GTEST_SKIP() << "jlha missing";
  Five f;
  EnvScope xdg("XDG_DATA_HOME", f.dir / "xdg");
  qvtest::WriteAll(f.src + "/tree/one.txt", "1\n");
  qvtest::WriteAll(f.src + "/tree/sub/two.txt", "2\n");
  qvtest::WriteAll(f.src + "/solo.txt", "solo\n");
  QvArcAddOptions o(f.file.SupportInfo());
  o.AddIncludeFilespec(QvArcFilespec(Fid(f.src + "/tree/*"), Fid(""), Fid("tree"), QvStorePathOption(7), true));
  o.AddIncludeFilespec(QvArcFilespec(Fid(f.src + "/solo.txt"), Fid(""), Fid(""), QvStorePathOption(7), false));
  o.SetMoveFilesToRecycleBin(true);  // without it the moved files are deleted
  QvLib::QvErrorInfo err;
  ASSERT_TRUE(f.file.MoveFiles(o, err)) << err.id;
  auto names = Names(f.archive);
  for (const char* n : {"tree/one.txt", "tree/sub/two.txt", "solo.txt", "a.txt"})
    EXPECT_NE(std::find(names.begin(), names.end(), n), names.end()) << n;
  EXPECT_FALSE(qvtest::Exists(f.src + "/solo.txt"));
  EXPECT_FALSE(qvtest::Exists(f.src + "/tree/one.txt"));
  EXPECT_TRUE(qvtest::Exists(f.dir / "xdg/Trash/files/solo.txt"));
  EXPECT_TRUE(qvtest::Exists(f.dir / "xdg/Trash/info/solo.txt.trashinfo"));
  EXPECT_TRUE(f.cb.Logged("910 Adding solo.txt") || f.cb.LoggedId(910));
  EXPECT_TRUE(LhasaAccepts(f.archive));

  // A Trash that refuses (its files folder is a file): each name shown with 914, a warning 1147, and
  // the archive holds the files.
  std::filesystem::remove_all(f.dir / "xdg");
  qvtest::WriteAll(f.dir / "xdg/Trash/files", "not a folder");
  qvtest::WriteAll(f.src + "/kept.txt", "kept\n");
  auto k = f.Options({"kept.txt"});
  k.SetMoveFilesToRecycleBin(true);
  f.cb.log.clear();
  EXPECT_FALSE(f.file.MoveFiles(k, err));
  EXPECT_EQ(err.id, 1147);
  EXPECT_EQ(err.level, QvLib::kQvLevelWarning);
  EXPECT_TRUE(f.cb.LoggedId(914));
  EXPECT_TRUE(qvtest::Exists(f.src + "/kept.txt"));
  names = Names(f.archive);
  EXPECT_NE(std::find(names.begin(), names.end(), "kept.txt"), names.end());

  // An abort while the added files go to the Trash: the archive holds the change, nothing is trashed,
  // 926 and a warning with code 8.
  std::filesystem::remove_all(f.dir / "xdg");
  qvtest::WriteAll(f.src + "/late.txt", "late\n");
  struct AbortOnRemoval : lhatest::StatusCallback {
    void SetStatusText(QvStatusWindowOption option, const QvLib::QvMsg& text) override {
      if (text.id == 925) abort = true;
      StatusCallback::SetStatusText(option, text);
    }
  } ab;
  f.file.SetCallbacks(&ab);
  auto l = f.Options({"late.txt"});
  l.SetMoveFilesToRecycleBin(true);
  EXPECT_FALSE(f.file.MoveFiles(l, err));
  EXPECT_EQ(err.id, 8);
  EXPECT_EQ(err.level, QvLib::kQvLevelWarning);
  EXPECT_TRUE(ab.LoggedId(926));
  EXPECT_TRUE(qvtest::Exists(f.src + "/late.txt"));
  EXPECT_FALSE(qvtest::Exists(f.dir / "xdg/Trash/files/late.txt"));
  names = Names(f.archive);
  EXPECT_NE(std::find(names.begin(), names.end(), "late.txt"), names.end());
}

TEST(LhaClassChange, KillAtAnyPointKeepsTheOldArchive) {
  if (!qvtest::Have("jlha")) GTEST_SKIP() << "jlha missing";
  Five f;
  qvtest::WriteAll(f.src + "/big.txt", qvtest::Pattern(400000, 11));
  const std::string before = qvtest::ReadAll(f.archive);
  // The child dies at its n-th call into the callback object; the parent checks what is on disk.
  for (int n = 1;; ++n) {
    SCOPED_TRACE(n);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      struct Killer : lhatest::StatusCallback {
        int left;
        void SetStatusText(QvStatusWindowOption, const QvLib::QvMsg&) override { Tick(); }
        bool AbortByUser() override { return Tick(), false; }
        void PercentComplete(int) override { Tick(); }
        void Tick() {
          if (--left == 0) raise(SIGKILL);
        }
      } k;
      k.left = n;
      QvLhaFile file(Fid(f.archive));
      file.SetCallbacks(&k);
      auto o = f.Options({"big.txt", "a.txt"}, 6);
      QvLib::QvErrorInfo err;
      qvtest::WriteAll(f.src + "/a.txt", "a changed\n");
      lhatest::SetMTime(f.src + "/a.txt", 1800000000);
      _exit(file.AddFiles(o, err) ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status)) {
      EXPECT_EQ(WEXITSTATUS(status), 0);
      EXPECT_EQ(Names(f.archive).size(), 6u);
      EXPECT_TRUE(LhasaAccepts(f.archive));
      EXPECT_GT(n, 3);
      break;
    }
    // Killed: the archive is the old one, or (killed after the replacement) the complete new one.
    const std::string now = qvtest::ReadAll(f.archive);
    if (now != before) {
      EXPECT_EQ(Names(f.archive).size(), 6u);
      EXPECT_TRUE(LhasaAccepts(f.archive));
    }
    if (now != before) {
      // Start the next round from the old archive again.
      qvtest::WriteAll(f.archive, before);
    }
    ASSERT_LT(n, 400);
  }
}

}  // namespace
