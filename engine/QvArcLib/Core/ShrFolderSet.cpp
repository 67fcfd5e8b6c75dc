// Folder creation for extracted members. The walk goes component by component from the root; below the
// run's base folder each component is examined with lstat before it is used, so the kernel never
// resolves a link that is part of a member's path: a link, or anything that is not a folder, fails the
// walk. Folders in the set were already made or found in this run and are not created again.
#include "QvArcLib/Core/ShrFolderSet.h"

#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "QvArcLib/Core/QvEngineHooks.h"

namespace QvArcLib {
namespace {

std::string Utf8(const QvLib::FidString& s) { return s.IsInitialized() ? std::string(s.Utf8()) : std::string(); }

std::string Absolute(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  std::string cwd;
  if (char* c = ::getcwd(nullptr, 0)) {
    cwd = c;
    ::free(c);
  }
  return cwd + "/" + path;
}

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

// True when the folder lies within the base (the base itself or one of its parents): the user chose it.
bool WithinBase(const std::vector<std::string>& prefix, const std::vector<std::string>& base) {
  if (prefix.size() > base.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (prefix[i] != base[i]) return false;
  return true;
}

bool WalkFolders(const std::string& folder, ShrFolderSet& set) {
  std::vector<std::string> parts = Split(Absolute(folder));
  std::vector<std::string> base = set.BaseFolder().HasValue() ? Split(Absolute(Utf8(set.BaseFolder())))
                                                              : std::vector<std::string>();
  std::string current;
  std::vector<std::string> prefix;
  for (const std::string& part : parts) {
    current += "/";
    current += part;
    prefix.push_back(part);
    struct stat st;
    if (WithinBase(prefix, base)) {
      if (::stat(current.c_str(), &st) == 0) {
        if (!S_ISDIR(st.st_mode)) return false;
        continue;
      }
    } else if (::lstat(current.c_str(), &st) == 0) {
      if (!S_ISDIR(st.st_mode)) return false;  // a link or a file is not a folder
      QvLib::FidString name(current.c_str());
      if (!set.InFolderSet(name)) set.AddToFolderSet(name);
      continue;
    }
    if (errno != ENOENT) return false;
    if (::mkdir(current.c_str(), 0755) != 0) {
      if (errno != EEXIST || ::lstat(current.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    }
    QvLib::FidString name(current.c_str());
    if (!set.InFolderSet(name)) set.AddToFolderSet(name);
  }
  return true;
}

}  // namespace

bool ShrFolderSet::InFolderSet(const QvLib::FidString& folder) const { return folders_.count(folder) != 0; }

void ShrFolderSet::AddToFolderSet(const QvLib::FidString& folder) {
  if (!folders_.insert(folder).second) _qvarclib_assert(L"src/QvArcLib/ShareLib/Src/ShrFolderSet", __LINE__);
}

void ShrFolderSet::SetBaseFolder(const QvLib::FidString& folder) { base_ = folder; }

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
