// The tree copy over POSIX calls: lstat decides the kind, O_NOFOLLOW and O_EXCL keep the copy from
// going through a link or over an existing item, copy_file_range moves the bytes (read and write where
// it is not supported). The walk makes the folders in order and lists everything else by its folder
// entry's type; the lstat of each listed item, its bytes or its link then come over several threads. A
// folder's mode and time are set last, deepest first, once all it holds is in. Failures are reported in
// the walk's order.
#include "core/backup/TreeCopy.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <thread>
#include <vector>

namespace quova {
namespace {

std::atomic<int> g_injectedError{0};
std::atomic<qint64> g_injectedAfter{0};

// Below this many files one thread copies them all.
constexpr std::size_t kThreadedFiles = 64;
constexpr unsigned kMostThreads = 8;
// Each thread takes up to this many listed items at a time (fewer in a short list, so that a few large
// files still spread over the threads): neighbours in the list share a folder, whose lock the threads
// would otherwise take in turn for every item.
constexpr std::size_t kMostRun = 16;

QString reason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

void setTimes(int fd, const struct stat& st) {
  const timespec times[2] = {st.st_atim, st.st_mtim};
  ::futimens(fd, times);
}

void setTimes(const QByteArray& path, const struct stat& st) {
  const timespec times[2] = {st.st_atim, st.st_mtim};
  ::utimensat(AT_FDCWD, path.constData(), times, AT_SYMLINK_NOFOLLOW);
}

// Writes all bytes; -1 with errno on failure.
int copyBytes(int in, int out) {
  for (;;) {
    if (const int e = g_injectedError.load(); e != 0) {
      const qint64 left = g_injectedAfter.load();
      if (left <= 0) {
        errno = e;
        return -1;
      }
    }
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

// Copies (or links) one regular file; 0 or the errno of the failure.
int copyFile(const QByteArray& from, const QByteArray& to, const struct stat& st, bool linkFiles) {
  if (linkFiles && ::link(from.constData(), to.constData()) == 0) return 0;
  const int in = ::open(from.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (in < 0) return errno;
  const int out = ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (out < 0) {
    const int e = errno;
    ::close(in);
    return e;
  }
  int error = copyBytes(in, out) == 0 ? 0 : errno;
  if (error == 0 && ::fchmod(out, st.st_mode & 0777) != 0) error = errno;
  if (error == 0) setTimes(out, st);
  if (::close(out) != 0 && error == 0) error = errno;
  ::close(in);
  if (error != 0) ::unlink(to.constData());
  return error;
}

class Copy {
 public:
  Copy(bool linkFiles, const TreeCopy::Leave* leave) : linkFiles_(linkFiles), leave_(leave) {}

  void walk(const QByteArray& from, const QByteArray& to) {
    const std::size_t order = next_++;
    struct stat st{};
    if (::lstat(from.constData(), &st) != 0) return fail(order, from, errno);
    if (S_ISDIR(st.st_mode)) return walkFolder(from, to, st, order);
    files_.push_back({from, to, st, order, 0, true});
  }

  // Moves the files' bytes and makes the links, then sets the folders' modes and times.
  void finish() {
    const unsigned threads = files_.size() < kThreadedFiles
                                 ? 1
                                 : std::clamp(std::thread::hardware_concurrency(), 1u, kMostThreads);
    const std::size_t run = std::clamp<std::size_t>(files_.size() / (threads * 8), 1, kMostRun);
    std::atomic<std::size_t> at{0};
    auto work = [&] {
      for (std::size_t first; (first = at.fetch_add(run)) < files_.size();) {
        for (std::size_t i = first; i < std::min(first + run, files_.size()); ++i) {
          File& f = files_[i];
          f.error = copyItem(f);
        }
      }
    };
    std::vector<std::thread> helpers;
    for (unsigned t = 1; t < threads; ++t) helpers.emplace_back(work);
    work();
    for (std::thread& t : helpers) t.join();
    for (const File& f : files_)
      if (f.error != 0) fail(f.order, f.from, f.error);
    for (const Folder& d : folders_) {
      ::chmod(d.to.constData(), d.st.st_mode & 0777);
      setTimes(d.to, d.st);
    }
  }

  bool report(QList<TreeCopyFailure>* failures) {
    std::stable_sort(failed_.begin(), failed_.end(), [](const Failed& a, const Failed& b) { return a.order < b.order; });
    if (failures)
      for (const Failed& f : failed_) failures->append({QFile::decodeName(f.path), reason(f.error)});
    return failed_.empty();
  }
  const QList<TreeCopyFailure>& left() const { return left_; }

 private:
  struct File {
    QByteArray from, to;
    struct stat st;
    std::size_t order;
    int error;
    bool known;  // st holds the item's lstat; else the copying thread reads it
  };

  // Makes the folder and lists it: sub-folders are walked in turn, everything else goes to the list,
  // its lstat left to the copying threads.
  void walkFolder(const QByteArray& from, const QByteArray& to, const struct stat& st, std::size_t order) {
    if (::mkdir(to.constData(), 0700) != 0) return fail(order, from, errno);
    DIR* dir = ::opendir(from.constData());
    if (dir == nullptr) {
      const int e = errno;
      ::rmdir(to.constData());
      return fail(order, from, e);
    }
    std::vector<std::pair<QByteArray, unsigned char>> names;
    while (dirent* d = ::readdir(dir)) {
      if (std::strcmp(d->d_name, ".") == 0 || std::strcmp(d->d_name, "..") == 0) continue;
      names.emplace_back(d->d_name, d->d_type);
    }
    ::closedir(dir);
    for (const auto& [n, type] : names) {
      const QByteArray f = from + "/" + n, t = to + "/" + n;
      if (leave_ && *leave_) {
        if (const QString why = (*leave_)(st, QFile::decodeName(n)); !why.isEmpty()) {
          left_.push_back({QFile::decodeName(f), why});
          continue;
        }
      }
      if (type == DT_DIR || type == DT_UNKNOWN) walk(f, t);
      else files_.push_back({f, t, {}, next_++, 0, false});
    }
    folders_.push_back({to, st});
  }

  // Copies one item of the list: a file, or a link as a link; anything else is refused.
  int copyItem(File& f) const {
    if (!f.known && ::lstat(f.from.constData(), &f.st) != 0) return errno;
    if (S_ISREG(f.st.st_mode)) return copyFile(f.from, f.to, f.st, linkFiles_);
    if (!S_ISLNK(f.st.st_mode)) return EINVAL;
    std::vector<char> target(static_cast<size_t>(f.st.st_size > 0 ? f.st.st_size : 4096) + 1);
    const ssize_t n = ::readlink(f.from.constData(), target.data(), target.size() - 1);
    if (n < 0) return errno;
    target[static_cast<size_t>(n)] = 0;
    if (::symlink(target.data(), f.to.constData()) != 0) return errno;
    setTimes(f.to, f.st);
    return 0;
  }
  struct Folder {
    QByteArray to;
    struct stat st;
  };
  struct Failed {
    std::size_t order;
    QByteArray path;
    int error;
  };
  void fail(std::size_t order, const QByteArray& path, int error) { failed_.push_back({order, path, error}); }

  const bool linkFiles_;
  const TreeCopy::Leave* leave_;
  QList<TreeCopyFailure> left_;  // in the walk's order
  std::size_t next_ = 0;
  std::vector<File> files_;
  std::vector<Folder> folders_;  // deepest first
  std::vector<Failed> failed_;
};

}  // namespace

bool TreeCopy::copy(const QString& source, const QString& target, bool linkFiles, QList<TreeCopyFailure>* failures) {
  return copy(source, target, linkFiles, failures, {}, nullptr);
}

bool TreeCopy::copy(const QString& source, const QString& target, bool linkFiles, QList<TreeCopyFailure>* failures,
                    const Leave& leave, QList<TreeCopyFailure>* left) {
  Copy copy(linkFiles, &leave);
  copy.walk(QFile::encodeName(source), QFile::encodeName(target));
  copy.finish();
  if (left) *left += copy.left();
  return copy.report(failures);
}

void TreeCopy::injectWriteError(int error, qint64 afterBytes) {
  g_injectedAfter.store(afterBytes);
  g_injectedError.store(error);
}

}  // namespace quova
