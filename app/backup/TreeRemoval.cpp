// The walk lists files and links and collects the folders deepest first; the files go over several
// threads, then the folders in that order.
#include "backup/TreeRemoval.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace quova {
namespace {

// Removes folder trees by listing everything on the calling thread before the first unlink. The
// lists no longer change after that, so the workers share them without a lock. A failure clears a
// flag and the rest goes on, while a path that lstat cannot find is skipped and is no failure.
constexpr std::size_t kThreadedFiles = 64;
constexpr unsigned kMostThreads = 8;

void walk(const QByteArray& path, std::vector<QByteArray>& files, std::vector<QByteArray>& folders) {
  struct stat st{};
  if (::lstat(path.constData(), &st) != 0) return;
  if (!S_ISDIR(st.st_mode)) {
    files.push_back(path);
    return;
  }
  // The owner needs all three bits to list a folder and unlink its entries; 0555 becomes 0755.
  if ((st.st_mode & S_IRWXU) != S_IRWXU) ::chmod(path.constData(), (st.st_mode & 07777) | S_IRWXU);
  if (DIR* dir = ::opendir(path.constData())) {
    std::vector<QByteArray> names;
    while (dirent* d = ::readdir(dir)) {
      if (std::strcmp(d->d_name, ".") == 0 || std::strcmp(d->d_name, "..") == 0) continue;
      names.emplace_back(d->d_name);
    }
    ::closedir(dir);
    for (const QByteArray& n : names) walk(path + "/" + n, files, folders);
  }
  folders.push_back(path);
}

}  // namespace

bool TreeRemoval::remove(const QStringList& folders) {
  std::vector<QByteArray> files, dirs;
  for (const QString& f : folders)
    if (!f.isEmpty()) walk(QFile::encodeName(f), files, dirs);
  std::atomic<std::size_t> at{0};
  std::atomic<bool> ok{true};
  auto work = [&] {
    // fetch_add hands each index to one thread only.
    for (std::size_t i; (i = at.fetch_add(1)) < files.size();)
      if (::unlink(files[i].constData()) != 0) ok.store(false);
  };
  // hardware_concurrency may return 0, which the clamp lifts to 1. With 63 files one thread works;
  // with 64 files and 16 cores, eight do, the caller included.
  const unsigned threads =
      files.size() < kThreadedFiles ? 1 : std::clamp(std::thread::hardware_concurrency(), 1u, kMostThreads);
  std::vector<std::thread> helpers;
  for (unsigned t = 1; t < threads; ++t) helpers.emplace_back(work);
  work();
  for (std::thread& t : helpers) t.join();
  for (const QByteArray& d : dirs)
    if (::rmdir(d.constData()) != 0) ok.store(false);
  return ok.load();
}

}  // namespace quova
