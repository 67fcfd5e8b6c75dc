// Win32 attribute bits and the attribute set, mapped onto POSIX file modes.
//
// A file mode becomes an attribute word (read-only when the owner may not write, executable when the
// owner may execute, 0x10 for a folder, 0x80 for a file or link, 0x8 for a link, all ones for any
// other type), and an attribute word becomes a mode (owner read always, write unless read-only,
// execute for folders and executables, the owner's bits copied to group and others). Applying a mode
// to a file clears what the process's umask forbids.
#pragma once

#include <cstdint>
#include <string>
#include <sys/types.h>

namespace QvLib {

constexpr unsigned int kQvAttrReadOnly = 0x1;
constexpr unsigned int kQvAttrHidden = 0x2;
constexpr unsigned int kQvAttrSystem = 0x4;
constexpr unsigned int kQvAttrSymlink = 0x8;
constexpr unsigned int kQvAttrDirectory = 0x10;
constexpr unsigned int kQvAttrArchive = 0x20;
constexpr unsigned int kQvAttrNormal = 0x80;
constexpr unsigned int kQvAttrReparsePoint = 0x400;
constexpr unsigned int kQvAttrExecutable = 0x8000;
constexpr unsigned int kQvAttrInvalid = 0xFFFFFFFFu;

// The attribute word of a file mode: {mode << 16 | bits, bits}; other types give all ones.
struct QvStatAttributes {
  unsigned int with_mode;
  unsigned int bits;
};
QvStatAttributes getStatAttributes(unsigned short mode);

// True when the last component of a path is hidden: it begins with "." and is neither "." nor "..".
bool QvIsHiddenName(const std::string& utf8_path);

// The file mode of attribute bits (0x1, 0x10, 0x8000); is_dir also makes a folder.
mode_t QvModeFromAttributes(unsigned int attributes, bool is_dir);
// chmod of the mode less what the umask forbids; true on success.
bool QvApplyModeToFile(const std::string& utf8_path, mode_t mode);

class QvFileAttributes {
 public:
  QvFileAttributes() = default;

  void SetFromWin32Attributes(unsigned int attributes);
  bool Archive() const { return archive_; }
  bool Directory() const { return directory_; }
  bool Hidden() const { return hidden_; }
  bool System() const { return system_; }
  bool ReadOnly() const { return read_only_; }
  bool Symlink() const { return symlink_; }
  bool Executable() const { return executable_; }
  void SetArchive(bool v) { archive_ = v; }
  void SetDirectory(bool v) { directory_ = v; }
  void SetHidden(bool v) { hidden_ = v; }
  void SetSystem(bool v) { system_ = v; }
  void SetReadOnly(bool v) { read_only_ = v; }
  void SetSymlink(bool v) { symlink_ = v; }
  void SetExecutable(bool v) { executable_ = v; }
  void SetNormal(bool = true) { *this = QvFileAttributes(); }
  bool Normal() const {
    return !archive_ && !directory_ && !hidden_ && !system_ && !read_only_ && !symlink_;
  }

  // Applies the flags to the path as a file mode; true on success.
  bool SetAttributesForFile(const wchar_t* path) const;
  bool SetAttributesForFile(const std::string& utf8_path) const;
  // Reads the flags of the path (a final link followed); false when it cannot be examined or is not a
  // file, folder or link, the flags then unchanged.
  bool GetAttributesForFile(const wchar_t* path);
  bool GetAttributesForFile(const std::string& utf8_path);

  void Swap(QvFileAttributes& other);

 private:
  bool archive_ = false;
  bool directory_ = false;
  bool hidden_ = false;
  bool system_ = false;
  bool read_only_ = false;
  bool symlink_ = false;
  bool executable_ = false;
};

}  // namespace QvLib
