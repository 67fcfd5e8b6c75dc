// Directory search and file information on real trees: order and dot names, attribute masks, links
// described and never followed, odd folder names, empty folders, hard links, files past 4 GiB, the
// attribute words of modes, time stamps, and the newer-file check.
#include <fcntl.h>
#include <map>
#include <tuple>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "QvFsTestTree.h"
#include "QvLib/FindFile.h"
#include "QvLib/QvFileAttributes.h"
#include "QvLib/QvFileInfo.h"
#include "QvLib/QvFindFile.h"
#include "QvLib/QvUTF.h"

using namespace QvLib;
using qvtest::TempTree;

namespace {

FidString F(const std::string& utf8) { return FidString(QvToWstring(utf8)); }
std::string U(const FidString& f) { return QvToUtf8(std::wstring(f.Ucode(), f.Length())); }

// The default masks let everything through, so a test passes only the mask it is about. The names
// are kept in the order the search gives them, since that order is itself under test.
std::vector<std::string> Search(const std::string& pattern, unsigned include = 255, unsigned exclude = 0,
                                DotOrDotDot dots = kSkipDotOrDotDot) {
  QvFindFile find(F(pattern), include, exclude, dots);
  std::vector<std::string> out;
  FidString name;
  while (find.FindTheNextFile(name)) out.push_back(U(name));
  return out;
}

}  // namespace

TEST(QvFindFileSearch, OrderDotsAndMasks) {
  // The expected order is visible names sorted by byte, then "." and "..", then hidden names. The
  // files are written in a different order, so the result cannot come from creation order.
  TempTree t;
  for (const char* n : {"b", "a", ".hidden", "c.txt"}) t.Write(std::string("f/") + n, "x");
  t.Mkdir("f/sub");
  std::string dir = t.Path("f");
  EXPECT_EQ(Search(dir + "/*"), (std::vector<std::string>{"a", "b", "c.txt", "sub", ".hidden"}));
  EXPECT_EQ(Search(dir + "/*.*"), (std::vector<std::string>{"a", "b", "c.txt", "sub", ".hidden"}));
  EXPECT_EQ(Search(dir + "/*", 255, 0, kReportDotOrDotDot),
            (std::vector<std::string>{"a", "b", "c.txt", "sub", ".", "..", ".hidden"}));
  // An excluded bit removes the entry: 6 contains the hidden bit 2, so .hidden goes. The include
  // mask needs a shared bit: 0x10 leaves only folders, which covers "." and "..", and 0 leaves
  // nothing.
  EXPECT_EQ(Search(dir + "/*", 255, 6), (std::vector<std::string>{"a", "b", "c.txt", "sub"}));
  EXPECT_EQ(Search(dir + "/*", 0x10, 0), (std::vector<std::string>{"sub"}));
  EXPECT_EQ(Search(dir + "/*", 0x10, 0, kReportDotOrDotDot), (std::vector<std::string>{"sub", ".", ".."}));
  EXPECT_TRUE(Search(dir + "/*", 0, 0).empty());
  // Names on disk are matched with their case, unlike in QvSpecMatchPart, so "*.txt" must not find
  // this file.
  t.Write("f/Readme.TXT", "x");
  EXPECT_EQ(Search(dir + "/*.txt"), std::vector<std::string>{"c.txt"});
  ASSERT_EQ(chdir(dir.c_str()), 0);
  // Without a folder part in the pattern "." and ".." do not appear, even when asked for. In byte
  // order the capital R comes before the small letters.
  EXPECT_EQ(Search("*", 255, 0, kReportDotOrDotDot),
            (std::vector<std::string>{"Readme.TXT", "a", "b", "c.txt", "sub", ".hidden"}));
  ASSERT_EQ(chdir("/"), 0);

  QvFindFile find(F(dir + "/c.txt"));
  FidString name(L"x");
  ASSERT_TRUE(find.FindTheNextFile(name));
  FidString full;
  ASSERT_TRUE(find.GetEntireFileid(full));
  EXPECT_EQ(U(full), dir + "/c.txt");
  // The alternate name is the upper-case short form, available from the search object while it
  // stands on an entry.
  FidString alt;
  find.GetAlternateName(alt);
  EXPECT_EQ(U(alt), "C.TXT");
  EXPECT_FALSE(find.FindTheNextFile(name));
  // The end of the search empties the name instead of keeping the last one, and further calls keep
  // returning false. SetNewFileSpec then starts the same object afresh.
  EXPECT_TRUE(name.IsEmpty());
  EXPECT_FALSE(find.FindTheNextFile(name));
  find.SetNewFileSpec(F(dir + "/a"));
  EXPECT_TRUE(find.FindTheNextFile(name));
  EXPECT_EQ(U(name), "a");
  QvFindFile empty_spec;
  EXPECT_FALSE(empty_spec.FindTheNextFile(name));
}

