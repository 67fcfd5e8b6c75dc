// The Win32 file layer on real temporary files: dispositions, locks, reserved temporary names, full
// paths, 64-bit positions, volumes, messages and the errno-to-Win32 mapping.
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "QvFsTestTree.h"
#include "QvLib/QvUTF.h"
#include "QvLib/QvWin32Api.h"
#include "QvLib/QvWin32Error.h"

using namespace QvLib;
using qvtest::ReadAll;
using qvtest::TempTree;

namespace {

std::wstring W(const std::string& s) { return QvToWstring(s); }

}  // namespace

TEST(QvWin32ErrorMap, ErrnoValuesBecomeNamedWin32Numbers) {
  struct Case {
    int err;
    int code;
  } cases[] = {
      {0, kQvErrorSuccess},           {EACCES, kQvErrorAccessDenied},
      {EPERM, kQvErrorAccessDenied},  {ENOSPC, kQvErrorDiskFull},
      {EDQUOT, kQvErrorDiskFull},     {ENOENT, kQvErrorFileNotFound},
      {ENOTDIR, kQvErrorPathNotFound}, {EEXIST, kQvErrorFileExists},
      {ENODEV, kQvErrorNotReady},     {ENOMEDIUM, kQvErrorNotReady},
      {EWOULDBLOCK, kQvErrorSharingViolation}, {ENAMETOOLONG, kQvErrorFilenameExcedRange},
      {EROFS, kQvErrorWriteProtect},  {EXDEV, kQvErrorNotSameDevice},
      {ENOTEMPTY, kQvErrorDirNotEmpty}, {EIO, kQvErrorIoDevice},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(QvWin32ErrorFromErrno(c.err), c.code) << "errno " << c.err;
    errno = c.err;
    EXPECT_EQ(QvGetLastError(), c.code);
    EXPECT_EQ(GetLastError(), static_cast<unsigned>(c.code));
  }
  EXPECT_TRUE(QvIsDiskFullError(QvWin32ErrorFromErrno(EDQUOT)));
  EXPECT_TRUE(QvIsFileInUseError(QvWin32ErrorFromErrno(EWOULDBLOCK)));
  // An errno without a Win32 counterpart keeps its number and never collides with a Win32 one.
  int odd = QvWin32ErrorFromErrno(EHOSTDOWN);
  EXPECT_EQ(odd, kQvErrorPosixBase | EHOSTDOWN);
  EXPECT_EQ(QvErrnoFromWin32Error(odd), EHOSTDOWN);
  EXPECT_EQ(QvErrnoFromWin32Error(kQvErrorDiskFull), ENOSPC);
  SetLastError(kQvErrorAccessDenied);
  EXPECT_EQ(QvGetLastError(), kQvErrorAccessDenied);
}

TEST(QvCreateFileW, DispositionsKeepTheirWin32Meaning) {
  struct Case {
    const char* what;
    unsigned disposition;
    bool exists;
    bool opens;
    const char* content_after;  // null: no file afterwards
    int error;                  // GetLastError when it does not open
  } cases[] = {
      {"create new, existing", kQvCreateNew, true, false, "old content", kQvErrorFileExists},
      {"create new, missing", kQvCreateNew, false, true, "", 0},
      {"create always, existing", kQvCreateAlways, true, true, "", 0},
      {"create always, missing", kQvCreateAlways, false, true, "", 0},
      {"open existing, existing", kQvOpenExisting, true, true, "old content", 0},
      {"open existing, missing", kQvOpenExisting, false, false, nullptr, kQvErrorFileNotFound},
      {"open always, existing", kQvOpenAlways, true, true, "old content", 0},
      {"open always, missing", kQvOpenAlways, false, true, "", 0},
      {"truncate existing, existing", kQvTruncateExisting, true, true, "", 0},
      {"truncate existing, missing", kQvTruncateExisting, false, false, nullptr, kQvErrorFileNotFound},
  };
  for (const Case& c : cases) {
    TempTree t;
    std::string path = t.Path("f.bin");
    if (c.exists) t.Write("f.bin", "old content");
    errno = 0;
    void* h = CreateFileW(W(path).c_str(), kQvGenericRead | kQvGenericWrite, 0, nullptr,
                          c.disposition, 0, nullptr);
    EXPECT_EQ(h != nullptr, c.opens) << c.what;
    if (h) {
      EXPECT_TRUE(CloseHandle(h));
    } else {
      EXPECT_EQ(QvGetLastError(), c.error) << c.what;
    }
    if (c.content_after) {
      EXPECT_EQ(ReadAll(path), c.content_after) << c.what;
    } else {
      EXPECT_FALSE(qvtest::Exists(path)) << c.what;
    }
  }
}

