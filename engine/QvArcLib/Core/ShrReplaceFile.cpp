// ShrReplaceOldFile: rename(2) within the archive's folder (see ShrReplaceFile.h).
#include "QvArcLib/Core/ShrReplaceFile.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace QvArcLib {

namespace {

// Copies from into a new O_EXCL temporary in folder; answers its name or empty.
std::string CopyIntoFolder(const std::string& from, const std::string& folder) {
  int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return std::string();
  // mkostemp replaces the six X characters in place, so templ has to be a writable string. After
  // the call it holds the real name, which is used for the clean-up and as the result.
  std::string templ = folder + "/_ZXXXXXX";
  int out = ::mkostemp(templ.data(), O_CLOEXEC);
  if (out < 0) {
    ::close(in);
    return std::string();
  }
  std::vector<char> block(1 << 20);
  bool ok = true;
  for (;;) {
    ssize_t r = ::read(in, block.data(), block.size());
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) ok = false;
    if (r <= 0) break;
    // write may accept fewer bytes than it was given, so the loop resumes at done. With r = 1000
    // and a first write of 600, the next one sends 400 bytes from offset 600.
    for (ssize_t done = 0; done < r;) {
      ssize_t w = ::write(out, block.data() + done, static_cast<size_t>(r - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        ok = false;
        break;
      }
      done += w;
    }
    if (!ok) break;
  }
  // The flush comes before the caller renames the copy over the old archive, so the name does not
  // move to contents that were never written out.
  ok = ok && ::fsync(out) == 0;
  ::close(in);
  // close can still report a write error, so its failure also discards the temporary.
  if (::close(out) != 0) ok = false;
  if (!ok) {
    ::unlink(templ.c_str());
    return std::string();
  }
  return templ;
}

}  // namespace

std::string ShrFolderOf(const std::string& path) {
  // "/a/b.zip" gives "/a", "/b.zip" gives "/" and "b.zip" gives ".".
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

int ShrReplaceOldFile(const std::string& target, std::string& newFile, const std::function<void(bool)>& announce) {
  const std::string from = newFile;
  const std::string folder = ShrFolderOf(target);
  struct stat old {
  }, dir{}, fresh{};
  const bool existed = ::stat(target.c_str(), &old) == 0;
  if (::stat(folder.c_str(), &dir) != 0 || ::stat(from.c_str(), &fresh) != 0) return kShrReplaceNoNewFile;
  if (announce) announce(existed);
  std::string moved = from;
  // Folders are compared as text. Two spellings of one folder count as different and cost only an
  // extra rename.
  if (fresh.st_dev != dir.st_dev || ShrFolderOf(from) != folder) {
    // Bring the new archive into the archive's folder first; the old archive is still untouched.
    if (fresh.st_dev == dir.st_dev) {
      // mkostemp reserves an unused name by creating an empty file, which the rename below then
      // replaces.
      std::string templ = folder + "/_ZXXXXXX";
      int fd = ::mkostemp(templ.data(), O_CLOEXEC);
      bool ok = fd >= 0;
      if (ok) ::close(fd);
      if (ok && ::rename(from.c_str(), templ.c_str()) == 0) {
        moved = templ;
      } else {
        if (ok) ::unlink(templ.c_str());
        moved.clear();
      }
    } else {
      moved = CopyIntoFolder(from, folder);
    }
    if (moved.empty()) return kShrReplaceNotMoved;
    // Only a copy leaves its source behind; a rename has already taken it away.
    if (moved != from && fresh.st_dev != dir.st_dev) ::unlink(from.c_str());
    // Set before the final rename, so that if that fails the caller still learns where the new
    // contents are.
    newFile = moved;
  }
  mode_t mode;
  if (existed) {
    // The mask drops the file type bits: 0100644 becomes 0644.
    mode = old.st_mode & 07777;
  } else {
    // umask can only be read by setting it, so the old value is put back at once. A mask of 022
    // gives mode 0644.
    mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  ::chmod(moved.c_str(), mode);
  if (::rename(moved.c_str(), target.c_str()) != 0) return kShrReplaceRenameFailed;
  newFile = target;
  return kShrReplaced;
}

}  // namespace QvArcLib
