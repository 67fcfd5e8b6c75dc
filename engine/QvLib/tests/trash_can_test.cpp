// The freedesktop trash on a temporary XDG data folder: trashed entries land under files/ with a
// matching info file that python3 reads, are restored by their recorded path, clash-free names,
// protected folders, and deletion that never follows links.
#include <cstdlib>
#include <fstream>
#include <unistd.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "QvFsTestTree.h"
#include "QvLib/FidString.h"
#include "QvLib/QvTrash.h"
#include "QvLib/QvUTF.h"

using namespace QvLib;
using qvtest::Exists;
using qvtest::ReadAll;
using qvtest::Sh;
using qvtest::TempTree;

namespace {

// Points the data folder and the home folder into a fresh temporary tree, so the tests work on a
// trash of their own and can ask for the deletion of "home". The environment belongs to the whole
// process, so these tests cannot share it with others running at the same time.
class TrashTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The text is copied because the pointer from getenv may not survive the setenv below.
    if (const char* h = std::getenv("HOME")) old_home_ = h;
    setenv("XDG_DATA_HOME", t.Mkdir("xdg").c_str(), 1);
    setenv("HOME", t.Mkdir("home").c_str(), 1);
  }
  void TearDown() override {
    unsetenv("XDG_DATA_HOME");
    if (!old_home_.empty()) setenv("HOME", old_home_.c_str(), 1);
  }
  TempTree t;
  std::string old_home_;
};

// The info file of a trashed entry as python3 reads it: "path|date".
std::string PythonReadsInfo(const std::string& info) {
  // The raw parser is needed because the ordinary one treats percent signs in the encoded path as
  // interpolation. optionxform keeps the case of the keys. A malformed date makes strptime raise,
  // so "|ok" is printed only when both path and date can be read.
  std::string py =
      "import configparser,sys,urllib.parse,datetime\n"
      "c=configparser.RawConfigParser(); c.optionxform=str; c.read(sys.argv[1])\n"
      "s=c['Trash Info']; datetime.datetime.strptime(s['DeletionDate'],'%Y-%m-%dT%H:%M:%S')\n"
      "print(urllib.parse.unquote(s['Path'])+'|ok')\n";
  return qvtest::Output("python3 -c " + Sh(py) + " " + Sh(info));
}

}  // namespace

TEST_F(TrashTest, TrashedFileHasMatchingInfoAndRestores) {
  // Blanks, brackets, a percent sign and a non-ASCII letter must survive the way through the info
  // file. The name under files/ stays as it is; only the path recorded in the info file is
  // encoded.
  std::string original = t.Write("src/my file [1] %x é.txt", "payload");
  std::string trashed;
  ASSERT_TRUE(QvMoveToTrash(original, &trashed));
  std::string trash = t.Path("xdg") + "/Trash";
  EXPECT_EQ(trashed, trash + "/files/my file [1] %x é.txt");
  EXPECT_FALSE(Exists(original));
  EXPECT_EQ(ReadAll(trashed), "payload");
  std::string info = trash + "/info/my file [1] %x é.txt.trashinfo";
  ASSERT_TRUE(Exists(info));
  EXPECT_EQ(PythonReadsInfo(info), original + "|ok");
  struct stat st;
  ASSERT_EQ(stat(trash.c_str(), &st), 0);
  // The trash folder is open to its owner alone.
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  std::string back;
  ASSERT_TRUE(QvRestoreFromTrash(trashed, &back));
  EXPECT_EQ(back, original);
  EXPECT_EQ(ReadAll(original), "payload");
  // Restoring takes away the info file too, or it would describe an entry that is gone.
  EXPECT_FALSE(Exists(info));
  EXPECT_FALSE(Exists(trashed));
}