TEST(QvCreateFileW, ReadAccessOpensReadOnlyAndWriteAccessCanWrite) {
  TempTree t;
  std::string path = t.Write("r.txt", "abc");
  void* h = CreateFileW(W(path).c_str(), kQvGenericRead, kQvFileShareRead, nullptr, kQvOpenExisting,
                        0, nullptr);
  ASSERT_NE(h, nullptr);
  unsigned done = 7;
  EXPECT_FALSE(WriteFile(h, "xyz", 3, &done, nullptr));
  EXPECT_EQ(done, 0u);
  char buf[8] = {};
  ASSERT_TRUE(CloseHandle(h));
  h = CreateFileW(W(path).c_str(), kQvGenericRead, kQvFileShareRead, nullptr, kQvOpenExisting, 0,
                  nullptr);
  ASSERT_NE(h, nullptr);
  ASSERT_TRUE(ReadFile(h, buf, sizeof buf, &done, nullptr));
  EXPECT_EQ(std::string(buf, done), "abc");
  // At the end of the file ReadFile succeeds with a count of 0.
  ASSERT_TRUE(ReadFile(h, buf, sizeof buf, &done, nullptr));
  EXPECT_EQ(done, 0u);
  CloseHandle(h);
  EXPECT_EQ(ReadAll(path), "abc");

  h = QvCreateFile(W(path).c_str(), kQvGenericWrite, 0, kQvOpenAlways, 0);
  ASSERT_NE(h, nullptr);
  _LARGE_INTEGER end{}, pos{};
  ASSERT_TRUE(QvSetFilePointerEx(h, end, &pos, kQvSeekEnd));
  EXPECT_EQ(pos.QuadPart, 3);
  EXPECT_TRUE(QvWriteFile(h, "def", 3, &done));
  EXPECT_EQ(done, 3u);
  CloseHandle(h);
  EXPECT_EQ(ReadAll(path), "abcdef");
}

TEST(QvCreateFileW, ALockedFileFailsAtOnceAsInUse) {
  TempTree t;
  std::string path = t.Write("locked", "x");
  void* first = CreateFileW(W(path).c_str(), kQvGenericRead | kQvGenericWrite, 0, nullptr,
                            kQvOpenExisting, 0, nullptr);
  ASSERT_NE(first, nullptr);
  errno = 0;
  void* second = CreateFileW(W(path).c_str(), kQvGenericRead | kQvGenericWrite, 0, nullptr,
                             kQvOpenExisting, 0, nullptr);
  EXPECT_EQ(second, nullptr);
  EXPECT_TRUE(QvIsFileInUseError(QvGetLastError()));
  // Sharing write takes no lock, so it opens beside the lock holder.
  void* sharing = CreateFileW(W(path).c_str(), kQvGenericRead, kQvFileShareWrite, nullptr,
                              kQvOpenExisting, 0, nullptr);
  EXPECT_NE(sharing, nullptr);
  if (sharing) CloseHandle(sharing);
  CloseHandle(first);
  void* third = CreateFileW(W(path).c_str(), kQvGenericRead | kQvGenericWrite, 0, nullptr,
                            kQvOpenExisting, 0, nullptr);
  EXPECT_NE(third, nullptr);
  if (third) CloseHandle(third);
}

