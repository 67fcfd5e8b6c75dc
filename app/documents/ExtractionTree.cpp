// Walks with lstat, so a link in the extraction is recreated as a link and never followed; the removal
// opens each folder without following links and unlinks below it. Later removals run on one thread of
// their own, drained when the application object goes and again when the program ends.
#include "documents/ExtractionTree.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <thread>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

namespace quova::ExtractionTree {

namespace {
int copyFile(const QByteArray& from, const QByteArray& to, mode_t mode) {
  const int in = ::open(from.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (in < 0) return errno;
  const int out = ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode & 0777);
  if (out < 0) {
    const int e = errno;
    ::close(in);
    return e;
  }
  char buf[1 << 16];
  int error = 0;
  for (;;) {
    const ssize_t n = ::read(in, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n < 0) error = errno;
      break;
    }
    for (ssize_t done = 0; done < n && !error;) {
      const ssize_t w = ::write(out, buf + done, size_t(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w < 0) error = errno;
      else done += w;
    }
    if (error) break;
  }
  ::close(in);
  if (::close(out) != 0 && !error) error = errno;
  return error;
}

int mirror(const QString& from, const QString& to, const QString& relative, const QSet<QString>& skip) {
  const QByteArray f = QFile::encodeName(from), t = QFile::encodeName(to);
  struct stat st {};
  if (::lstat(f.constData(), &st) != 0) return errno;
  if (S_ISDIR(st.st_mode)) {
    if (::mkdir(t.constData(), 0700) != 0) return errno;
    const QStringList names =
        QDir(from).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& name : names) {
      const QString rel = relative.isEmpty() ? name : relative + '/' + name;
      if (skip.contains(rel)) continue;
      if (const int e = mirror(from + '/' + name, to + '/' + name, rel, skip)) return e;
    }
    ::chmod(t.constData(), st.st_mode & 0777);
    return 0;
  }
  if (S_ISLNK(st.st_mode)) {
    QByteArray target(4096, '\0');
    const ssize_t n = ::readlink(f.constData(), target.data(), size_t(target.size()));
    if (n < 0) return errno;
    target.truncate(n);
    return ::symlink(target.constData(), t.constData()) == 0 ? 0 : errno;
  }
  if (!S_ISREG(st.st_mode)) return 0;
  if (::link(f.constData(), t.constData()) == 0) return 0;
  if (errno != EXDEV && errno != EPERM && errno != EMLINK) return errno;
  return copyFile(f, t, st.st_mode);
}
}  // namespace

int linkTreeWithout(const QString& from, const QString& to, const QSet<QString>& skip) {
  return mirror(from, to, QString(), skip);
}

QStringList relativeFiles(const QString& folder) {
  QStringList out;
  QDirIterator it(folder, QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) out << QDir(folder).relativeFilePath(it.next());
  std::sort(out.begin(), out.end());
  return out;
}

bool holdsFiles(const QString& folder) { return !relativeFiles(folder).isEmpty(); }

