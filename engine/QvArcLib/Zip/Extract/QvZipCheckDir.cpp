// The folder checker: lstat of each new component (never following a link), mkdir of a missing one,
// and the run's set of folders already checked.
#include "QvArcLib/Zip/Extract/QvZipCheckDir.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

#include "QvArcLib/Zip/Sequence/QvWorkItem.h"
#include "QvLib/FidString.h"
#include "QvLib/QvError.h"
#include "QvLib/QvMsg.h"

namespace QvArcLib {

namespace {
std::wstring Wide(const std::string& s) { return QvLib::FidString(s.c_str()).ToWstring(); }
size_t Chars(const std::string& s) { return Wide(s).size(); }
}  // namespace

// Does not return: it posts the message at severe level, empties path_ and throws, so callers need
// no return after it. Message 364 gets its second parameter even when that is empty.
void QvZipCheckDir::Fail(int message, int code, const std::wstring& p1, const std::wstring& p2) {
  QvLib::QvMsg m(message, QvLib::kLibraryArchive, p1.c_str());
  if (!p2.empty() || message == 364) m.AddStringParameter(p2.c_str());
  item_.AddToMessageQueue(m, QvLib::kQvLevelSevere);
  path_.clear();
  throw QvLib::QvSevereError(code);
}

// Measures the whole target path before any folder is made, so a path that is too long leaves
// nothing on disk. path_ itself stays at base until AppendDir and AppendName extend it.
void QvZipCheckDir::Init(const std::string& base, const std::vector<std::string>& components, size_t folders,
                         const std::wstring& storedName, bool mayCreate) {
  path_ = base;
  stored_ = storedName;
  mayCreate_ = mayCreate;
  folderMade_ = false;
  std::string full = base;
  for (size_t i = 0; i < folders && i < components.size(); ++i) full += "/" + components[i];
  if (Chars(full) > kMaxFolderPath) Fail(362, 22, Wide(full));
  for (size_t i = folders; i < components.size(); ++i) full += "/" + components[i];
  // A folder path of exactly kMaxFolderPath characters passes above, but a full path of exactly
  // kMaxFullPath fails here.
  if (folders < components.size() && Chars(full) >= kMaxFullPath) Fail(365, 23, Wide(full));
}

void QvZipCheckDir::AppendDir(const std::string& component) {
  path_ += "/" + component;
  if (checked_ != nullptr && checked_->Contains(path_)) return;
  struct stat st;
  if (::lstat(path_.c_str(), &st) == 0) {
    // A link is no folder here: nothing is written through a link.
    if (!S_ISDIR(st.st_mode)) Fail(364, 214, Wide(path_), stored_);
  } else {
    // Saved at once, since later calls may change errno; only ENOENT means the folder is missing.
    const int lookup = errno;
    if (lookup != ENOENT) Fail(366, 213, Wide(std::string(std::strerror(lookup)) + ": "), Wide(path_));
    if (!mayCreate_) Fail(473, 213, Wide(path_));
    if (::mkdir(path_.c_str(), 0777) != 0 && errno != EEXIST)  // less the umask, as unzip makes them
      Fail(366, 213, Wide(std::string(std::strerror(errno)) + ": "), Wide(path_));
    // EEXIST lets through whatever appeared since the first lstat, perhaps a file or link, so the
    // type is checked again.
    if (::lstat(path_.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) Fail(364, 214, Wide(path_), stored_);
    folderMade_ = true;
  }
  // Reached only by components that passed, so a failed one is never remembered.
  if (checked_ != nullptr) checked_->Add(path_);
}

void QvZipCheckDir::AppendName(const std::string& name) { path_ += "/" + name; }

// Hands the path over and leaves path_ empty; a second call without a new Init answers an empty
// string.
std::string QvZipCheckDir::GetPath() {
  std::string p;
  p.swap(path_);
  return p;
}

}  // namespace QvArcLib