TEST(QvCreateFileW, DeleteOnCloseRemovesTheNameAndKeepsTheStream) {
  TempTree t;
  std::string path = t.Path("scratch");
  void* h = CreateFileW(W(path).c_str(), kQvGenericRead | kQvGenericWrite, 0, nullptr,
                        kQvCreateAlways, kQvFileFlagDeleteOnClose, nullptr);
  ASSERT_NE(h, nullptr);
  EXPECT_FALSE(qvtest::Exists(path));
  unsigned done = 0;
  EXPECT_TRUE(WriteFile(h, "data", 4, &done, nullptr));
  _LARGE_INTEGER zero{};
  ASSERT_TRUE(SetFilePointerEx(h, zero, nullptr, 0));
  char buf[4];
  ASSERT_TRUE(ReadFile(h, buf, 4, &done, nullptr));
  EXPECT_EQ(std::string(buf, done), "data");
  CloseHandle(h);
}

TEST(QvCreateFileW, SeeksAndSizesPastFourGiBInASparseFile) {
  TempTree t;
  std::string path = t.Path("sparse");
  void* h = CreateFileW(W(path).c_str(), kQvGenericRead | kQvGenericWrite, 0, nullptr,
                        kQvCreateNew, 0, nullptr);
  ASSERT_NE(h, nullptr);
  const int64_t far = (int64_t{1} << 32) + 1;
  _LARGE_INTEGER to{}, pos{};
  to.QuadPart = far;
  ASSERT_TRUE(SetFilePointerEx(h, to, &pos, 0));
  EXPECT_EQ(pos.QuadPart, far);
  unsigned done = 0;
  ASSERT_TRUE(WriteFile(h, "Z", 1, &done, nullptr));
  to.QuadPart = -1;
  ASSERT_TRUE(SetFilePointerEx(h, to, &pos, 1));
  EXPECT_EQ(pos.QuadPart, far);
  char c = 0;
  ASSERT_TRUE(ReadFile(h, &c, 1, &done, nullptr));
  EXPECT_EQ(c, 'Z');
  to.QuadPart = 0;
  ASSERT_TRUE(SetFilePointerEx(h, to, &pos, 2));
  EXPECT_EQ(pos.QuadPart, far + 1);
  EXPECT_FALSE(SetFilePointerEx(h, to, &pos, 3));
  CloseHandle(h);
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_size, far + 1);
}