namespace {
// Whether the entry at dir/name is a folder (links are not).
bool isFolderAt(int dir, const dirent* e) {
  if (e->d_type != DT_UNKNOWN) return e->d_type == DT_DIR;
  struct stat st {};
  return ::fstatat(dir, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
}

// The folder's entries other than "." and "..", each with whether it is a folder.
std::vector<std::pair<std::string, bool>> entriesOf(int dir) {
  std::vector<std::pair<std::string, bool>> out;
  const int own = ::dup(dir);
  if (own < 0) return out;
  DIR* d = ::fdopendir(own);
  if (!d) {
    ::close(own);
    return out;
  }
  while (const dirent* e = ::readdir(d)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    out.emplace_back(e->d_name, isFolderAt(dir, e));
  }
  ::closedir(d);
  return out;
}

// Opens the folder name in dir without following a link, and lets its owner change what it holds (a
// copy keeps its source's read-only folders); -1 when it cannot be opened.
int openForRemoval(int dir, const char* name) {
  const int fd = ::openat(dir, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  struct stat st {};
  if (fd >= 0 && ::fstat(fd, &st) == 0 && (st.st_mode & S_IRWXU) != S_IRWXU)
    ::fchmod(fd, (st.st_mode & 07777) | S_IRWXU);
  return fd;
}

// Empties and removes the folder name in dir, never following a link; what it cannot remove stays.
void removeBelow(int dir, const std::string& name) {
  const int sub = openForRemoval(dir, name.c_str());
  if (sub < 0) return;
  for (const auto& [child, folder] : entriesOf(sub)) {
    if (folder) removeBelow(sub, child);
    else ::unlinkat(sub, child.c_str(), 0);
  }
  ::close(sub);
  ::unlinkat(dir, name.c_str(), AT_REMOVEDIR);
}

// Removes the folder's tree with several threads, a subtree two levels down each at a time: one thread
// took seconds to unlink the files of a large extraction.
void removeInParallel(const QString& path) {
  const QByteArray p = QFile::encodeName(path);
  const int root = openForRemoval(AT_FDCWD, p.constData());
  if (root < 0) return;
  struct Subtree {
    int dir;
    std::string name;
  };
  std::vector<int> opened;
  std::vector<Subtree> work;
  for (const auto& [name, folder] : entriesOf(root)) {
    if (!folder) {
      ::unlinkat(root, name.c_str(), 0);
      continue;
    }
    const int sub = openForRemoval(root, name.c_str());
    if (sub < 0) continue;
    opened.push_back(sub);
    for (const auto& [child, childFolder] : entriesOf(sub)) {
      if (childFolder) work.push_back({sub, child});
      else ::unlinkat(sub, child.c_str(), 0);
    }
  }
  std::atomic<size_t> next{0};
  const auto run = [&] {
    for (size_t i; (i = next.fetch_add(1)) < work.size();) removeBelow(work[i].dir, work[i].name);
  };
  const unsigned threads = std::min<unsigned>(8, std::max(1u, std::thread::hardware_concurrency()));
  std::vector<std::thread> pool;
  for (unsigned t = 1; t < threads && t < work.size(); ++t) pool.emplace_back(run);
  run();
  for (auto& t : pool) t.join();
  for (const int sub : opened) ::close(sub);
  for (const auto& [name, folder] : entriesOf(root))
    if (folder) removeBelow(root, name);
  ::close(root);
  ::rmdir(p.constData());
}
}  // namespace

void remove(const QString& path) {
  if (path.isEmpty()) return;
  // A link given as the tree goes itself, never what it points at.
  if (QFileInfo(path).isSymLink()) {
    QFile::remove(path);
    return;
  }
  removeInParallel(path);
  // Whatever that left (below a folder without write permission) is tried again as before.
  if (QFileInfo::exists(path)) QDir(path).removeRecursively();
}

namespace {
// One worker removes the trees handed over, in turn; it is started with the first one.
class LaterRemovals {
 public:
  static LaterRemovals& shared() {
    static LaterRemovals removals;
    return removals;
  }
  void add(const QString& path) {
    std::lock_guard lock(mutex_);
    queue_.push_back(path);
    if (!worker_.joinable()) worker_ = std::thread([this] { run(); });
    if (QCoreApplication* app = QCoreApplication::instance(); app && drainsFor_ != app) {
      // Post routines run once, as the application object goes.
      drainsFor_ = app;
      qAddPostRoutine([] { LaterRemovals::shared().wait(); });
    }
    wake_.notify_all();
  }
  void wait() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return queue_.empty() && !busy_; });
  }
  ~LaterRemovals() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
  }

 private:
  void run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
      // Asked to stop, it still removes whatever is left first.
      if (queue_.empty()) return;
      const QString path = queue_.front();
      queue_.pop_front();
      busy_ = true;
      lock.unlock();
      remove(path);
      lock.lock();
      busy_ = false;
      if (queue_.empty()) idle_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::deque<QString> queue_;
  bool busy_ = false, stop_ = false;
  QCoreApplication* drainsFor_ = nullptr;
  std::thread worker_;
};
}  // namespace

void removeLater(const QString& path) {
  if (!path.isEmpty()) LaterRemovals::shared().add(path);
}

void waitForLaterRemovals() { LaterRemovals::shared().wait(); }

}  // namespace quova::ExtractionTree
