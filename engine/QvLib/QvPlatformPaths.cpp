// The engine-string faces of the system functions: full paths, the current folder, reserved temporary
// names, volume names, the trash, error texts, UUID text and the file handle's names.
#include <cerrno>
#include <climits>
#include <vector>

#include "QvLib/FidString.h"
#include "QvLib/QvCrtFile.h"
#include "QvLib/QvFileIO.h"
#include "QvLib/QvHooks.h"
#include "QvLib/QvPlatform.h"
#include "QvLib/QvString.h"
#include "QvLib/QvTrash.h"
#include "QvLib/QvUTF.h"
#include "QvLib/QvUUID.h"
#include "QvLib/QvWin32Api.h"

namespace QvLib {

namespace {

constexpr wchar_t kUnit[] = L"src/QvLib/Src/QvPlatform";

}  // namespace

bool QvGetFullPathName(const wchar_t* path, FidString& full, int* name_offset) {
  std::vector<wchar_t> buf(1025);
  wchar_t* part = nullptr;
  unsigned int n = GetFullPathNameW(path, static_cast<unsigned int>(buf.size()), buf.data(), &part);
  // By the Win32 convention a result that does not fit is answered with the size needed,
  // terminator included. A path of 2,000 characters returns 2,001 first, then 2,000 from the
  // second call, which passes the test below.
  if (n >= buf.size()) {
    buf.resize(n);
    n = GetFullPathNameW(path, static_cast<unsigned int>(buf.size()), buf.data(), &part);
  }
  // A second result that still does not fit, for instance because the current folder changed
  // between the calls, is a failure; full is left unchanged.
  if (n == 0 || n >= buf.size()) return false;
  full = FidString(buf.data(), n);
  if (name_offset) {
    // The system call leaves part null when the path has no last component, as with a trailing
    // separator; the offset is then 0.
    ptrdiff_t off = part ? part - buf.data() : 0;
    if (off > INT_MAX) _qvlib_assert(kUnit, __LINE__);
    *name_offset = static_cast<int>(off);
  }
  return true;
}

bool QvGetCurrentDir(FidString& dir) {
  // Given a null buffer, the call allocates one, which must be released with free once the text is
  // copied.
  wchar_t* cwd = _wgetcwd(nullptr, 0);
  if (!cwd) return false;
  FidString got(cwd);
  std::free(cwd);
  // dir is assigned only after this test, so a failure leaves the caller's string as it was.
  if (!got.HasValue()) return false;
  dir = got;
  return true;
}

unsigned int QvGetCurrentDirectory(FidString& dir) {
  if (!QvGetCurrentDir(dir)) return 0;
  // The length is returned as an unsigned int, so it has to stay below that type's largest value.
  if (dir.Length() >= 0xFFFFFFFFul) _qvlib_assert(kUnit, __LINE__);
  return static_cast<unsigned int>(dir.Length());
}

bool QvGetDriveCurrentDir(int drive, FidString& dir) {
  // The null buffer again means an allocated result, owned here and freed after the copy.
  wchar_t* cwd = _wgetdcwd(drive, nullptr, INT_MAX / 2);
  if (!cwd) return false;
  dir = FidString(cwd);
  std::free(cwd);
  return true;
}

bool _getdcwd_fstr(int drive, FidString& dir) { return QvGetDriveCurrentDir(drive, dir); }

unsigned int QvGetTempFileName(const wchar_t* folder, const wchar_t* prefix, unsigned int number,
                               FidString& name) {
  wchar_t buf[1100];
  unsigned int n = GetTempFileNameW(folder, prefix, number, buf);
  if (n == 0) {
    // Unlike the folder functions above, a failure clears the caller's string instead of keeping
    // it.
    name = NullFidString();
    return 0;
  }
  name = FidString(buf);
  return n;
}

int QvMkTemp(FidString& templ) {
  if (!templ.HasValue()) return EINVAL;
  // The name is filled in in place, so the work is done on a copy and templ changes only on
  // success.
  std::wstring text(templ.Ucode(), templ.Length());
  // mkstemp keeps the template's length, so the template and its terminator are room enough.
  std::vector<wchar_t> buf(text.begin(), text.end());
  buf.push_back(L'\0');
  int rc = _wmktemp_s(buf.data(), buf.size());
  if (rc != 0) return rc;
  templ = FidString(buf.data());
  return 0;
}

int QvGetVolumeInformation(const FidString* root, QvString* volume_name, unsigned int* serial,
                           unsigned int* max_component, unsigned int* flags, QvString* fs_name) {
  // Zeroed so that each buffer is a terminated empty string even if the call writes nothing to it.
  wchar_t vol[1025] = {0}, fs[1025] = {0};
  // A null string argument passes a null buffer, so only the names the caller asked for are
  // requested.
  int ok = GetVolumeInformationW(root ? root->Ucode() : nullptr, volume_name ? vol : nullptr, 1025,
                                 serial, max_component, flags, fs_name ? fs : nullptr, 1025);
  // On failure the requested strings become empty and do not keep their old contents.
  if (volume_name) *volume_name = ok ? QvString(vol) : QvString(L"");
  if (fs_name) *fs_name = ok ? QvString(fs) : QvString(L"");
  return ok;
}

void QvTrashFiles(const std::vector<FidString>& paths, std::vector<FidString>& failed, bool to_trash) {
  std::vector<std::string> in, out;
  in.reserve(paths.size());
  // An entry with no text becomes an empty string, since building a std::wstring from a null
  // pointer is undefined.
  for (const FidString& p : paths) in.push_back(QvToUtf8(std::wstring(p.Ucode() ? p.Ucode() : L"", p.Length())));
  QvTrashFilesUtf8(in, out, to_trash);
  // Cleared only after paths has been converted, so the caller may pass the same vector as both
  // arguments. The entries added next are the failed UTF-8 paths converted back.
  failed.clear();
  for (const std::string& p : out) failed.emplace_back(QvToWstring(p));
}

bool QvGetSystemErrorMessage(unsigned int code, QvString& text) {
  text.MakeEmpty();
  text = QvString(QvGetSystemErrorText(code).c_str(), kCharSetUtf8);
  // False means that the system had no text for the code; text is then empty.
  return text.HasValue();
}

QvString QvUUID::ToString() const {
  // The text form of a UUID is 32 hex digits and 4 hyphens, 36 characters, plus the terminator.
  char buf[37];
  ToString(buf, sizeof buf);
  return QvString(buf, kCharSetUtf8);
}

QvFileIO::QvFileIO(const FidString& name) { SetFilename(name); }

bool QvFileIO::SetFilename(const FidString& name) {
  // The name cannot change while a stream is held, since it would no longer match the open file.
  if (stream_) return false;
  name_ = name.IsInitialized() ? std::wstring(name.Ucode(), name.Length()) : std::wstring();
  utf8_ = QvToUtf8(name_);
  // An empty name, or one with a null character inside, which a C path would cut short, is still
  // stored and still returns true; only name_ok_ records that it cannot be used.
  name_ok_ = !name_.empty() && name_.find(L'\0') == std::wstring::npos;
  return true;
}

FidString QvFileIO::GetFilename() const { return FidString(name_); }

int QvFileIO::Symlink(const FidString& target) { return Symlink(target.Ucode()); }

// The search argument has no effect. A path with no text ends in the assert and null return of
// QvLoadAppLibrary.
void* QvLoadLibrary(const FidString& path, LoadLibSearch) { return QvLoadAppLibrary(path.Ucode()); }

}  // namespace QvLib