TEST(QvGetTempFileNameW, ReservesTheNameByCreatingAPrivateFile) {
  TempTree t;
  t.Write("zip_5", "taken");
  wchar_t buf[1100];
  unsigned n = GetTempFileNameW(W(t.root()).c_str(), L"zip", 5, buf);
  EXPECT_EQ(n, 6u);
  std::string name = QvToUtf8(buf);
  EXPECT_EQ(name, t.Path("zip_6"));
  struct stat st;
  ASSERT_EQ(lstat(name.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(st.st_size, 0);
  EXPECT_EQ(ReadAll(t.Path("zip_5")), "taken");
  // A symbolic link planted at the next name is not followed: the name is skipped.
  ASSERT_EQ(symlink(t.Path("target").c_str(), t.Path("zip_7").c_str()), 0);
  n = QvGetTempFileName(W(t.root()).c_str(), L"zip", 7, buf);
  EXPECT_EQ(n, 8u);
  EXPECT_FALSE(qvtest::Exists(t.Path("target")));
  // Numbers drawn from the clock are unique too.
  unsigned a = GetTempFileNameW(W(t.root()).c_str(), L"t", 0, buf);
  unsigned b = GetTempFileNameW(W(t.root()).c_str(), L"t", 0, buf);
  EXPECT_NE(a, 0u);
  EXPECT_NE(a, b);
  // A missing folder reserves nothing.
  EXPECT_EQ(GetTempFileNameW(W(t.Path("missing")).c_str(), L"zip", 1, buf), 0u);
  EXPECT_EQ(GetTempFileNameW(nullptr, L"zip", 1, buf), 0u);
}

TEST(QvGetFullPathNameW, FormsAbsoluteLexicallyNormalPaths) {
  TempTree t;
  ASSERT_EQ(chdir(t.root().c_str()), 0);
  wchar_t buf[2048];
  wchar_t* part = nullptr;
  unsigned n = GetFullPathNameW(L"a/../b", 2048, buf, &part);
  std::wstring want = W(t.root()) + L"/b";
  EXPECT_EQ(n, want.size());
  EXPECT_EQ(std::wstring(buf), want);
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(std::wstring(part), L"b");
  n = GetFullPathNameW(L"/etc", 2048, buf, &part);
  EXPECT_EQ(std::wstring(buf), L"/etc");
  EXPECT_EQ(std::wstring(part), L"etc");
  // Too small a buffer: the length plus one, nothing written.
  wchar_t small[4] = {L'q', 0, 0, 0};
  EXPECT_EQ(GetFullPathNameW(L"/usr/lib", 4, small, nullptr), 9u);
  EXPECT_EQ(small[0], L'q');
  wchar_t* made = _wfullpath(nullptr, L"x/./y", 1024);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(std::wstring(made), W(t.root()) + L"/x/y");
  std::free(made);
  ASSERT_EQ(chdir("/"), 0);
}

TEST(QvWin32Folders, CreateRemoveMoveAndDriveType) {
  TempTree t;
  std::wstring d = W(t.Path("Photos [2020]"));
  EXPECT_TRUE(QvCreateDirectory(d.c_str()));
  EXPECT_FALSE(QvCreateDirectory(d.c_str()));  // exists already
  t.Write("plain", "x");
  EXPECT_THROW(QvCreateDirectory(W(t.Path("plain/sub")).c_str()), std::filesystem::filesystem_error);
  EXPECT_EQ(QvGetDriveType(d.c_str()), 2);
  EXPECT_EQ(QvGetDriveType(W(t.Path("nothing")).c_str()), 0);
  EXPECT_TRUE(QvMoveFile(W(t.Path("plain")).c_str(), (d + L"/moved").c_str()));
  EXPECT_FALSE(QvRemoveDirectory(d.c_str()));  // not empty
  EXPECT_EQ(QvGetLastError(), kQvErrorDirNotEmpty);
  EXPECT_TRUE(QvDeleteFile((d + L"/moved").c_str()));
  EXPECT_TRUE(QvRemoveDirectory(d.c_str()));
  EXPECT_FALSE(qvtest::Exists(t.Path("Photos [2020]")));
}

TEST(QvWin32Volumes, StatisticsOfTheVolumeAndNotReadyForMissingPaths) {
  TempTree t;
  unsigned serial = 0, max_len = 0, flags = 0;
  wchar_t vol[64], fsname[64];
  ASSERT_TRUE(GetVolumeInformationW(W(t.root()).c_str(), vol, 64, &serial, &max_len, &flags, fsname,
                                    64));
  EXPECT_GE(max_len, 255u);
  EXPECT_EQ(std::wstring(vol), std::wstring(fsname));
  EXPECT_FALSE(QvGetVolumeInformation(W(t.Path("gone/deeper")).c_str(), vol, 64, &serial, &max_len,
                                      &flags, fsname, 64));
  EXPECT_EQ(QvGetLastError(), kQvErrorNotReady);
  unsigned spc = 0, bps = 0, free_c = 0, total_c = 0;
  ASSERT_TRUE(QvGetDiskFreeSpace(W(t.root()).c_str(), &spc, &bps, &free_c, &total_c));
  EXPECT_GT(spc, 0u);
  EXPECT_EQ(bps, 1u);
  EXPECT_GT(total_c, 0u);
  long long avail = 0, total = 0;
  QvTryGetFreeDiskSpaceEx(W(t.root()).c_str(), avail, total);
  EXPECT_GT(total, 0);
  EXPECT_LE(avail, total);
  EXPECT_THROW(QvTryGetFreeDiskSpaceEx(W(t.Path("gone")).c_str(), avail, total),
               std::filesystem::filesystem_error);
  EXPECT_TRUE(QvSetVolumeLabel(W(t.root()).c_str(), L"x"));
}

TEST(QvWin32Text, MessagesAndEnvironmentExpansion) {
  wchar_t buf[256];
  unsigned n = FormatMessageW(0, nullptr, kQvErrorFileNotFound, 0, buf, 256, nullptr);
  EXPECT_EQ(std::wstring(buf, n), L"No such file or directory");
  wchar_t* mem = nullptr;
  n = FormatMessageW(kQvFormatMessageAllocateBuffer, nullptr, kQvErrorAccessDenied, 0,
                     reinterpret_cast<wchar_t*>(&mem), 0, nullptr);
  ASSERT_NE(mem, nullptr);
  EXPECT_EQ(std::wstring(mem), L"Permission denied");
  EXPECT_EQ(LocalFree(mem), nullptr);
  EXPECT_EQ(QvGetSystemErrorText(kQvErrorDiskFull), "No space left on device");

  setenv("QV_H4_HOME", "/home/tester", 1);
  setenv("QV_H4_SELF", "%QV_H4_SELF%", 1);
  unsetenv("QV_H4_UNSET");
  struct Case {
    const wchar_t* in;
    const wchar_t* out;
  } cases[] = {
      {L"%QV_H4_HOME%/x", L"/home/tester/x"},
      {L"a %QV_H4_UNSET% b", L"a %QV_H4_UNSET% b"},
      {L"%QV_H4_SELF%!", L"%QV_H4_SELF%!"},
      {L"100% sure", L"100% sure"},
      {L"%QV_H4_HOME%%QV_H4_HOME%", L"/home/tester/home/tester"},
  };
  for (const Case& c : cases) {
    wchar_t out[128];
    unsigned len = ExpandEnvironmentStringsW(c.in, out, 128);
    EXPECT_EQ(std::wstring(out), c.out);
    EXPECT_EQ(len, std::wcslen(c.out) + 1);
  }
  wchar_t tiny[2] = {L'k', 0};
  EXPECT_EQ(QvExpandEnvironmentStrings(L"%QV_H4_HOME%", tiny, 2), 13u);
  EXPECT_EQ(tiny[0], L'k');
}

TEST(QvWin32Clocks, CountersAdvance) {
  _LARGE_INTEGER a{}, b{}, f{};
  ASSERT_TRUE(QvQueryPerformanceCounter(&a));
  QvSleep(2);
  ASSERT_TRUE(QvQueryPerformanceCounter(&b));
  EXPECT_GT(b.QuadPart - a.QuadPart, 1000000);
  EXPECT_TRUE(QvQueryPerformanceFrequency(&f));
  EXPECT_GT(QvGetTickCount64(), 0u);
  EXPECT_EQ(QvGetCurrentProcessId(), static_cast<unsigned>(getpid()));
}

TEST(QvFileSystemCase, LocalNamesAreCaseSensitive) {
  TempTree t;
  t.Write("a.h", "lower");
  t.Write("A.h", "upper");
  EXPECT_TRUE(QvFileSystemIsCaseSensitive(t.root()));
  EXPECT_EQ(ReadAll(t.Path("a.h")), "lower");
  EXPECT_EQ(ReadAll(t.Path("A.h")), "upper");
  // Create-new of the other spelling is refused only for the same spelling.
  void* h = CreateFileW(W(t.Path("a.h")).c_str(), kQvGenericWrite, 0, nullptr, kQvCreateNew, 0,
                        nullptr);
  EXPECT_EQ(h, nullptr);
  h = CreateFileW(W(t.Path("a.H")).c_str(), kQvGenericWrite, 0, nullptr, kQvCreateNew, 0, nullptr);
  EXPECT_NE(h, nullptr);
  if (h) CloseHandle(h);
}
