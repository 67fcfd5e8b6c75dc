// File-system calls of the local nodes, over POSIX and std::filesystem. Creation times come from statx.
#include "treeloom/FileUtil.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

namespace Treeloom::fileutil {

std::vector<std::string> ListChildren(std::string path) {
  if (path.empty()) path.push_back('/');
  std::vector<std::string> names;
  DIR* d = ::opendir(path.c_str());
  if (!d) return names;
  while (dirent* e = ::readdir(d)) {
    std::string n = e->d_name;
    if (n != "." && n != "..") names.push_back(std::move(n));
  }
  ::closedir(d);
  return names;
}

bool IsDirectory(std::string path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool Exist(std::string path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

bool ExistNoFollow(std::string path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

int64_t GetSize(std::string path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? int64_t(st.st_size) : 0;
}

int64_t GetCreated(std::string path) {
  struct statx sx {};
  if (::statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME, &sx) != 0 || !(sx.stx_mask & STATX_BTIME)) return 0;
  return int64_t(sx.stx_btime.tv_sec);
}

int64_t GetModified(std::string path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? int64_t(st.st_mtim.tv_sec) : 0;
}

int MkDir(std::string path) { return ::mkdir(path.c_str(), 0777) == 0 ? 0 : errno; }

int Delete(std::string path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return errno;
  std::error_code ec;
  std::filesystem::remove_all(path, ec);
  return ec ? ec.value() : 0;
}

int Rename(std::string path, std::string newName) {
  std::filesystem::path target = std::filesystem::path(path).parent_path() / newName;
  return ::rename(path.c_str(), target.c_str()) == 0 ? 0 : errno;
}

}  // namespace Treeloom::fileutil
