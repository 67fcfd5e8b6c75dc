// The host folder file system: folder searches and plain file reads.
#include "QvArcLib/VDisk/QvNative.h"

#include <sys/stat.h>

#include <algorithm>

namespace VDiskLib {

// Presents a directory tree of the host through the same folder and reader interfaces as a disk
// volume. A requested path is normalised to forward slashes and checked one component at a time;
// the resulting folder object searches a single directory and turns each hit into an entry. That
// entry's host path is what a reader is later built from. Only the root may be a link, since
// everything below it is tested with lstat. A reader has to be opened before it is read.
bool QvNativeIsFolder(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

QvNative::QvNative(const std::string& root) : root_(root) {
  std::replace(root_.begin(), root_.end(), '\\', '/');
  while (root_.size() > 1 && root_.back() == '/') root_.pop_back();
}

std::unique_ptr<QvVFileFolder> QvNative::GetRootFolder() {
  // The root itself may be reached through a link; only folders below it are taken as they are.
  struct stat st;
  if (::stat(root_.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return nullptr;
  return std::make_unique<QvNativeFolder>(root_, "");
}

std::unique_ptr<QvVFileFolder> QvNative::GetFileFolder(const QvLib::FidString& relative) {
  std::string rel = relative.Utf8() ? relative.Utf8() : "";
  std::replace(rel.begin(), rel.end(), '\\', '/');
  while (!rel.empty() && rel.front() == '/') rel.erase(rel.begin());
  while (!rel.empty() && rel.back() == '/') rel.pop_back();
  if (rel.empty()) return GetRootFolder();
  // No component may leave the root or pass through a link.
  std::string path = root_;
  size_t start = 0;
  // For "a/b" the passes take "a" (start 0) and "b" (start 2), then start becomes 4 and the loop
  // ends. A doubled slash yields an empty component and is refused.
  while (start <= rel.size()) {
    const size_t slash = std::min(rel.find('/', start), rel.size());
    const std::string part = rel.substr(start, slash - start);
    if (part.empty() || part == "." || part == "..") return nullptr;
    path += "/" + part;
    // Each prefix is tested in turn because lstat leaves only the last component of a path
    // unfollowed; testing the full path alone would miss a link in the middle.
    if (!QvNativeIsFolder(path)) return nullptr;
    start = slash + 1;
  }
  return std::make_unique<QvNativeFolder>(path, rel);
}

std::unique_ptr<QvVFileIO> QvNative::GetFileIO(const QvVFileInfo& entry) {
  const char* p = entry.path.Utf8();
  if (p == nullptr || *p == 0) return nullptr;
  return std::make_unique<QvNativeFileIO>(p);
}

// The search pattern is built from the member path_, which is initialised first; the parameter has
// been moved from by then.
QvNativeFolder::QvNativeFolder(std::string path, std::string relative)
    : path_(std::move(path)), relative_(std::move(relative)), spec_((path_ + "/*.*").c_str()) {
  ResetToBeginning();
}

void QvNativeFolder::ResetToBeginning() { find_.SetNewFileSpec(spec_, 255, 0, QvLib::kSkipDotOrDotDot); }

bool QvNativeFolder::GetNext(QvVFileInfo& entry) {
  QvLib::FidString found;
  if (!find_.FindTheNextFile(found)) return false;
  std::string name = found.Utf8() ? found.Utf8() : "";
  // A separator in front of the found name is dropped, as the joins below add their own.
  if (!name.empty() && (name.front() == '/' || name.front() == '\\')) name.erase(name.begin());
  entry = QvVFileInfo();
  entry.name = QvLib::FidString(name.c_str());
  entry.path = QvLib::FidString((path_ + "/" + name).c_str());
  entry.relative = QvLib::FidString((relative_.empty() ? name : relative_ + "/" + name).c_str());
  entry.modified = find_.GetLastWriteTime();
  entry.created = find_.GetCreationTime();
  entry.accessed = find_.GetLastAccessTime();
  entry.size = static_cast<int64_t>(find_.GetFileSize());
  entry.link = find_.IsSymlink();
  entry.attributes = QvLib::QvFileAttributes();
  entry.attributes.SetArchive(find_.IsArchive());
  // A link is not marked as a directory, so a walk does not descend through it.
  entry.attributes.SetDirectory(find_.IsDirectory() && !entry.link);
  entry.attributes.SetHidden(find_.IsHidden());
  entry.attributes.SetSystem(find_.IsSystem());
  entry.attributes.SetReadOnly(find_.IsReadOnly());
  entry.attributes.SetSymlink(entry.link);
  return true;
}

bool QvNativeFileIO::Open() {
  struct stat st;
  // Checked before opening, so a link, a device or a pipe is refused without being opened.
  if (::lstat(path_.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  if (!file_.SetFilename(QvLib::FidString(path_.c_str()))) return false;
  return file_.Open(QvLib::kQvOpenBinary, QvLib::kQvShareDenyReadWrite);
}

int64_t QvNativeFileIO::Read(void* buffer, uint32_t length) {
  if (!file_.IsOpen()) return -1;
  const uint32_t got = file_.Read(static_cast<char*>(buffer), length);
  // Zero bytes alone mean the end of the file; only together with the error state do they become
  // -1.
  if (got == 0 && file_.IsError()) return -1;
  return got;
}

}  // namespace VDiskLib
