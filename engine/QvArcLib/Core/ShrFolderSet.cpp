// Folder creation for extracted members. The walk goes component by component from the root; below the
// run's base folder each component is examined with lstat before it is used, so the kernel never
// resolves a link that is part of a member's path: a link, or anything that is not a folder, fails the
// walk. Folders in the set were already made or found in this run and are not created again, and a
// walk starts below the deepest folder the run already walked; the working folder is read once.
#include "QvArcLib/Core/ShrFolderSet.h"

#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "QvArcLib/Core/QvEngineHooks.h"
#include "QvArcLib/Core/ShrNames.h"

namespace QvArcLib {
namespace {

std::string Utf8(const QvLib::FidString& s) { return s.IsInitialized() ? std::string(s.Utf8()) : std::string(); }

std::vector<std::string> Split(const std::string& path) {
  std::vector<std::string> parts;
  std::string cur;
  for (char c : path) {
    if (c == '/' || c == '\\') {
      if (!cur.empty()) parts.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) parts.push_back(cur);
  return parts;
}

std::string Absolute(const std::string& path, ShrFolderSet& set) {
  if (!path.empty() && path[0] == '/') return path;
  return set.WorkingFolder() + "/" + path;
}

// True when the first count parts lie within the base (the base itself or one of its parents): the
// user chose them.
bool WithinBase(const std::vector<std::string>& parts, size_t count, const std::vector<std::string>& base) {
  if (count > base.size()) return false;
  for (size_t i = 0; i < count; ++i)
    if (parts[i] != base[i]) return false;
  return true;
}

bool WalkFolders(const std::string& folder, ShrFolderSet& set) {
  std::string whole = Absolute(folder, set);
  // A folder this run walked already (members of one folder follow each other), found without
  // splitting it when it is written as the walk writes its prefixes.
  while (whole.size() > 1 && whole.back() == '/') whole.pop_back();
  if (whole.size() > 1 && whole[0] == '/' && whole.find('\\') == std::string::npos &&
      whole.find("//") == std::string::npos && set.Walked(whole))
    return true;
  const std::vector<std::string> parts = Split(whole);
  const std::vector<std::string>& base = set.BaseParts();
  // The joined prefixes, and the deepest one this run already walked.
  std::vector<std::string> prefixes(parts.size());
  std::string current;
  for (size_t i = 0; i < parts.size(); ++i) {
    current += "/";
    current += parts[i];
    prefixes[i] = current;
  }
  size_t start = parts.size();
  while (start > 0 && !set.Walked(prefixes[start - 1])) --start;
  for (size_t i = start; i < parts.size(); ++i) {
    const std::string& path = prefixes[i];
    struct stat st;
    if (WithinBase(parts, i + 1, base)) {
      if (::stat(path.c_str(), &st) == 0) {
        if (!S_ISDIR(st.st_mode)) return false;
        set.MarkWalked(path);
        continue;
      }
    } else if (::lstat(path.c_str(), &st) == 0) {
      if (!S_ISDIR(st.st_mode)) return false;  // a link or a file is not a folder
      QvLib::FidString name(path.c_str());
      if (!set.InFolderSet(name)) set.AddToFolderSet(name);
      set.MarkWalked(path);
      continue;
    }
    if (errno != ENOENT) return false;
    if (::mkdir(path.c_str(), 0777) != 0) {  // less the umask, as the peer tools make them
      if (errno != EEXIST || ::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    }
    QvLib::FidString name(path.c_str());
    if (!set.InFolderSet(name)) set.AddToFolderSet(name);
    set.MarkWalked(path);
  }
  return true;
}

}  // namespace

const std::string& ShrFolderSet::WorkingFolder() {
  if (!haveCwd_) {
    if (char* c = ::getcwd(nullptr, 0)) {
      cwd_ = c;
      ::free(c);
    }
    haveCwd_ = true;
  }
  return cwd_;
}

const std::vector<std::string>& ShrFolderSet::BaseParts() {
  if (!haveBaseParts_) {
    baseParts_ = base_.HasValue() ? Split(Absolute(Utf8(base_), *this)) : std::vector<std::string>();
    haveBaseParts_ = true;
  }
  return baseParts_;
}

bool ShrFolderSet::InFolderSet(const QvLib::FidString& folder) const { return folders_.count(folder) != 0; }

void ShrFolderSet::AddToFolderSet(const QvLib::FidString& folder) {
  if (!folders_.insert(folder).second) _qvarclib_assert(L"src/QvArcLib/ShareLib/Src/ShrFolderSet", __LINE__);
}

void ShrFolderSet::SetBaseFolder(const QvLib::FidString& folder) {
  base_ = ShrResolvedFolder(folder);  // as the targets name it
  haveBaseParts_ = false;
  walked_.clear();
}


bool ShrCreateFolders(const QvLib::FidString& targetPath, ShrFolderSet& folders) {
  if (!targetPath.HasValue()) return false;
  std::string path = Utf8(targetPath);
  size_t slash = path.find_last_of("/\\");
  if (slash == std::string::npos) return true;  // no folder part: the current folder
  return WalkFolders(path.substr(0, slash + 1), folders);
}

bool ShrCreateFolderPath(const QvLib::FidString& folderPath, ShrFolderSet& folders) {
  if (!folderPath.HasValue()) return false;
  return WalkFolders(Utf8(folderPath), folders);
}

}  // namespace QvArcLib
