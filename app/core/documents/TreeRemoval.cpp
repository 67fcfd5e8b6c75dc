// The removal over POSIX calls. Each folder is a node with a count of what keeps it: its own listing
// and each sub-folder not yet gone. A thread takes a folder from the shared stack, opens it with openat
// and O_NOFOLLOW relative to its parent's descriptor, unlinks its files and links (a name that turns out
// to be a folder becomes a node of its own) and hands its sub-folders to the stack; the last one to let
// go of a folder removes it and lets go of its parent. A folder's descriptor stays open only while
// something below it is left; the stack being last-in first-out keeps that number near the depth.
#include "core/documents/TreeRemoval.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quova::TreeRemoval {
namespace {

constexpr unsigned kMostThreads = 8;

struct Folder {
  Folder(Folder* p, std::string n) : parent(p), name(std::move(n)) {}
  Folder* parent;     // null for a tree's root
  std::string name;   // in the parent; a root's whole path
  int fd = -1;
  std::atomic<int> holds{1};
};

class Removal {
 public:
  bool run(const QStringList& paths) {
    for (const QString& path : paths) {
      if (path.isEmpty()) continue;
      const QByteArray p = QFile::encodeName(path);
      struct stat st{};
      if (::lstat(p.constData(), &st) != 0) {
        if (errno != ENOENT) failed_ = true;
        continue;
      }
      // A link given as a tree goes itself, never what it points at.
      if (!S_ISDIR(st.st_mode)) {
        if (::unlink(p.constData()) != 0) failed_ = true;
        continue;
      }
      stack_.push_back(&folders_.emplace_back(nullptr, p.toStdString()));
      ++rootsLeft_;
    }
    if (rootsLeft_ == 0) return !failed_;
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, kMostThreads);
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < threads; ++t) pool.emplace_back([this] { work(); });
    work();
    for (std::thread& t : pool) t.join();
    return !failed_;
  }

 private:
  void work() {
    for (;;) {
      Folder* folder;
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [this] { return !stack_.empty() || rootsLeft_ == 0; });
        if (stack_.empty()) return;
        folder = stack_.back();
        stack_.pop_back();
      }
      empty(folder);
      letGo(folder);
    }
  }

  // Opens the folder for its owner (a copy keeps its source's read-only folders), unlinks what is not
  // a folder and hands on the sub-folders.
  void empty(Folder* folder) {
    const int at = folder->parent ? folder->parent->fd : AT_FDCWD;
    folder->fd = ::openat(at, folder->name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder->fd < 0) return fail();
    struct stat st{};
    if (::fstat(folder->fd, &st) == 0 && (st.st_mode & S_IRWXU) != S_IRWXU)
      ::fchmod(folder->fd, (st.st_mode & 07777) | S_IRWXU);
    const int listing = ::dup(folder->fd);
    DIR* dir = listing < 0 ? nullptr : ::fdopendir(listing);
    if (dir == nullptr) {
      if (listing >= 0) ::close(listing);
      return fail();
    }
    std::vector<std::string> folders;
    while (const dirent* e = ::readdir(dir)) {
      if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
      if (e->d_type == DT_DIR) {
        folders.emplace_back(e->d_name);
      } else if (::unlinkat(folder->fd, e->d_name, 0) != 0) {
        if (errno == EISDIR) folders.emplace_back(e->d_name);
        else if (errno != ENOENT) fail();
      }
    }
    ::closedir(dir);
    if (folders.empty()) return;
    folder->holds.fetch_add(static_cast<int>(folders.size()));
    {
      std::lock_guard lock(mutex_);
      for (std::string& name : folders) stack_.push_back(&folders_.emplace_back(folder, std::move(name)));
    }
    wake_.notify_all();
  }

  // Drops one hold on the folder; the last removes it and drops one on its parent.
  void letGo(Folder* folder) {
    while (folder->holds.fetch_sub(1) == 1) {
      if (folder->fd >= 0) ::close(folder->fd);
      Folder* parent = folder->parent;
      const int at = parent ? parent->fd : AT_FDCWD;
      if (::unlinkat(at, folder->name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT) fail();
      if (parent == nullptr) {
        std::lock_guard lock(mutex_);
        if (--rootsLeft_ == 0) wake_.notify_all();
        return;
      }
      folder = parent;
    }
  }

  void fail() { failed_ = true; }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<Folder*> stack_;
  std::deque<Folder> folders_;  // stable addresses
  int rootsLeft_ = 0;
  std::atomic<bool> failed_{false};
};

// One worker removes the trees handed over, in turn; it is started with the first ones.
class Later {
 public:
  static Later& shared() {
    static Later later;
    return later;
  }
  void add(const QStringList& paths) {
    std::lock_guard lock(mutex_);
    queue_.push_back(paths);
    if (!worker_.joinable()) worker_ = std::thread([this] { run(); });
    if (QCoreApplication* app = QCoreApplication::instance(); app && drainsFor_ != app) {
      // Post routines run once, as the application object goes.
      drainsFor_ = app;
      qAddPostRoutine([] { Later::shared().wait(); });
    }
    wake_.notify_all();
  }
  void wait() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return queue_.empty() && !busy_; });
  }
  int pending() {
    std::lock_guard lock(mutex_);
    return static_cast<int>(queue_.size()) + (busy_ ? 1 : 0);
  }
  ~Later() {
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
      const QStringList paths = queue_.front();
      queue_.pop_front();
      busy_ = true;
      lock.unlock();
      remove(paths);
      lock.lock();
      busy_ = false;
      if (queue_.empty()) idle_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::deque<QStringList> queue_;
  bool busy_ = false, stop_ = false;
  QCoreApplication* drainsFor_ = nullptr;
  std::thread worker_;
};

}  // namespace

bool remove(const QStringList& paths) {
  Removal removal;
  return removal.run(paths);
}

void removeLater(const QStringList& paths) {
  if (!paths.isEmpty()) Later::shared().add(paths);
}

void waitForPending() { Later::shared().wait(); }

int pendingCount() { return Later::shared().pending(); }

}  // namespace quova::TreeRemoval