// Wildcards count only in the last component, so brackets, stars, question marks and a backslash
// in a folder name are taken literally. Brackets are literal in the file name too.
TEST(QvFindFileSearch, OddFolderNamesListTheirFiles) {
  TempTree t;
  for (const char* folder : {"Photos [2020]", "a*b", "what?", "back\\slash", "sp ace", "\xE2\x82\xAC"}) {
    t.Write(std::string(folder) + "/one [1].jpg", "1");
    t.Write(std::string(folder) + "/two", "2");
    EXPECT_EQ(Search(t.Path(folder) + "/*"), (std::vector<std::string>{"one [1].jpg", "two"})) << folder;
    EXPECT_EQ(Search(t.Path(folder) + "/one [1].jpg"), std::vector<std::string>{"one [1].jpg"}) << folder;
  }
  // Read as a shell pattern, "Photos [2020]" would match "Photos 2", as the brackets stand for one
  // of the characters 2 and 0. The decoy would then be listed.
  t.Write("Photos 2/decoy", "d");
  EXPECT_EQ(Search(t.Path("Photos [2020]") + "/*"), (std::vector<std::string>{"one [1].jpg", "two"}));
  // 255 bytes is the usual upper limit for one name on common file systems; it must fit the name
  // fields of the find records with its terminator.
  const std::string long_name(255, 'n');
  t.Write("long/" + long_name, "l");
  EXPECT_EQ(Search(t.Path("long") + "/*"), std::vector<std::string>{long_name});
  // A failed start returns nullptr, not the INVALID_HANDLE_VALUE that Windows callers compare
  // with. That holds with and without a record to fill.
  EXPECT_EQ(FindFirstFileW(QvToWstring(t.Path("missing") + "/*").c_str(), nullptr), nullptr);
  _WIN32_FIND_DATAW d;
  EXPECT_EQ(FindFirstFileW(QvToWstring(t.Path("missing") + "/*").c_str(), &d), nullptr);
  _tfinddata32i64_t c;
  long h = _wfindfirst32i64(QvToWstring(t.Path("long") + "/*").c_str(), &c);
  ASSERT_NE(h, 0);
  EXPECT_EQ(QvToUtf8(c.name), long_name);
  EXPECT_EQ(c.size, 1);
  // Success is 1 here and the end is -1, whereas the Microsoft function of this name returns 0 on
  // success.
  ASSERT_EQ(_wfindnext32i64(h, &c), 1);  // with a folder part "." and ".." come along
  EXPECT_EQ(std::wstring(c.name), L".");
  ASSERT_EQ(_wfindnext32i64(h, &c), 1);
  EXPECT_EQ(std::wstring(c.name), L"..");
  EXPECT_EQ(_wfindnext32i64(h, &c), -1);
  EXPECT_TRUE(_findclose(h));
}

