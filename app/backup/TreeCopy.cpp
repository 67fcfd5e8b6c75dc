// The tree copy over POSIX calls: lstat decides the kind, O_NOFOLLOW and O_EXCL keep the copy from
// going through a link or over an existing item, copy_file_range moves the bytes (read and write where
// it is not supported), and a folder's time is set after its contents are in.
#include "backup/TreeCopy.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <vector>

namespace quova {
namespace {

// Copies a file, a link or a whole folder tree, with copyItem calling itself for a folder's
// entries and copyBytes moving file contents. A failure is added to the caller's list and the
// remaining entries are still tried, so a false result can leave a partial tree at the target. The
// two atomics are shared by all copies in the process and make copyBytes fail on purpose.
std::atomic<int> g_injectedError{0};
std::atomic<qint64> g_injectedAfter{0};

QString reason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// Results are ignored: a time that cannot be set does not fail the copy.
void setTimes(int fd, const char* path, const struct stat& st) {
  const timespec times[2] = {st.st_atim, st.st_mtim};
  if (fd >= 0) ::futimens(fd, times);
  else ::utimensat(AT_FDCWD, path, times, AT_SYMLINK_NOFOLLOW);
}

// Writes all bytes; -1 with errno on failure.
int copyBytes(int in, int out) {
  for (;;) {
    // The allowance is checked between chunks, so it can be overrun: with 1.5 MiB allowed and full
    // 1 MiB chunks, two chunks pass before the error strikes.
    if (const int e = g_injectedError.load(); e != 0) {
      const qint64 left = g_injectedAfter.load();
      if (left <= 0) {
        errno = e;
        return -1;
      }
    }
    // Null offsets make the call use and advance both file positions, so the read and write
    // fallback continues exactly where the last chunk ended.
    ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, 1 << 20, 0);
    if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
      char buffer[1 << 16];
      n = ::read(in, buffer, sizeof buffer);
      if (n < 0) {
        if (errno == EINTR) continue;
        return -1;
      }
      for (ssize_t done = 0; done < n;) {
        const ssize_t w = ::write(out, buffer + done, static_cast<size_t>(n - done));
        if (w < 0) {
          if (errno == EINTR) continue;
          return -1;
        }
        done += w;
      }
    } else if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (n == 0) return 0;
    if (g_injectedError.load() != 0) g_injectedAfter.fetch_sub(n);
  }
}

bool copyItem(const QByteArray& from, const QByteArray& to, bool linkFiles, QList<TreeCopyFailure>* failures) {
  auto fail = [&](int error) {
    if (failures) failures->append({QFile::decodeName(from), reason(error)});
    return false;
  };
  struct stat st{};
  if (::lstat(from.constData(), &st) != 0) return fail(errno);
  const mode_t mode = st.st_mode & 0777;
  if (S_ISDIR(st.st_mode)) {
    // The folder starts as 0700 so that it can be filled even if its source is read-only; the
    // source's mode is applied after the contents.
    if (::mkdir(to.constData(), 0700) != 0) return fail(errno);
    DIR* dir = ::opendir(from.constData());
    if (dir == nullptr) {
      const int e = errno;
      ::rmdir(to.constData());
      return fail(e);
    }
    // The names are collected and the folder closed before descending, so a deep tree does not
    // hold one open descriptor per level.
    std::vector<QByteArray> names;
    while (dirent* d = ::readdir(dir)) {
      if (std::strcmp(d->d_name, ".") == 0 || std::strcmp(d->d_name, "..") == 0) continue;
      names.emplace_back(d->d_name);
    }
    ::closedir(dir);
    bool ok = true;
    // copyItem stands first in the condition so that it still runs after an earlier entry has
    // failed.
    for (const QByteArray& n : names) ok = copyItem(from + "/" + n, to + "/" + n, linkFiles, failures) && ok;
    ::chmod(to.constData(), mode);
    setTimes(-1, to.constData(), st);
    return ok;
  }
  if (S_ISLNK(st.st_mode)) {
    // Some file systems report size 0 for a link, hence the 4096. The extra byte is for the
    // terminator, which readlink does not write.
    std::vector<char> target(static_cast<size_t>(st.st_size > 0 ? st.st_size : 4096) + 1);
    const ssize_t n = ::readlink(from.constData(), target.data(), target.size() - 1);
    if (n < 0) return fail(errno);
    target[static_cast<size_t>(n)] = 0;
    if (::symlink(target.data(), to.constData()) != 0) return fail(errno);
    setTimes(-1, to.constData(), st);
    return true;
  }
  if (!S_ISREG(st.st_mode)) return fail(EINVAL);
  // A link that cannot be made, such as one across file systems, falls through to the byte copy.
  if (linkFiles && ::link(from.constData(), to.constData()) == 0) return true;
  const int in = ::open(from.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (in < 0) return fail(errno);
  const int out = ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (out < 0) {
    const int e = errno;
    ::close(in);
    return fail(e);
  }
  int error = copyBytes(in, out) == 0 ? 0 : errno;
  if (error == 0 && ::fchmod(out, mode) != 0) error = errno;
  if (error == 0) setTimes(out, nullptr, st);
  // A delayed write error may show up only at close, so it counts, but it never replaces an
  // earlier error.
  if (::close(out) != 0 && error == 0) error = errno;
  ::close(in);
  if (error != 0) {
    ::unlink(to.constData());
    return fail(error);
  }
  return true;
}

}  // namespace

bool TreeCopy::copy(const QString& source, const QString& target, bool linkFiles, QList<TreeCopyFailure>* failures) {
  return copyItem(QFile::encodeName(source), QFile::encodeName(target), linkFiles, failures);
}

void TreeCopy::injectWriteError(int error, qint64 afterBytes) {
  // The allowance is stored before the error, so a copy that sees the new error also sees its
  // allowance.
  g_injectedAfter.store(afterBytes);
  g_injectedError.store(error);
}

}  // namespace quova
