// Attribute words from file modes and file modes from attribute sets.
#include "QvLib/QvFileAttributes.h"

#include <sys/stat.h>
#include <utility>

#include "QvLib/QvUTF.h"

namespace QvLib {

// Converts between POSIX modes, Win32 attribute words and the flags of QvFileAttributes. Reading
// goes from stat to flags, with the hidden flag taken from the name because a mode has no bit for
// it. Writing builds a mode from the read-only, executable and folder flags alone and applies it
// with chmod, less the umask.
QvStatAttributes getStatAttributes(unsigned short mode) {
  unsigned int bits;
  if (S_ISDIR(mode)) {
    bits = kQvAttrDirectory;
  } else if (S_ISREG(mode) || S_ISLNK(mode)) {
    bits = kQvAttrNormal;
  } else {
    return {kQvAttrInvalid, kQvAttrInvalid};
  }
  if (!(mode & S_IWUSR)) bits |= kQvAttrReadOnly;
  if (mode & S_IXUSR) bits |= kQvAttrExecutable;
  if (S_ISLNK(mode)) bits |= kQvAttrSymlink;
  // A regular file of mode 0100644 (0x81A4) gives bits 0x80 and with_mode 0x81A40080.
  return {(static_cast<unsigned int>(mode) << 16) | bits, bits};
}

bool QvIsHiddenName(const std::string& path) {
  size_t slash = path.find_last_of('/');
  std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
  return last.size() >= 2 && last[0] == '.' && last != "..";
}

mode_t QvModeFromAttributes(unsigned int attributes, bool is_dir) {
  mode_t owner = S_IRUSR;
  if (!(attributes & kQvAttrReadOnly)) owner |= S_IWUSR;
  mode_t type = S_IFREG;
  if (is_dir || (attributes & kQvAttrDirectory)) {
    type = S_IFDIR;
    owner |= S_IXUSR;
  } else if (attributes & kQvAttrExecutable) {
    owner |= S_IXUSR;
  }
  // The type stays out of the shifts, which copy only the owner's bits: 0600 becomes 0666, and
  // 0500 becomes 0555.
  return type | owner | (owner >> 3) | (owner >> 6);
}

bool QvApplyModeToFile(const std::string& utf8_path, mode_t mode) {
  // The umask can be read only by setting it, so it is put back at once. With a umask of 022, mode
  // 0666 is applied as 0644.
  mode_t mask = umask(0);
  umask(mask);
  return chmod(utf8_path.c_str(), (mode & 07777) & ~mask) == 0;
}

void QvFileAttributes::SetFromWin32Attributes(unsigned int a) {
  archive_ = a & kQvAttrArchive;
  directory_ = a & kQvAttrDirectory;
  hidden_ = a & kQvAttrHidden;
  system_ = a & kQvAttrSystem;
  read_only_ = a & kQvAttrReadOnly;
  symlink_ = a & kQvAttrSymlink;
  executable_ = false;
}

bool QvFileAttributes::SetAttributesForFile(const std::string& utf8_path) const {
  unsigned int bits = (read_only_ ? kQvAttrReadOnly : 0) | (executable_ ? kQvAttrExecutable : 0);
  return QvApplyModeToFile(utf8_path, QvModeFromAttributes(bits, directory_));
}

bool QvFileAttributes::SetAttributesForFile(const wchar_t* path) const {
  return SetAttributesForFile(QvToUtf8(path));
}

bool QvFileAttributes::GetAttributesForFile(const std::string& utf8_path) {
  struct stat st;
  if (stat(utf8_path.c_str(), &st) != 0) return false;
  QvFileAttributes got;
  if (S_ISLNK(st.st_mode)) {
    got.symlink_ = true;
  } else if (S_ISDIR(st.st_mode)) {
    got.directory_ = true;
  } else if (!S_ISREG(st.st_mode)) {
    return false;
  }
  // Trailing slashes are dropped because QvIsHiddenName would see an empty last component in
  // "a/.b/"; a lone "/" stays.
  std::string last = utf8_path;
  while (last.size() > 1 && last.back() == '/') last.pop_back();
  got.hidden_ = QvIsHiddenName(last);
  got.read_only_ = !(st.st_mode & S_IWUSR);
  got.executable_ = st.st_mode & S_IXUSR;
  *this = got;
  return true;
}

bool QvFileAttributes::GetAttributesForFile(const wchar_t* path) {
  return GetAttributesForFile(QvToUtf8(path));
}

void QvFileAttributes::Swap(QvFileAttributes& other) { std::swap(*this, other); }

}  // namespace QvLib