TEST(QvFindFileSearch, LinksEmptyFoldersHardLinksAndBigFiles) {
  TempTree t;
  t.Write("real/inside", "i");
  t.Mkdir("d/empty");
  t.Write("d/only-dot/.DS_Store", "x");
  ASSERT_EQ(symlink(t.Path("real").c_str(), t.Path("d/link").c_str()), 0);
  std::string hard = t.Write("d/hard1", "same");
  ASSERT_EQ(link(hard.c_str(), t.Path("d/hard2").c_str()), 0);
  int fd = open(t.Path("d/big").c_str(), O_CREAT | O_WRONLY, 0644);
  ASSERT_GE(fd, 0);
  // ftruncate sets the length without writing 4 GiB of data. The extra byte exposes a size cut to
  // 32 bits, which would read 1.
  ASSERT_EQ(ftruncate(fd, (1LL << 32) + 1), 0);
  close(fd);
  QvFindFile find(F(t.Path("d") + "/*"));
  FidString name;
  std::map<std::string, std::tuple<bool, bool, bool, bool, uint64_t>> seen;
  while (find.FindTheNextFile(name))
    seen[U(name)] = {find.IsDirectory(), find.IsSymlink(), find.IsReparsePoint(), find.IsEmptyDirectory(),
                     find.GetFileSize()};
  // The six are link, empty, only-dot, hard1, hard2 and big; "." and ".." are left out by default.
  ASSERT_EQ(seen.size(), 6u);
  // The link points to a folder but must not be reported as one, or a recursive caller would walk
  // into it. Its size is compared with itself because it is not part of the check.
  EXPECT_EQ(seen["link"], std::make_tuple(false, true, true, false, std::get<4>(seen["link"])));
  EXPECT_EQ(seen["empty"], std::make_tuple(true, false, false, true, std::get<4>(seen["empty"])));
  // Any file makes a folder non-empty, a hidden one included.
  EXPECT_EQ(std::get<3>(seen["only-dot"]), false);
  EXPECT_EQ(std::get<4>(seen["hard1"]), 4u);
  EXPECT_EQ(std::get<4>(seen["hard2"]), 4u);
  EXPECT_EQ(std::get<4>(seen["big"]), (1ULL << 32) + 1);
  _fileinfo_QvTimeStamp info;
  ASSERT_TRUE(getFileInfo(F(t.Path("d/big")), &info, kFIDates, true));
  EXPECT_EQ(info.size, (1ULL << 32) + 1);
}

// The low 16 bits hold Windows-style attributes and the high 16 bits the file mode. In the rows
// 0x80 is a normal file, 1 is added for read-only and 2 for a name with a leading dot, and 0x8000
// appears with execute permission.
TEST(QvFileInfoRecords, AttributeWordsOfModes) {
  TempTree t;
  struct Case {
    const char* name;
    mode_t mode;
    unsigned low;
  } cases[] = {{"rw", 0644, 0x80}, {"ro", 0444, 0x81}, {"x", 0755, 0x8080}, {".profile", 0644, 0x82}};
  for (const Case& c : cases) {
    std::string p = t.Write(c.name, "data");
    // The mode is set explicitly because permissions at creation depend on the umask.
    ASSERT_EQ(chmod(p.c_str(), c.mode), 0);
    _WIN32_FIND_DATAW d;
    ASSERT_TRUE(getFindFileData(p.c_str(), &d, true));
    EXPECT_EQ(d.dwFileAttributes & 0xFFFF, c.low) << c.name;
    EXPECT_EQ(d.dwFileAttributes >> 16, static_cast<unsigned>(S_IFREG | c.mode)) << c.name;
  }
  std::string dir = t.Mkdir("folder");
  chmod(dir.c_str(), 0755);
  _WIN32_FIND_DATAW d;
  ASSERT_TRUE(getFindFileData(dir.c_str(), &d, true));
  EXPECT_EQ(d.dwFileAttributes & 0xFFFF, 0x8010u);
  // The target is relative to the folder of the link, so it points to the file "rw" written above.
  ASSERT_EQ(symlink("rw", t.Path("ln").c_str()), 0);
  ASSERT_TRUE(getFindFileData(t.Path("ln").c_str(), &d, false));
  // The mask drops 0x8000, because the permission bits of a link itself differ between platforms.
  EXPECT_EQ(d.dwFileAttributes & 0x7FFF, 0x88u);
  ASSERT_EQ(mkfifo(t.Path("pipe").c_str(), 0644), 0);
  ASSERT_TRUE(getFindFileData(t.Path("pipe").c_str(), &d, false));
  // For a pipe the call succeeds but fills the word with ones, so its return value alone does not
  // tell that the attributes can be used. QvFileAttributes turns the same case into false.
  EXPECT_EQ(d.dwFileAttributes, 0xFFFFFFFFu);
  QvFileAttributes attrs;
  EXPECT_FALSE(attrs.GetAttributesForFile(t.Path("pipe")));
  ASSERT_TRUE(attrs.GetAttributesForFile(t.Path(".profile")));
  EXPECT_TRUE(attrs.Hidden());
  ASSERT_TRUE(attrs.GetAttributesForFile(t.Path("ro")));
  EXPECT_TRUE(attrs.ReadOnly());
}

