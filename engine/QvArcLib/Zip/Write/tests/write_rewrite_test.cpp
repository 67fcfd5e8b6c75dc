// Rewriting an archive: the new archive is written to a temporary beside the old one and replaces it by
// one rename. A failure at any stage, a failed write, or a SIGKILL at any moment leaves the old archive
// byte-identical (or, once replaced, the complete new one) and no temporary behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "QvArcLib/Zip/Split/QvSpanOutput.h"
#include "QvArcLib/Zip/Write/QvZipHeaderWriter.h"
#include "QvArcLib/Zip/Write/QvZipRewrite.h"
#include "QvArcLib/Zip/Records/QvZipSigs.h"
#include "QvLib/QvError.h"
#include "WriteTestSupport.h"

using namespace QvArcLib;
using zipw::Quote;
using zipw::Sh;

namespace {

// Names only, without descending into subfolders. A set makes the comparison independent of
// directory order, and one leftover temporary is enough to make it fail.
std::set<std::string> Listing(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

// Uses EXPECT because ASSERT cannot be used in a function that returns a value; the path comes
// back even if python failed.
std::string MakeOriginal(const zipw::TempDir& dir) {
  std::string zip = dir / "orig.zip";
  EXPECT_EQ(Sh("python3 -c " +
               Quote("import sys,zipfile\n"
                     "with zipfile.ZipFile(sys.argv[1],'w',zipfile.ZIP_DEFLATED) as z:\n"
                     "  z.writestr('old.txt','the old archive\\n'*100)\n") +
               " " + Quote(zip)),
            0);
  return zip;
}

// Writes members stored into the rewrite's output and commits.
void Rewrite(QvZipRewrite& rw, int members, int64_t failAfter = -1, void (*perMember)() = nullptr) {
  // The order matters: Begin supplies the output, local headers and data go into it, then the
  // central directory, and Commit comes last. An exception on the way skips Commit, and the
  // caller's rewrite object is destroyed with the change uncommitted.
  QvSpanOutput& out = rw.Begin();
  // Armed before the first byte is written. Zero is a real limit, which is why "no failure" is a
  // negative number.
  if (failAfter >= 0) out.InjectWriteFailureAfter(failAfter);
  // Entries live on the heap, so they stay in place as the vector grows, and must outlive the loop
  // because the central directory is built from them afterwards.
  std::vector<std::unique_ptr<QvZipEntry>> entries;
  QvZip64Settings s;
  for (int i = 0; i < members; ++i) {
    std::string data = zipw::RandomBytes(2000, static_cast<unsigned>(i));
    auto e = std::make_unique<QvZipEntry>();
    zipw::PrepareStored(*e, "new" + std::to_string(i) + ".bin", data);
    QvZipWriteState st;
    ZipPutLocal(*e, st, out, nullptr, s, kZipSigLocal);
    // A refused write only returns false here, so it is turned into the error 13 that the
    // failed-write test expects.
    if (!out.WriteSpanned(data.data(), data.size(), kSpanData)) throw QvLib::QvFatalError(13);
    entries.push_back(std::move(e));
    if (perMember) perMember();
  }
  std::vector<QvZipEntry*> list;
  for (auto& e : entries) list.push_back(e.get());
  ZipWriteTheCentralAndEndHeaders(out, list, nullptr, s, "", false);
  rw.Commit();
}

// testzip reads each member and checks its CRC, returning None only if all are good; otherwise the
// assert gives python a nonzero exit code. The names come back on one line, separated by spaces.
bool PyReadable(const std::string& zip, std::string* names = nullptr) {
  std::string out;
  int rc = Sh("python3 -c " +
                  Quote("import sys,zipfile\n"
                        "z=zipfile.ZipFile(sys.argv[1])\n"
                        "assert z.testzip() is None\n"
                        "print(' '.join(z.namelist()))\n") +
                  " " + Quote(zip),
              &out);
  if (names) *names = out;
  return rc == 0;
}

}  // namespace

TEST(WriteRewrite, SuccessReplacesInPlaceAndKeepsPermissions) {
  zipw::TempDir dir;
  std::string zip = MakeOriginal(dir);
  // 0640 differs both from the 0600 of a fresh temporary and from the usual 0644, so the mode
  // check below can only pass if the old archive's mode was carried over.
  ASSERT_EQ(::chmod(zip.c_str(), 0640), 0);
  {
    QvZipRewrite rw(nullptr, QvLib::FidString(zip.c_str()));
    Rewrite(rw, 3);
    // Checked while the rewrite object still exists: after a commit it no longer names a
    // temporary.
    EXPECT_EQ(rw.TempFileName().Length(), 0u);
  }
  std::string names;
  EXPECT_TRUE(PyReadable(zip, &names));
  EXPECT_NE(names.find("new2.bin"), std::string::npos) << names;
  // The rewrite holds just what was written to it; members of the old archive are not merged in.
  EXPECT_EQ(names.find("old.txt"), std::string::npos) << names;
  struct stat st;
  ASSERT_EQ(::stat(zip.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(Listing(dir.Path()), std::set<std::string>{"orig.zip"});
}

TEST(WriteRewrite, NewArchiveTakesTheUmaskDefault) {
  zipw::TempDir dir;
  std::string zip = dir / "fresh.zip";
  // The mask belongs to the whole process, so it is fixed for the test and put back afterwards.
  // With 022 a new file gets 0666 less 022, which is 0644, and not the temporary's 0600.
  mode_t mask = ::umask(022);
  {
    QvZipRewrite rw(nullptr, QvLib::FidString(zip.c_str()));
    Rewrite(rw, 1);
  }
  ::umask(mask);
  struct stat st;
  ASSERT_EQ(::stat(zip.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
  EXPECT_TRUE(PyReadable(zip));
}

TEST(WriteRewrite, TemporaryIsReservedExclusivelyInTheArchiveFolder) {
  zipw::TempDir dir;
  std::string zip = dir / "a.zip";
  QvLib::FidString t1 = ZipTempName(QvLib::FidString(zip.c_str()), QvLib::FidString());
  // The first name is still reserved on disk, so the second call has to find another. An empty
  // folder argument means the archive's own folder.
  QvLib::FidString t2 = ZipTempName(QvLib::FidString(zip.c_str()), QvLib::FidString());
  std::string a = t1.Utf8(), b = t2.Utf8();
  EXPECT_NE(a, b);
  // Finding the prefix at position 0 is a starts-with test.
  EXPECT_EQ(a.rfind(dir.Path() + "/_Z", 0), 0u) << a;
  struct stat st;
  // lstat does not follow links, so a symbolic link under this name would fail the regular file
  // check.
  ASSERT_EQ(::lstat(a.c_str(), &st), 0);  // created at once, private
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // A folder that cannot be used is reported by an empty name, not by an exception.
  EXPECT_EQ(ZipTempName(QvLib::FidString(zip.c_str()), QvLib::FidString("/nonexistent/dir")).Length(), 0u);
}

TEST(WriteRewrite, FailureAtEveryStageLeavesTheOriginal) {
  // Walks the enum as integers, so a stage added between the first and last is covered without a
  // change here.
  for (int stage = QvZipRewrite::kStageTempName; stage <= QvZipRewrite::kStageReplace; ++stage) {
    zipw::TempDir dir;
    std::string zip = MakeOriginal(dir);
    std::string before = zipw::ReadAll(zip);
    try {
      QvZipRewrite rw(nullptr, QvLib::FidString(zip.c_str()));
      // Set after construction, so only stages reached from Begin onwards can trip it. The id 99
      // tells this failure from a real one.
      rw.faultHook = [stage](QvZipRewrite::Stage s) {
        if (s == stage) throw QvLib::QvFatalError(99);
      };
      Rewrite(rw, 4);
      ADD_FAILURE() << "no failure at stage " << stage;
    } catch (const QvLib::QvError& e) {
      EXPECT_EQ(e.GetID(), 99);
    }
    // Checked after the try block, when the rewrite object has been destroyed, so its cleanup is
    // part of what is tested.
    EXPECT_EQ(zipw::ReadAll(zip), before) << stage;
    EXPECT_EQ(Listing(dir.Path()), std::set<std::string>{"orig.zip"}) << stage;
  }
}

TEST(WriteRewrite, FailedWritesLeaveTheOriginal) {
  // Each member takes 2000 data bytes plus a local header of at least 30. The limits therefore
  // fall before the first byte, inside the first header, in the first member's data and, at 5000,
  // in the third member.
  for (int64_t after : {0, 10, 100, 5000}) {
    zipw::TempDir dir;
    std::string zip = MakeOriginal(dir);
    std::string before = zipw::ReadAll(zip);
    try {
      QvZipRewrite rw(nullptr, QvLib::FidString(zip.c_str()));
      Rewrite(rw, 4, after);
      ADD_FAILURE() << "write failure not reported after " << after;
    } catch (const QvLib::QvError& e) {
      EXPECT_EQ(e.GetID(), 13);
    }
    EXPECT_EQ(zipw::ReadAll(zip), before) << after;
    EXPECT_EQ(Listing(dir.Path()), std::set<std::string>{"orig.zip"}) << after;
  }
}

TEST(WriteRewrite, TemporaryOnAnotherFileSystemIsNotStranded) {
  zipw::TempDir dir;
  zipw::TempDir other("/dev/shm");
  if (!other.Ok()) GTEST_SKIP() << "no /dev/shm";
  struct stat a, b;
  ASSERT_EQ(::stat(dir.Path().c_str(), &a), 0);
  ASSERT_EQ(::stat(other.Path().c_str(), &b), 0);
  // Within one file system a plain rename would do, and the case under test would not arise.
  // rename cannot cross file systems, so here the finished archive has to reach its folder another
  // way.
  if (a.st_dev == b.st_dev) GTEST_SKIP() << "one file system";
  std::string zip = MakeOriginal(dir);
  {
    QvZipRewrite rw(nullptr, QvLib::FidString(zip.c_str()), QvLib::FidString(other.Path().c_str()));
    Rewrite(rw, 2);
  }
  EXPECT_TRUE(PyReadable(zip));
  EXPECT_EQ(Listing(dir.Path()), std::set<std::string>{"orig.zip"});
  // The temporary in the other folder must be gone even though it could not simply be renamed
  // away.
  EXPECT_TRUE(Listing(other.Path()).empty());
  // And a failure there leaves nothing in either place.
  std::string before = zipw::ReadAll(zip);
  try {
    QvZipRewrite rw(nullptr, QvLib::FidString(zip.c_str()), QvLib::FidString(other.Path().c_str()));
    rw.faultHook = [](QvZipRewrite::Stage s) {
      if (s == QvZipRewrite::kStageReplace) throw QvLib::QvFatalError(99);
    };
    Rewrite(rw, 2);
  } catch (const QvLib::QvError&) {
  }
  EXPECT_EQ(zipw::ReadAll(zip), before);
  EXPECT_EQ(Listing(dir.Path()), std::set<std::string>{"orig.zip"});
  EXPECT_TRUE(Listing(other.Path()).empty());
}

// A child rewrites slowly and is killed at different moments: the archive is always either the old one,
// byte for byte, or the complete new one.
TEST(WriteRewrite, SigkillAtAnyMomentLeavesAReadableArchive) {
  // The delays must produce both outcomes. Forty members with a 2 ms pause each take at least 80
  // ms, so the short delays hit an unfinished rewrite and 2000 ms leaves time to finish.
  bool sawOld = false, sawNew = false;
  for (int delayMs : {0, 2, 10, 30, 60, 120, 2000}) {
    zipw::TempDir dir;
    std::string zip = MakeOriginal(dir);
    std::string before = zipw::ReadAll(zip);
    // Empties the stdio buffers before the fork, so the child does not inherit pending output.
    fflush(nullptr);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      try {
        QvZipRewrite rw(nullptr, QvLib::FidString(zip.c_str()));
        Rewrite(rw, 40, -1, [] { ::usleep(2000); });
      } catch (...) {
        // The child must leave through _exit on every path; returning would run the rest of the
        // test program a second time.
        _exit(2);
      }
      _exit(0);
    }
    ::usleep(static_cast<useconds_t>(delayMs) * 1000);
    ::kill(child, SIGKILL);
    // Until it is reaped here, a child that has already exited keeps its pid, so the kill above
    // cannot hit another process.
    int status = 0;
    ::waitpid(child, &status, 0);
    std::string now = zipw::ReadAll(zip);
    std::string names;
    ASSERT_TRUE(PyReadable(zip, &names)) << delayMs;
    if (now == before) {
      sawOld = true;
    } else {
      sawNew = true;
      // new39.bin is the last of the forty members, so finding it shows that the new archive is
      // complete.
      EXPECT_NE(names.find("new39.bin"), std::string::npos) << delayMs;
    }
  }
  EXPECT_TRUE(sawOld);
  EXPECT_TRUE(sawNew);
}