TEST_F(TrashTest, ClashingNamesFoldersAndLinks) {
  std::string a = t.Write("one/same.txt", "first");
  std::string b = t.Write("two/same.txt", "second");
  std::string ta, tb;
  ASSERT_TRUE(QvMoveToTrash(a, &ta));
  ASSERT_TRUE(QvMoveToTrash(b, &tb));
  EXPECT_NE(ta, tb);
  EXPECT_EQ(ReadAll(tb), "second");
  // The second entry gets ".2" after its whole name, and its info file carries the same name,
  // which is how a restore finds the original path.
  EXPECT_EQ(PythonReadsInfo(t.Path("xdg/Trash/info/same.txt.2.trashinfo")), b + "|ok");
  // A restore never overwrites: put something at the recorded path first.
  t.Write("one/same.txt", "newer");
  // A refused restore leaves both sides alone: the newer file and the trashed one.
  EXPECT_FALSE(QvRestoreFromTrash(ta));
  EXPECT_EQ(ReadAll(a), "newer");
  EXPECT_EQ(ReadAll(ta), "first");

  t.Write("folder/inner/f", "x");
  std::string tf;
  ASSERT_TRUE(QvMoveToTrash(t.Path("folder"), &tf));
  EXPECT_EQ(ReadAll(tf + "/inner/f"), "x");

  std::string target = t.Write("target", "kept");
  ASSERT_EQ(symlink(target.c_str(), t.Path("link").c_str()), 0);
  std::string tl;
  ASSERT_TRUE(QvMoveToTrash(t.Path("link"), &tl));
  struct stat st;
  // lstat looks at the link itself, where stat would follow it to the target. Only the link moves
  // to the trash.
  ASSERT_EQ(lstat(tl.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(ReadAll(target), "kept");
}

TEST_F(TrashTest, TrashFilesReportsOnlyWhatStillExists) {
  std::string f = t.Write("work/f.txt", "f");
  t.Write("work/dir/inside", "i");
  // An old entry in the list must be gone after the call, so the list speaks of this call alone.
  std::vector<std::string> failed = {"stale entry"};
  // A trailing slash names a folder. The two missing paths are no failures, since what was asked
  // for, their absence, already holds.
  QvTrashFilesUtf8({f, t.Path("work/dir") + "/", t.Path("work/missing.txt"), t.Path("work/gone") + "/"},
                   failed, true);
  EXPECT_TRUE(failed.empty());
  EXPECT_FALSE(Exists(f));
  EXPECT_FALSE(Exists(t.Path("work/dir")));
  EXPECT_TRUE(Exists(t.Path("xdg/Trash/files/f.txt")));
  EXPECT_TRUE(Exists(t.Path("xdg/Trash/files/dir/inside")));

  // The home folder and the trash are protected.
  QvTrashFilesUtf8({t.Path("home") + "/", QvHomeTrashFolder() + "/"}, failed, true);
  // Refused paths come back exactly as they were passed, with the slash and in the same order.
  EXPECT_EQ(failed, (std::vector<std::string>{t.Path("home") + "/", QvHomeTrashFolder() + "/"}));
  EXPECT_TRUE(Exists(t.Path("home")));
  // The last argument chooses deletion instead of the trash; the home folder is refused in that
  // mode too.
  QvTrashFilesUtf8({t.Path("home") + "/"}, failed, false);
  EXPECT_EQ(failed.size(), 1u);
  EXPECT_TRUE(Exists(t.Path("home")));
}

TEST_F(TrashTest, DeletingAFolderNeverFollowsLinksInside) {
  std::string outside = t.Write("outside/precious", "keep me");
  t.Write("doomed/a/b", "x");
  // The link sits inside the folder to be deleted and leads out of it. Deletion has to remove the
  // link as an entry; descending through it would destroy the file outside.
  ASSERT_EQ(symlink(t.Path("outside").c_str(), t.Path("doomed/a/link").c_str()), 0);
  std::string file = t.Write("doomed-file", "y");
  std::vector<std::string> failed;
  QvTrashFilesUtf8({t.Path("doomed") + "/", file}, failed, false);
  EXPECT_TRUE(failed.empty());
  EXPECT_FALSE(Exists(t.Path("doomed")));
  EXPECT_FALSE(Exists(file));
  EXPECT_EQ(ReadAll(outside), "keep me");
  EXPECT_FALSE(Exists(t.Path("xdg/Trash/files/doomed-file")));
}

TEST(QvTrashPathCoding, PercentEncodingRoundTrips) {
  // The slash stays, as it separates folders. The percent sign is itself encoded, or decoding
  // would be ambiguous, and the accented letter gives one code for each of its two bytes.
  EXPECT_EQ(QvTrashEncodePath("/a b/c%d/é"), "/a%20b/c%25d/%C3%A9");
  std::string back;
  ASSERT_TRUE(QvTrashDecodePath("/a%20b/c%25d/%C3%A9", back));
  EXPECT_EQ(back, "/a b/c%d/é");
  // Decoding refuses a cut code, digits that are not hex, and a zero byte, which would end the
  // path early in any C call.
  EXPECT_FALSE(QvTrashDecodePath("/bad%2", back));
  EXPECT_FALSE(QvTrashDecodePath("/bad%zz", back));
  EXPECT_FALSE(QvTrashDecodePath("/nul%00x", back));
}

TEST_F(TrashTest, AnotherVolumeUsesItsOwnTrashFolder) {
  struct stat shm, home;
  // The case needs a second file system, told by a different device number; without one the test
  // is skipped, not passed.
  if (stat("/dev/shm", &shm) != 0 || stat(t.root().c_str(), &home) != 0 || shm.st_dev == home.st_dev ||
      access("/dev/shm", W_OK) != 0)
    GTEST_SKIP() << "no second writable volume";
  char templ[] = "/dev/shm/qvtrash-XXXXXX";
  ASSERT_NE(mkdtemp(templ), nullptr);
  std::string dir = templ;
  // The random end of the folder name makes the entry unique, since this trash lies outside the
  // temporary tree and may hold other entries. A clash would add a suffix and break the expected
  // name.
  std::string name = std::string("entry-") + (dir.c_str() + dir.rfind('-') + 1);
  std::string file = dir + "/" + name;
  { std::ofstream(file) << "on tmpfs"; }
  std::string trashed;
  ASSERT_TRUE(QvMoveToTrash(file, &trashed));
  std::string own = "/dev/shm/.Trash-" + std::to_string(getuid());
  struct stat st;
  // The common .Trash is used only when it is a real folder with the sticky bit, which keeps users
  // from removing each other's entries. lstat rules out a link in its place. Otherwise the folder
  // carrying the user id is expected.
  bool shared = lstat("/dev/shm/.Trash", &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX);
  std::string trash = shared ? "/dev/shm/.Trash/" + std::to_string(getuid()) : own;
  EXPECT_EQ(trashed, trash + "/files/" + name);
  EXPECT_FALSE(Exists(t.Path("xdg/Trash/files/" + name)));  // never copied across volumes
  EXPECT_EQ(PythonReadsInfo(trash + "/info/" + name + ".trashinfo"), file + "|ok");
  ASSERT_TRUE(QvRestoreFromTrash(trashed));
  EXPECT_EQ(ReadAll(file), "on tmpfs");
  std::filesystem::remove_all(dir);
  // The inner folders go first, since rmdir takes only empty ones. It fails on a folder that still
  // holds other entries, which are thus kept.
  for (const std::string& d : {trash + "/files", trash + "/info", trash}) rmdir(d.c_str());  // if empty
}

TEST_F(TrashTest, FileNameStringFaceReportsFailures) {
  std::string f = t.Write("w/one", "1");
  std::vector<FidString> failed = {FidString(L"stale")};
  QvTrashFiles({FidString(QvToWstring(f)), FidString(QvToWstring(t.Path("home")) + L"/")}, failed, true);
  // Stops here on a wrong count, because the next line reads the first element.
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_TRUE(failed[0] == FidString(QvToWstring(t.Path("home")) + L"/"));
  EXPECT_FALSE(Exists(f));
}

TEST_F(TrashTest, LongNamesStillGetAnInfoFile) {
  // The suffix has 10 characters, so 250 + 10 = 260 passes the usual limit of 255 bytes.
  const std::string long_name(250, 'L');  // NAME.trashinfo would pass the name-length limit
  std::string f = t.Write("long/" + long_name, "long");
  std::string trashed;
  ASSERT_TRUE(QvMoveToTrash(f, &trashed));
  EXPECT_EQ(ReadAll(trashed), "long");
  // The shortened name is taken from the returned path, so the test does not depend on how it is
  // cut, only on both names matching.
  std::string base = trashed.substr(trashed.rfind('/') + 1);
  EXPECT_LT(base.size(), long_name.size());
  EXPECT_EQ(PythonReadsInfo(t.Path("xdg/Trash/info/") + base + ".trashinfo"), f + "|ok");
  ASSERT_TRUE(QvRestoreFromTrash(trashed));
  // The full name of 250 characters comes back, because it is read from the info file and not from
  // the shortened entry.
  EXPECT_EQ(ReadAll(f), "long");
}