TEST(QvFileInfoRecords, SettingModesFollowsTheUmask) {
  TempTree t;
  // A fixed umask makes the results predictable: 0666 without 022 is 0644, and 0777 without 022 is
  // 0755. Read-only removes every write bit and gives 0444. The umask belongs to the process, so
  // the old value is put back after the loop.
  mode_t old = umask(022);
  std::string f = t.Write("f", "x");
  std::string d = t.Mkdir("d");
  struct Case {
    bool read_only, exec, dir;
    mode_t want;
  } cases[] = {{true, false, false, 0444}, {false, false, false, 0644}, {false, true, false, 0755},
               {false, false, true, 0755}};
  for (const Case& c : cases) {
    QvFileAttributes a;
    a.SetReadOnly(c.read_only);
    a.SetExecutable(c.exec);
    a.SetDirectory(c.dir);
    std::string p = c.dir ? d : f;
    ASSERT_TRUE(a.SetAttributesForFile(p));
    struct stat st;
    stat(p.c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, c.want);
  }
  umask(old);
  EXPECT_EQ(getStatAttributes(S_IFIFO | 0644).bits, 0xFFFFFFFFu);
  QvFileAttributes w;
  // 0x37 is 1 + 2 + 4 + 0x10 + 0x20, one bit for each attribute expected below. Normal is false
  // while any of these is set, and SetNormal clears them.
  w.SetFromWin32Attributes(0x37);
  EXPECT_TRUE(w.ReadOnly() && w.Hidden() && w.System() && w.Directory() && w.Archive());
  EXPECT_FALSE(w.Executable());
  EXPECT_FALSE(w.Normal());
  w.SetNormal();
  EXPECT_TRUE(w.Normal());
}

