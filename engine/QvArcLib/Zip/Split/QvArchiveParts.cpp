// QvArchiveParts: opening the parts and positioned reads across them.
#include "QvArcLib/Zip/Split/QvArchiveParts.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>

namespace QvArcLib {

// Turns a position in the joined bytes into a part and a position inside it, using a list of
// descriptors and a table of running sizes. Open and Borrow both begin with Close and rebuild that
// table; Start and Pread only read it, so they must not run while one of the three is changing it.
// SplitPartNames stands apart: it works out names to pass to Open from the last part's path, and a
// caller has to deal with its empty names first, since Open fails on them.
QvArchiveParts::~QvArchiveParts() { Close(); }

// borrowed_ is set only after fstat succeeds, so a refused descriptor leaves the object empty. The
// descriptor must stay open for as long as this object reads through it.
bool QvArchiveParts::Borrow(int fd) {
  Close();
  struct stat st;
  if (fd < 0 || ::fstat(fd, &st) != 0) return false;
  fds_.push_back(fd);
  starts_ = {0, static_cast<int64_t>(st.st_size)};
  borrowed_ = true;
  return true;
}

void QvArchiveParts::Close() {
  if (!borrowed_)
    for (int fd : fds_) ::close(fd);
  borrowed_ = false;
  fds_.clear();
  starts_.clear();
}

bool QvArchiveParts::Open(const std::vector<std::string>& paths) {
  Close();
  if (paths.empty()) return false;
  // The leading 0 makes starts_ one longer than fds_: parts of 100, 50 and 70 bytes give 0, 100,
  // 150, 220.
  starts_.push_back(0);
  for (const std::string& p : paths) {
    const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st;
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      // This descriptor is not in fds_ yet, so Close would miss it.
      if (fd >= 0) ::close(fd);
      Close();
      return false;
    }
    fds_.push_back(fd);
    starts_.push_back(starts_.back() + st.st_size);
  }
  return true;
}

std::vector<std::string> QvArchiveParts::SplitPartNames(const std::string& lastPath, int parts) {
  std::vector<std::string> out;
  if (parts <= 1) return {lastPath};
  const size_t slash = lastPath.rfind('/');
  const size_t dot = lastPath.rfind('.');
  // A dot in a folder name does not count: my.dir/archive has no extension, and its stem is the
  // whole path.
  const bool hasExt = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  const std::string stem = hasExt ? lastPath.substr(0, dot) : lastPath;
  std::string ext = hasExt ? lastPath.substr(dot + 1) : std::string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  const bool zipx = ext == "zipx";
  // The folder is listed once: a header may claim tens of thousands of parts, six names each, and only
  // the names that are there are looked at further. A folder that cannot be listed is asked name by name.
  const std::string folder = slash == std::string::npos ? std::string(".") : lastPath.substr(0, slash + 1);
  std::unordered_set<std::string> names;
  bool listed = false;
  if (DIR* d = ::opendir(folder.c_str())) {
    listed = true;
    while (const dirent* e = ::readdir(d)) names.insert(e->d_name);
    ::closedir(d);
  }
  const size_t nameAt = slash == std::string::npos ? 0 : slash + 1;
  auto exists = [&](const std::string& p) {
    if (listed && names.count(p.substr(nameAt)) == 0) return false;
    struct stat st;
    return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  };
  for (int n = 1; n < parts; ++n) {
    char z[32], plain[32], plain3[32];
    std::snprintf(z, sizeof z, n <= 99 ? (zipx ? ".zx%02d" : ".z%02d") : (zipx ? ".zx%d" : ".z%d"), n);
    std::snprintf(plain, sizeof plain, ".%d", n);
    std::snprintf(plain3, sizeof plain3, ".%03d", n);
    // The order decides when several forms exist: for a.zip and part 1 it is a.z01, a.zip.z01,
    // a.001, a.zip.001, a.1, a.zip.1.
    const std::string candidates[] = {stem + z, lastPath + z, stem + plain3, lastPath + plain3, stem + plain,
                                      lastPath + plain};
    std::string found;
    for (const std::string& c : candidates)
      if (exists(c)) {
        found = c;
        break;
      }
    out.push_back(found);  // empty when the part is not found beside the last one
  }
  out.push_back(lastPath);
  return out;
}

int64_t QvArchiveParts::Start(uint32_t part) const {
  if (part >= fds_.size()) return -1;
  return starts_[part];
}

ssize_t QvArchiveParts::Pread(void* buffer, size_t n, int64_t offset) const {
  if (offset < 0) {
    errno = EINVAL;
    return -1;
  }
  auto* out = static_cast<char*>(buffer);
  size_t done = 0;
  // The part holding offset: the last start not above it.
  size_t part = static_cast<size_t>(std::upper_bound(starts_.begin(), starts_.end(), offset) - starts_.begin());
  if (part == 0) return 0;
  --part;
  while (done < n && part < fds_.size()) {
    const int64_t at = offset + static_cast<int64_t>(done);
    const int64_t inPart = at - starts_[part];
    const int64_t left = starts_[part + 1] - at;
    // Reached for an empty part or one just used up. With parts of 100 and 50 bytes, 20 bytes at
    // 90 are 10 from part 0, this step, then 10 from the start of part 1.
    if (left <= 0) {
      ++part;
      continue;
    }
    const size_t want = static_cast<size_t>(std::min<int64_t>(left, static_cast<int64_t>(n - done)));
    const ssize_t got = ::pread(fds_[part], out + done, want, inPart);
    if (got < 0 && errno == EINTR) continue;
    // Bytes already copied are handed over first; a lasting failure shows as -1 on the next call,
    // which starts where this one stopped.
    if (got < 0) return done > 0 ? static_cast<ssize_t>(done) : -1;
    if (got == 0) break;  // the part shrank since it was opened
    done += static_cast<size_t>(got);
  }
  return static_cast<ssize_t>(done);
}

}  // namespace QvArcLib
