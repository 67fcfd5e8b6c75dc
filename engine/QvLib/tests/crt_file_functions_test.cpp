// The C runtime's wide-path file functions: results, modes, links, reserved temporary names, folder
// parts and the current folder.
#include <cerrno>
#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "QvFsTestTree.h"
#include "QvLib/QvCrtFile.h"
#include "QvLib/QvUTF.h"

using namespace QvLib;
using qvtest::TempTree;

namespace {

// Runs the wide-path calls on real files in a TempTree, with W widening its UTF-8 paths, and
// checks modes and file types through plain stat and lstat where possible. Within a test the order
// matters: a file is created, renamed, re-moded and removed by successive calls. The last test
// changes the working folder of the whole process and has to put it back.
std::wstring W(const std::string& s) { return QvToWstring(s); }

}  // namespace

TEST(QvCrtFileCalls, OpenRemoveRenameAndModes) {
  TempTree t;
  FILE* f = nullptr;
  EXPECT_EQ(_wfopen_s(&f, W(t.Path("é x.txt")).c_str(), L"wb"), 0);
  ASSERT_NE(f, nullptr);
  std::fputs("data", f);
  std::fclose(f);
  // A failed open gives 1 here, not the errno value, and clears f, which still pointed to the
  // closed stream.
  EXPECT_EQ(_wfopen_s(&f, W(t.Path("missing")).c_str(), L"rb"), 1);
  EXPECT_EQ(f, nullptr);
  EXPECT_EQ(_wfopen_s(nullptr, L"x", L"rb"), EINVAL);
  EXPECT_EQ(fopen_s(&f, t.Path("missing").c_str(), "rb"), 0);  // 0 even when the open failed
  EXPECT_EQ(f, nullptr);
  FILE* g = _wfsopen(W(t.Path("é x.txt")).c_str(), L"rb", 0x40);
  ASSERT_NE(g, nullptr);
  std::fclose(g);

  EXPECT_EQ(_wrename(W(t.Path("é x.txt")).c_str(), W(t.Path("renamed")).c_str()), 0);
  EXPECT_EQ(_waccess(W(t.Path("renamed")).c_str(), R_OK), 0);
  // Asks for 0777 to show that the execute bits and those of group and others are dropped.
  EXPECT_EQ(_wchmod(W(t.Path("renamed")).c_str(), 0777), 0);
  struct stat st;
  ASSERT_EQ(stat(t.Path("renamed").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);  // only the owner's read and write bits
  EXPECT_EQ(_wmkdir(W(t.Path("made")).c_str()), 0);
  ASSERT_EQ(stat(t.Path("made").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(_wrmdir(W(t.Path("made")).c_str()), 0);
  EXPECT_EQ(_wremove(W(t.Path("renamed")).c_str()), 0);
  // The file went with the call above, so a second removal must fail.
  EXPECT_NE(_wunlink(W(t.Path("renamed")).c_str()), 0);
  EXPECT_EQ(_getdrive(), 3);
  // The descriptor number is handed back as the handle.
  EXPECT_EQ(_get_osfhandle(7), 7);
}

TEST(QvCrtFileCalls, LinksAreDescribedNotFollowed) {
  TempTree t;
  t.Write("target", "0123456789");
  ASSERT_EQ(_wsymlink(L"target", W(t.Path("link")).c_str()), 0);
  struct stat st;
  // Following the link would have described a regular file of ten bytes.
  ASSERT_EQ(_wstat32i64(W(t.Path("link")).c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  wchar_t buf[64];
  // The result counts the characters of "target" without the NUL.
  EXPECT_EQ(_treadlink(W(t.Path("link")).c_str(), buf, 64), 6);
  EXPECT_EQ(std::wstring(buf), L"target");
  wchar_t small[4];
  // Four places take "tar" and the NUL. The result is the buffer size, 4, and not the 3 characters
  // stored, which marks the text as cut.
  EXPECT_EQ(_treadlink(W(t.Path("link")).c_str(), small, 4), 4);
  EXPECT_EQ(std::wstring(small), L"tar");
  EXPECT_EQ(_treadlink(W(t.Path("target")).c_str(), buf, 64), -1);
}

TEST(QvCrtFileCalls, TemporaryTemplatesCreateTheFile) {
  TempTree t;
  std::wstring templ = W(t.Path("zipXXXXXX"));
  std::vector<wchar_t> buf(templ.begin(), templ.end());
  // The range copied from the string has no terminator, and the call rewrites the template in
  // place.
  buf.push_back(0);
  ASSERT_EQ(_wmktemp_s(buf.data(), buf.size()), 0);
  std::string made = QvToUtf8(buf.data());
  EXPECT_NE(made, t.Path("zipXXXXXX"));
  struct stat st;
  // The call has already created the file, empty and private to the owner, so the name is reserved
  // and not merely unused.
  ASSERT_EQ(lstat(made.c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  wchar_t bad[] = L"/tmp/noXs";
  // The size 10 is right for nine characters and a NUL; what is refused is the missing run of X at
  // the end.
  EXPECT_EQ(_wmktemp_s(bad, 10), EINVAL);
  EXPECT_EQ(_wmktemp_s(nullptr, 10), EINVAL);
  wchar_t missing_folder[64];
  std::wstring mf = W(t.Path("none")) + L"/aXXXXXX";
  ASSERT_LT(mf.size(), 64u);
  std::wcscpy(missing_folder, mf.c_str());
  // Creating the file needs an existing folder, so the missing one shows up as ENOENT.
  EXPECT_EQ(_wmktemp_s(missing_folder, 64), ENOENT);
}

TEST(QvCrtFileCalls, FolderPartsAndCurrentFolder) {
  wchar_t dir[64];
  EXPECT_EQ(_wsplitpath_s(L"/a/b/c.txt", nullptr, 0, dir, 64, nullptr, 0, nullptr, 0), 0);
  EXPECT_EQ(std::wstring(dir), L"/a/b/");
  EXPECT_EQ(_wsplitpath_s(L"c.txt", nullptr, 0, dir, 64, nullptr, 0, nullptr, 0), 0);
  // A bare name yields "./", so a folder part can be put before a name without a further test.
  EXPECT_EQ(std::wstring(dir), L"./");
  EXPECT_EQ(_wsplitpath_s(nullptr, nullptr, 0, dir, 64, nullptr, 0, nullptr, 0), EINVAL);
  // A null part must come with size 0; a null pointer with size 5 is an error.
  EXPECT_EQ(_wsplitpath_s(L"/a/b", nullptr, 5, dir, 64, nullptr, 0, nullptr, 0), EINVAL);
  wchar_t name[16] = L"untouched";
  EXPECT_EQ(_wsplitpath_s(L"/a/b", nullptr, 0, dir, 64, name, 16, nullptr, 0), 0);
  // Asking for the name succeeds but does not fill it in.
  EXPECT_EQ(std::wstring(name), L"untouched");

  TempTree t;
  // The program's own working folder comes back at the end, for the tests after this one.
  struct Back {
    // Taken before the folder changes. The destructor also runs when an ASSERT leaves the test
    // early, and before that of t, so the process has left the folder when it is removed.
    std::filesystem::path was = std::filesystem::current_path();
    ~Back() { std::filesystem::current_path(was); }
  } back;
  ASSERT_EQ(_wchdir(W(t.root()).c_str()), 0);
  // A null buffer makes the call allocate the text, which the caller must free.
  wchar_t* cwd = _wgetcwd(nullptr, 0);
  ASSERT_NE(cwd, nullptr);
  EXPECT_EQ(QvToUtf8(cwd), t.root());
  std::free(cwd);
  wchar_t tiny[2];
  errno = 0;
  EXPECT_EQ(_wgetcwd(tiny, 2), nullptr);
  EXPECT_EQ(errno, ERANGE);
  std::vector<wchar_t> big(t.root().size() + 1);
  // This size counts bytes, not characters: the path with its NUL just fits, and one byte less is
  // refused.
  EXPECT_EQ(_wgetdcwd(0, big.data(), static_cast<int>(big.size() * 4)), big.data());
  EXPECT_EQ(QvToUtf8(big.data()), t.root());
  EXPECT_EQ(_wgetdcwd(0, big.data(), static_cast<int>(big.size() * 4 - 1)), nullptr);
}