TEST(QvFileInfoRecords, InfoRecordsPathsAndTimes) {
  TempTree t;
  std::string f = t.Write("file.txt", "12345");
  std::string dir = t.Mkdir("dir");
  _fileinfo_QvTimeStamp info;
  // The closing slash must not lead to an empty name. Only the root has none, as the next call
  // shows.
  ASSERT_TRUE(getFileInfo(F(dir + "/"), &info, kFIDates, true));
  EXPECT_EQ(info.mode & 0xF000, 0x4000);
  EXPECT_EQ(U(info.name), "dir");
  ASSERT_TRUE(getFileInfo(F("/"), &info, kFINoDates, true));
  EXPECT_TRUE(info.name.IsEmpty());
  // The record still held dates from the call before, so an unset time shows that kFINoDates
  // clears it rather than skipping it.
  EXPECT_FALSE(info.lastWrite.IsSet());
  ASSERT_TRUE(getFileInfo(F(f), &info, kFIDates, true));
  EXPECT_EQ(info.size, 5u);
  EXPECT_TRUE(info.lastWrite.IsSet());
  EXPECT_TRUE(info.creation.IsSet());
  _fileinfo_QvTimeStamp kept;
  // The marker value shows that a failed call leaves the caller's record as it was.
  kept.size = 77;
  EXPECT_FALSE(getFileInfo(F(t.Path("missing")), &kept, kFIDates, true));
  EXPECT_EQ(kept.size, 77u);

  ASSERT_EQ(symlink(t.Path("nowhere").c_str(), t.Path("dangling").c_str()), 0);
  // existingFile follows links, so one without a target does not exist for it, while a folder
  // does.
  EXPECT_FALSE(existingFile(F(t.Path("dangling"))));
  EXPECT_TRUE(existingFile(F(dir)));
  EXPECT_TRUE(getFileInfo(F(t.Path("dangling")), &info, kFINoDates, false));  // the link itself

  // A local time set on the file comes back from getFileInfo, and drives the newer-file check.
  QvTimeStamp when(2021, 6, 15, 10, 20, 30, 0, kRoundNone);
  ASSERT_TRUE(QvSetFileTimeStamp(F(f), when, nullptr, nullptr));
  ASSERT_TRUE(getFileInfo(F(f), &info, kFIDates, true));
  EXPECT_EQ(info.lastWrite.GetYear(), 2021);
  EXPECT_EQ(info.lastWrite.GetHour(), 10);
  EXPECT_EQ(info.lastWrite.GetSecond(), 30);
  // Python reads the time on its own. Setting and getting could share the same zone error and
  // still agree with each other.
  std::string py = qvtest::Output("python3 -c 'import os,sys,time; print(time.strftime(\"%Y-%m-%d %H:%M:%S\", "
                               "time.localtime(os.stat(sys.argv[1]).st_mtime)))' " + qvtest::Sh(f));
  EXPECT_EQ(py, "2021-06-15 10:20:30");
  // The result is 0 when the file is as old as the given time, 1 when the given time is later than
  // the file's, and 2 when the file is missing.
  EXPECT_EQ(QvCheckForNewerFile(F(f), when, &info), 0);
  EXPECT_EQ(QvCheckForNewerFile(F(f), QvTimeStamp(2022, 1, 1, 0, 0, 0, 0), &info), 1);
  EXPECT_EQ(QvCheckForNewerFile(F(t.Path("missing")), when, &info), 2);
}

// FindFile offers the file times as public fields, which are valid for the entry just returned.
// Files are written b first, so the sorted result does not come from creation order.
TEST(QvFindFileOlder, DateTimeSearchWithPublicFields) {
  TempTree t;
  t.Write("d/b.lzh", "bb");
  t.Write("d/a.lzh", "a");
  t.Write("d/.hidden", "h");
  FindFile find(F(t.Path("d") + "/*.lzh"));
  FidString name;
  std::vector<std::string> names;
  while (find.FindTheNextFile(name)) {
    names.push_back(U(name));
    EXPECT_TRUE(find.lastWriteTime.IsSet());
    FidString full;
    ASSERT_TRUE(find.GetEntireFileid(full));
    EXPECT_EQ(U(full), t.Path("d") + "/" + U(name));
  }
  EXPECT_EQ(names, (std::vector<std::string>{"a.lzh", "b.lzh"}));
  EXPECT_TRUE(name.IsEmpty());
  // A new spec restarts the object with its own masks and dot setting. The order is the same as
  // for QvFindFile: visible names, dot names, hidden names.
  find.SetNewFileSpec(F(t.Path("d") + "/*"), 255, 0, kReportDotOrDotDot);
  names.clear();
  while (find.FindTheNextFile(name)) names.push_back(U(name));
  EXPECT_EQ(names, (std::vector<std::string>{"a.lzh", "b.lzh", ".", "..", ".hidden"}));
}
