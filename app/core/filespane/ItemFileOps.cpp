// POSIX calls throughout, on descriptors: a copy opens each folder once (never through a link) and
// works below it by name, so an item swapped for a link meanwhile is not followed, and a file is
// opened without blocking and checked for what it is after the open, so a pipe or a device is never
// read. Each copy keeps a list of what it made, in order, and a failure takes back exactly that list.
#include "core/filespane/ItemFileOps.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/ScopedFd.h"

namespace quova::ItemFileOps {

namespace {
// Set by failNextCopyForTests and taken with exchange(0) by the next copyItem that gets both
// folders open, so one setting fails at most one copy.
std::atomic<int> g_failNext{0};

// Folders deeper than this are not copied (each level holds two descriptors while it is copied).
constexpr int kDeepest = 256;

// Sets errno last, because making the text may change it: replaceWithCopy reads errno after a
// failed call. It returns false so that callers can return its result directly.
bool fail(QString* error, int code) {
  if (error) *error = QString::fromLocal8Bit(std::strerror(code));
  errno = code;
  return false;
}

// A listing of the folder dirFd on a descriptor of its own (dirFd stays open); null with *error set.
DIR* openListing(int dirFd, int* error) {
  // closedir closes the descriptor its listing was made from, hence the duplicate. The two share
  // one read position, so a folder's descriptor gives a full listing only once.
  const int listed = ::dup(dirFd);
  DIR* dir = listed < 0 ? nullptr : ::fdopendir(listed);
  if (!dir) {
    *error = errno;
    // A failed fdopendir leaves the descriptor with the caller. The errno is saved before this
    // close can change it.
    if (listed >= 0) ::close(listed);
  }
  return dir;
}

// Inode numbers are unique only within one file system, so the device has to match too.
bool sameItem(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

QByteArray trimmed(QByteArray path) {
  while (path.size() > 1 && path.endsWith('/')) path.chop(1);
  return path;
}

// "/a/b/" gives "/a", "/a" gives "/", and a bare "a" gives ".", so the result can always be opened
// as a folder.
QByteArray folderOf(const QByteArray& path) {
  const QByteArray p = trimmed(path);
  const qsizetype slash = p.lastIndexOf('/');
  if (slash < 0) return ".";
  return slash == 0 ? QByteArray("/") : p.left(slash);
}

// Without a slash lastIndexOf gives -1 and the whole path is the name; "/" gives an empty name,
// which copyItem refuses.
QByteArray nameOf(const QByteArray& path) {
  const QByteArray p = trimmed(path);
  return p.mid(p.lastIndexOf('/') + 1);
}

// Whether `folder` (by identity) is the folder at `path` or one of its real parents, found by "..".
bool holds(const struct stat& folder, const QByteArray& path) {
  ScopedFd at(::open(path.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!at.ok()) return false;
  for (int steps = 0; steps < 4096; ++steps) {
    struct stat here {}, up {};
    if (::fstat(at.fd, &here) != 0) return false;
    if (sameItem(here, folder)) return true;
    // Going up from the open descriptor follows the real parents, whatever links the path itself
    // went through. At the root, ".." is the root again, which ends the walk.
    ScopedFd parent(::openat(at.fd, "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!parent.ok() || ::fstat(parent.fd, &up) != 0 || sameItem(up, here)) return false;  // the root
    std::swap(at.fd, parent.fd);
  }
  return false;
}

// One copy: what it made, relative to the target's folder, in order (true: a folder).
struct Copy {
  CopyOptions options;
  // Borrowed from copyItem, which keeps it open until undo is done; the paths in made are relative
  // to it.
  int targetFolder = -1;
  QList<std::pair<QByteArray, bool>> made;
  // Identity of the first folder this copy made, valid once haveTop is set; copyFolder compares
  // each source folder with it, so that the copy never descends into itself.
  struct stat top {};
  bool haveTop = false;
  int injected = 0;

  void skip(const QByteArray& sourcePath) {
    if (options.skipped) options.skipped->push_back(sourcePath);
  }
  bool aborted() const { return options.abort && options.abort->load(); }

  // 0 or the errno of the first failure.
  int copyAt(int sourceDir, const QByteArray& name, const QByteArray& sourcePath, int targetDir,
             const QByteArray& targetName, const QByteArray& rel, int depth) {
    if (aborted()) return ECANCELED;
    struct stat st {};
    // The link itself is looked at, not what it leads to, so links are copied as links.
    if (::fstatat(sourceDir, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) return errno;
    if (S_ISLNK(st.st_mode)) return copyLink(sourceDir, name, st, targetDir, targetName, rel);
    if (S_ISREG(st.st_mode)) return copyFile(sourceDir, name, sourcePath, targetDir, targetName, rel);
    if (S_ISDIR(st.st_mode)) return copyFolder(sourceDir, name, sourcePath, targetDir, targetName, rel, depth);
    // Pipes, sockets and devices are reported as skipped but count as done, so the rest of the
    // folder is still copied.
    skip(sourcePath);
    return 0;
  }

  int copyLink(int sourceDir, const QByteArray& name, const struct stat& st, int targetDir,
               const QByteArray& targetName, const QByteArray& rel) {
    // Some file systems give a link's size as 0, hence at least 255. The extra byte shows a
    // cut-off result: for a size of 300 the buffer is 301, so 300 bytes read are complete while
    // 301 may not be.
    QByteArray link(qsizetype(std::max<off_t>(st.st_size, 255)) + 1, '\0');
    const ssize_t n = ::readlinkat(sourceDir, name.constData(), link.data(), size_t(link.size()));
    if (n < 0) return errno;
    if (n >= link.size()) return ENAMETOOLONG;  // it grew meanwhile
    link.truncate(n);
    if (::symlinkat(link.constData(), targetDir, targetName.constData()) != 0) return errno;
    // Noted only once the link exists. Like the exclusive open and mkdirat below, symlinkat
    // refuses a name already taken, so undo never lists an item that was there before.
    made.push_back({rel, false});
    return 0;
  }

  int copyFile(int sourceDir, const QByteArray& name, const QByteArray& sourcePath, int targetDir,
               const QByteArray& targetName, const QByteArray& rel) {
    ScopedFd in(::openat(sourceDir, name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
    if (!in.ok()) return errno;
    struct stat st {};
    if (::fstat(in.fd, &st) != 0) return errno;
    if (!S_ISREG(st.st_mode)) {  // swapped for a pipe or a device since it was looked at
      skip(sourcePath);
      return 0;
    }
    ScopedFd out(::openat(targetDir, targetName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                    st.st_mode & 0777));
    if (!out.ok()) return errno;
    // Noted before the first byte is written, so that undo also removes a half-written file.
    made.push_back({rel, false});
    int failure = 0;
    bool first = true;
    for (;;) {
      if (aborted()) {
        failure = ECANCELED;
        break;
      }
      // Fires only after some data has been copied, so that undo has a partial file to take back.
      // An empty file ends in its first round and leaves the injected error for the next file.
      if (injected && !first) {
        failure = std::exchange(injected, 0);
        break;
      }
      // With null offsets both descriptors' own positions advance, so the read and write below can
      // take over at any round. The 1 MiB limit also lets an abort be seen between pieces.
      ssize_t n = ::copy_file_range(in.fd, nullptr, out.fd, nullptr, 1 << 20, 0);
      if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
        char buffer[1 << 16];
        n = ::read(in.fd, buffer, sizeof buffer);
        // A write may take fewer bytes than given, so it goes on from done until the whole piece
        // is out.
        for (ssize_t done = 0; n > 0 && done < n;) {
          const ssize_t w = ::write(out.fd, buffer + done, size_t(n - done));
          if (w < 0) {
            if (errno == EINTR) continue;
            n = -1;
            break;
          }
          done += w;
        }
      }
      if (n < 0) {
        if (errno == EINTR) continue;
        failure = errno;
        break;
      }
      if (n == 0) break;
      first = false;
    }
    // Closed by hand, since close may report a write error that came late; the exchange keeps the
    // ScopedFd from holding a closed descriptor.
    const int fd = std::exchange(out.fd, -1);
    if (::close(fd) != 0 && !failure) failure = errno;
    return failure;
  }

  int copyFolder(int sourceDir, const QByteArray& name, const QByteArray& sourcePath, int targetDir,
                 const QByteArray& targetName, const QByteArray& rel, int depth) {
    if (depth >= kDeepest) return ENAMETOOLONG;
    ScopedFd source(::openat(sourceDir, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!source.ok()) return errno;
    struct stat st {};
    if (::fstat(source.fd, &st) != 0) return errno;
    if (haveTop && sameItem(st, top)) return ELOOP;  // the copy itself, reached through a mount
    // Made with owner access whatever the source's mode, since a read-only folder (0555, say)
    // could not be filled. The real mode is set at the end.
    if (::mkdirat(targetDir, targetName.constData(), 0700) != 0) return errno;
    made.push_back({rel, true});
    ScopedFd target(::openat(targetDir, targetName.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!target.ok()) return errno;
    if (!haveTop) {
      if (::fstat(target.fd, &top) != 0) return errno;
      haveTop = true;
    }
    int listingError = 0;
    DIR* dir = openListing(source.fd, &listingError);
    if (!dir) return listingError;
    int failure = 0;
    while (!failure) {
      // readdir returns null both at the end and on an error; only an errno cleared beforehand
      // tells them apart.
      errno = 0;
      dirent* e = ::readdir(dir);
      if (!e) {
        failure = errno;
        break;
      }
      if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, "..")) continue;
      const QByteArray child(e->d_name);
      failure = copyAt(source.fd, child, sourcePath + '/' + child, target.fd, child, rel + '/' + child, depth + 1);
    }
    ::closedir(dir);
    // Set after the children are in, and unlike the mode given when a file is created, not
    // narrowed by the umask.
    if (!failure && ::fchmod(target.fd, st.st_mode & 0777) != 0) failure = errno;
    return failure;
  }

  // Takes back what this copy made, children first; a folder something else was put into stays.
  void undo() {
    // Backwards, as a folder is noted before its contents: of "d" and "d/x", "d/x" goes first and
    // "d" is then empty.
    for (qsizetype i = made.size() - 1; i >= 0; --i)
      ::unlinkat(targetFolder, made[i].first.constData(), made[i].second ? AT_REMOVEDIR : 0);
    made.clear();
  }
};

// Empties the folder but leaves the folder itself to the caller. It goes on after a failure,
// removing what it can, and returns the first errno, or 0.
int removeBelow(int dirFd, int depth) {
  if (depth >= kDeepest) return ENAMETOOLONG;
  int listingError = 0;
  DIR* dir = openListing(dirFd, &listingError);
  if (!dir) return listingError;
  int failure = 0;
  for (;;) {
    errno = 0;
    dirent* e = ::readdir(dir);
    if (!e) {
      if (errno && !failure) failure = errno;
      break;
    }
    if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, "..")) continue;
    // A link to a folder is not DT_DIR, so the link is unlinked and its target is left alone.
    bool folder = e->d_type == DT_DIR;
    if (e->d_type == DT_UNKNOWN) {
      struct stat st {};
      folder = ::fstatat(dirFd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
    }
    if (folder) {
      ScopedFd sub(::openat(dirFd, e->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
      const int below = sub.ok() ? removeBelow(sub.fd, depth + 1) : errno;
      // Kept before the unlinkat below, which would then fail only because the folder is not empty
      // and would hide the real cause.
      if (below && !failure) failure = below;
    }
    if (::unlinkat(dirFd, e->d_name, folder ? AT_REMOVEDIR : 0) != 0 && !failure) failure = errno;
  }
  ::closedir(dir);
  return failure;
}

// In the target's own folder, so that the later renames need not cross file systems; the leading
// dot keeps the item out of the pane's listing.
QByteArray besideName(const QByteArray& target, const char* tag) {
  return folderOf(target) + "/.quova-" + tag + "-" +
         QByteArray::number(QRandomGenerator::global()->generate64(), 36);
}
}  // namespace

bool renameNoReplace(const QByteArray& from, const QByteArray& to, QString* error) {
  if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) return true;
  // Only a missing flag or call leads to the fallback; an existing target (EEXIST) is returned as
  // the failure it is.
  if (errno != EINVAL && errno != ENOSYS) return fail(error, errno);
  // A file system without the flag: link() refuses an existing name as well (files only).
  if (::link(from.constData(), to.constData()) != 0) return fail(error, errno == EPERM ? EINVAL : errno);
  ::unlink(from.constData());
  return true;
}

// Tells how the two paths lie to each other by identity, not text. With source "/a" and target
// "/a/b/c", the walk up from "/a/b" meets "/a": SourceHoldsTarget. The target need not exist for
// that. Two hard links to one file are Same.
Relation relation(const QByteArray& source, const QByteArray& target) {
  struct stat s {}, t {};
  const bool haveSource = ::lstat(source.constData(), &s) == 0;
  const bool haveTarget = ::lstat(target.constData(), &t) == 0;
  if (haveSource && haveTarget) {
    if (sameItem(s, t)) return Relation::Same;
    if (S_ISDIR(t.st_mode) && holds(t, folderOf(source))) return Relation::TargetHoldsSource;
  }
  // The target's folder inside the source folder: a copy would copy itself.
  if (haveSource && S_ISDIR(s.st_mode) && holds(s, folderOf(target))) return Relation::SourceHoldsTarget;
  return Relation::Apart;
}

bool copyItem(const QByteArray& source, const QByteArray& target, QString* error, CopyOptions options) {
  const QByteArray sourceName = nameOf(source), targetName = nameOf(target);
  // The item is opened by name below its folder, so "." or ".." would mean another folder than the
  // one the path names.
  if (sourceName.isEmpty() || sourceName == "." || sourceName == ".." || targetName.isEmpty() || targetName == "." ||
      targetName == "..")
    return fail(error, EINVAL);
  ScopedFd sourceFolder(::open(folderOf(source).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!sourceFolder.ok()) return fail(error, errno);
  ScopedFd targetFolder(::open(folderOf(target).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!targetFolder.ok()) return fail(error, errno);
  Copy copy;
  copy.options = options;
  copy.targetFolder = targetFolder.fd;
  copy.injected = g_failNext.exchange(0);
  const int failure = copy.copyAt(sourceFolder.fd, sourceName, trimmed(source), targetFolder.fd, targetName, targetName, 0);
  if (!failure) return true;
  copy.undo();
  return fail(error, failure);
}

// The copy is completed under a temporary name first, so a failed or aborted copy leaves the
// target untouched.
bool replaceWithCopy(const QByteArray& source, const QByteArray& target, QString* error, CopyOptions options) {
  const QByteArray fresh = besideName(target, "paste");
  if (!copyItem(source, fresh, error, options)) return false;
  struct stat t {}, n {};
  const bool targetIsDir = ::lstat(target.constData(), &t) == 0 && S_ISDIR(t.st_mode);
  const bool freshIsDir = ::lstat(fresh.constData(), &n) == 0 && S_ISDIR(n.st_mode);
  // Neither is a folder, so one rename puts the copy in the target's place, with no moment at
  // which the name is missing.
  if (!targetIsDir && !freshIsDir) {
    if (::rename(fresh.constData(), target.constData()) == 0) return true;
    const int e = errno;
    removeTree(fresh);
    return fail(error, e);
  }
  // A rename cannot put a folder over a file, nor anything over a filled folder, so the old item
  // steps aside first.
  const QByteArray aside = besideName(target, "old");
  if (!renameNoReplace(target, aside, error)) {
    const int e = errno;
    removeTree(fresh);
    // The text was already set by the failed rename; this only restores errno, which removeTree
    // may have changed.
    return fail(nullptr, e);
  }
  if (!renameNoReplace(fresh, target, error)) {
    const int e = errno;
    // Puts the old item back under its name, unless something else has taken that name meanwhile.
    renameNoReplace(aside, target);
    removeTree(fresh);
    return fail(nullptr, e);
  }
  // The replacement already stands, so a failure to clear the old item does not turn the result
  // into one.
  removeTree(aside);
  return true;
}

bool removeTree(const QByteArray& path, QString* error) {
  struct stat st {};
  if (::lstat(path.constData(), &st) != 0) return fail(error, errno);
  if (!S_ISDIR(st.st_mode)) return ::unlink(path.constData()) == 0 || fail(error, errno);
  ScopedFd folder(::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!folder.ok()) return fail(error, errno);
  const int below = removeBelow(folder.fd, 0);
  // The rmdir decides: if it fails, the first error from below is told rather than its own, which
  // would mostly say that the folder is not empty.
  if (::rmdir(path.constData()) != 0) return fail(error, below ? below : errno);
  return true;
}

void failNextCopyForTests(int error) { g_failNext = error; }

}  // namespace quova::ItemFileOps
