// POSIX calls throughout: QFile::rename and QDir copy would replace or follow where these must not.
#include "filespane/ItemFileOps.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <atomic>
#include <cerrno>
#include <cstring>

namespace quova::ItemFileOps {

namespace {
// Renames, compares and copies files, links and folder trees with system calls that report through
// errno. copyItem() and replaceWithCopy() both run copyTree(), which recurses into folders,
// recreates links and passes the rest to copyFile(). An error travels twice, as text through the
// optional pointer and as errno, so cleanup steps save errno first and put it back after. The only
// state shared between calls is this code for an injected failure, atomic because calls may come
// from several threads.
std::atomic<int> g_failNext{0};

QByteArray enc(const QString& path) { return QFile::encodeName(path); }

// errno is set last, since building the string may change it. With a null error only errno is
// restored, which replaceWithCopy() uses when an earlier step has already written the text.
bool fail(QString* error, int code) {
  if (error) *error = QString::fromLocal8Bit(std::strerror(code));
  errno = code;
  return false;
}

// Inode numbers are unique only within one device, so both must match.
bool sameItem(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Whether `folder` (by identity) is `path` or one of its ancestors.
bool holds(const struct stat& folder, const QString& path) {
  QString at = QFileInfo(path).absoluteFilePath();
  for (;;) {
    struct stat st {};
    // A path that cannot be read is passed over and the climb goes on, so a name that does not
    // exist yet is still judged by its existing folders.
    if (::stat(enc(at).constData(), &st) == 0 && sameItem(st, folder)) return true;
    const QString up = QFileInfo(at).path();
    // The parent of "/" is "/" again, which ends the climb: /a/b is tried as /a/b, /a and /.
    if (up == at) return false;
    at = up;
  }
}

bool copyFile(const QString& source, const QString& target, mode_t mode, QString* error) {
  const int in = ::open(enc(source).constData(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return fail(error, errno);
  // O_EXCL turns a taken name into EEXIST; without it the item there, or the one a link points to,
  // would be written over.
  const int out = ::open(enc(target).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode & 07777);
  if (out < 0) {
    const int e = errno;
    ::close(in);
    return fail(error, e);
  }
  int failure = 0;
  // Taking the code and clearing it in one step makes a single copy fail, even with copies on
  // other threads.
  const int injected = g_failNext.exchange(0);
  bool first = true;
  for (;;) {
    // Waits for one pass that moved bytes, so an empty file ends before the injected failure can
    // strike.
    if (injected && !first) {
      failure = injected;
      break;
    }
    // Null offsets make the kernel advance both descriptors' own positions, so read() and write()
    // below can take over on any pass from the same place.
    ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, 1 << 20, 0);
    if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
      char buffer[1 << 16];
      n = ::read(in, buffer, sizeof buffer);
      // write() may accept fewer bytes than asked: after 40000 of 65536 the next call sends the
      // remaining 25536.
      for (ssize_t done = 0; n > 0 && done < n;) {
        const ssize_t w = ::write(out, buffer + done, size_t(n - done));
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
  // close() can report a write error that was held back until now; an earlier failure keeps
  // precedence.
  if (::close(out) != 0 && !failure) failure = errno;
  ::close(in);
  if (failure) {
    ::unlink(enc(target).constData());
    return fail(error, failure);
  }
  return true;
}

// lstat() keeps a link a link instead of copying what it points to. The first error stops the
// recursion and leaves the part already made for the caller to remove.
bool copyTree(const QString& source, const QString& target, QString* error) {
  struct stat st {};
  if (::lstat(enc(source).constData(), &st) != 0) return fail(error, errno);
  if (S_ISLNK(st.st_mode)) {
    QByteArray link(size_t(st.st_size) + 1, '\0');
    const ssize_t n = ::readlink(enc(source).constData(), link.data(), size_t(link.size()));
    if (n < 0) return fail(error, errno);
    link.truncate(n);
    if (::symlink(link.constData(), enc(target).constData()) != 0) return fail(error, errno);
    return true;
  }
  if (!S_ISDIR(st.st_mode)) return copyFile(source, target, st.st_mode, error);
  // The owner's rights are added so that a read-only folder can be filled: 0555 is made as 0755
  // and set back to 0555 once its entries are in.
  if (::mkdir(enc(target).constData(), (st.st_mode & 07777) | S_IRWXU) != 0) return fail(error, errno);
  DIR* dir = ::opendir(enc(source).constData());
  if (!dir) return fail(error, errno);
  bool ok = true;
  while (ok) {
    // readdir() returns null both at the end and on an error; only errno tells them apart, so it
    // is cleared before each call.
    errno = 0;
    dirent* e = ::readdir(dir);
    if (!e) {
      if (errno) ok = fail(error, errno);
      break;
    }
    if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, "..")) continue;
    const QString name = QFile::decodeName(e->d_name);
    ok = copyTree(source + '/' + name, target + '/' + name, error);
  }
  ::closedir(dir);
  if (ok) ::chmod(enc(target).constData(), st.st_mode & 07777);
  return ok;
}

void removeTree(const QString& path) {
  QFileInfo info(path);
  // isDir() follows links, so without the second test a link to a folder would have the linked
  // folder's contents deleted.
  if (info.isDir() && !info.isSymLink()) QDir(path).removeRecursively();
  else ::unlink(enc(path).constData());
}

QString besideName(const QString& target, const char* tag) {
  // The name stays in the target's folder, so a later rename does not cross file systems. For
  // /d/a.txt and "old" it is /d/.a.txt.old- followed by a random number in base 36.
  const QFileInfo info(target);
  return info.path() + "/." + info.fileName() + "." + tag + "-" +
         QString::number(QRandomGenerator::global()->generate(), 36);
}
}  // namespace

bool renameNoReplace(const QString& from, const QString& to, QString* error) {
  if (::renameat2(AT_FDCWD, enc(from).constData(), AT_FDCWD, enc(to).constData(), RENAME_NOREPLACE) == 0) return true;
  // Only these two codes lead to the link() fallback; others, such as EEXIST, are final. A folder
  // makes link() fail with EPERM, which is passed on as EINVAL.
  if (errno != EINVAL && errno != ENOSYS) return fail(error, errno);
  // A file system without the flag: link() refuses an existing name as well (files only).
  if (::link(enc(from).constData(), enc(to).constData()) != 0) return fail(error, errno == EPERM ? EINVAL : errno);
  ::unlink(enc(from).constData());
  return true;
}

// Same is tested first because holds() is also true for the item itself. The last test climbs from
// the target's parent, so the target need not exist: copying /a to a new /a/b/a finds /a on the
// way up and gives SourceHoldsTarget.
Relation relation(const QString& source, const QString& target) {
  struct stat s {}, t {};
  const bool haveSource = ::stat(enc(source).constData(), &s) == 0;
  const bool haveTarget = ::stat(enc(target).constData(), &t) == 0;
  if (haveSource && haveTarget) {
    if (sameItem(s, t)) return Relation::Same;
    if (S_ISDIR(t.st_mode) && holds(t, source)) return Relation::TargetHoldsSource;
  }
  // The target's folder inside the source folder: a copy would copy itself.
  if (haveSource && S_ISDIR(s.st_mode) && holds(s, QFileInfo(target).path())) return Relation::SourceHoldsTarget;
  return Relation::Apart;
}

bool copyItem(const QString& source, const QString& target, QString* error) {
  if (!copyTree(source, target, error)) {
    const int e = errno;
    removeTree(target);
    errno = e;
    return false;
  }
  return true;
}

bool replaceWithCopy(const QString& source, const QString& target, QString* error) {
  const QString fresh = besideName(target, "paste");
  if (!copyTree(source, fresh, error)) {
    const int e = errno;
    removeTree(fresh);
    return fail(nullptr, e);
  }
  struct stat t {}, n {};
  const bool targetIsDir = ::lstat(enc(target).constData(), &t) == 0 && S_ISDIR(t.st_mode);
  const bool freshIsDir = ::lstat(enc(fresh).constData(), &n) == 0 && S_ISDIR(n.st_mode);
  // rename() puts a file or link over another in one step, but cannot swap a folder with a file or
  // replace a folder that has entries. Those cases go through the move aside below.
  if (!targetIsDir && !freshIsDir) {
    if (::rename(enc(fresh).constData(), enc(target).constData()) == 0) return true;
    const int e = errno;
    removeTree(fresh);
    return fail(error, e);
  }
  const QString aside = besideName(target, "old");
  if (!renameNoReplace(target, aside, error)) {
    const int e = errno;
    removeTree(fresh);
    return fail(nullptr, e);
  }
  // The target name is free for a moment between the two renames; if something else takes it, this
  // call refuses instead of replacing it.
  if (!renameNoReplace(fresh, target, error)) {
    const int e = errno;
    // No error pointer is passed, so the text of the step that failed stays.
    renameNoReplace(aside, target);
    removeTree(fresh);
    return fail(nullptr, e);
  }
  removeTree(aside);
  return true;
}

void failNextCopyForTests(int error) { g_failNext = error; }

}  // namespace quova::ItemFileOps
