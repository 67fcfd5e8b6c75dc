// The local walk reads each folder with opendir and fstatat without following links; folders are
// walked once per device and inode too, so overlapping task folders add nothing. Cloud folders are
// found with the cloud item lookup and listed depth first; each listing answer is waited for on a
// condition variable.
#include "core/dff/DuplicateScan.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <strings.h>
#include <unistd.h>

#include <cstring>

#include <QFile>
#include <QHash>
#include <QSet>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <set>

#include "core/cloud/CloudItemLookup.h"
#include "core/dff/QXDuplicateFileFinderOperation.h"

namespace quova {
namespace {

using Stratoline::CloudEntry;
using Stratoline::CloudFolder;

struct LocalWalk {
  bool recurse = false;
  std::set<std::pair<dev_t, ino_t>> seenFiles;
  std::set<std::pair<dev_t, ino_t>> seenFolders;
  QList<DffItemPtr>* out = nullptr;

  static bool isBundleName(const char* name) {
    const size_t n = std::strlen(name);
    return n > 4 && ::strcasecmp(name + n - 4, ".app") == 0;
  }

  void walk(const QByteArray& dir, int depth) {
    const int fd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (depth > 0 ? O_NOFOLLOW : 0));
    if (fd < 0) return;
    struct stat self{};
    if (::fstat(fd, &self) != 0 || !seenFolders.insert({self.st_dev, self.st_ino}).second) {
      ::close(fd);
      return;
    }
    DIR* d = ::fdopendir(fd);
    if (d == nullptr) {
      ::close(fd);
      return;
    }
    QList<QByteArray> folders;
    while (dirent* e = ::readdir(d)) {
      const char* name = e->d_name;
      if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
      struct stat st{};
      if (::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
      const QByteArray path = dir + '/' + name;
      if (S_ISDIR(st.st_mode)) {
        // Everything inside an application bundle is left out.
        if (recurse && !isBundleName(name)) folders << path;
        continue;
      }
      if (!S_ISREG(st.st_mode) || name[0] == '.' || isBundleName(name)) continue;
      if (!seenFiles.insert({st.st_dev, st.st_ino}).second) continue;
      *out << QXDFFItem::localFile(QFile::decodeName(path), qint64(st.st_size));
    }
    ::closedir(d);
    for (const QByteArray& f : folders) walk(f, depth + 1);
  }
};

template <typename T>
struct Waiter {
  std::mutex m;
  std::condition_variable cv;
  bool done = false;
  T value{};
  void give(T v) {
    std::lock_guard lock(m);
    if (done) return;
    value = std::move(v);
    done = true;
    cv.notify_all();
  }
  T get() {
    std::unique_lock lock(m);
    cv.wait(lock, [this] { return done; });
    return value;
  }
};

std::vector<std::shared_ptr<CloudEntry>> listFolder(const std::shared_ptr<CloudFolder>& folder) {
  auto w = std::make_shared<Waiter<std::vector<std::shared_ptr<CloudEntry>>>>();
  folder->listWithCompletionBlock([w](std::vector<std::shared_ptr<CloudEntry>> children, Stratoline::CloudErrorPtr) {
    w->give(std::move(children));
  });
  return w->get();
}

struct CloudWalk {
  std::shared_ptr<Stratoline::CloudService> service;
  CloudFileRecord record;
  bool recurse = false;
  QSet<QString>* seen = nullptr;
  QList<DffItemPtr>* out = nullptr;

  void walk(const std::shared_ptr<CloudFolder>& folder, const QString& display) {
    for (const auto& child : listFolder(folder)) {
      const QString name = QString::fromStdString(child->name());
      if (auto sub = Stratoline::AsCloudFolder(child)) {
        if (recurse) walk(sub, display + "/" + name);
        continue;
      }
      auto file = Stratoline::AsCloudFile(child);
      if (!file) continue;
      const QString key = QString::fromStdString(service->getAccountIdentifier()) + "\n" + QString::fromStdString(file->entryId());
      if (seen->contains(key)) continue;
      seen->insert(key);
      *out << QXDFFItem::cloudFile(file, service, record.cloud, display + "/" + name);
    }
  }
};

}  // namespace

QString DuplicateScan::noNetworkText(const QString& task) {
  return QString("No files found in your '%1' search. No network connection.").arg(task);
}

QString DuplicateScan::signInText(const QString& account, const QString& task) {
  return QString("Please sign in as the '%1' account to continue '%2' search.").arg(account, task);
}

bool DuplicateScan::isContentOfApplication(const QString& path) {
  for (const QString& c : path.split('/', Qt::SkipEmptyParts))
    if (c.size() > 4 && c.endsWith(".app", Qt::CaseInsensitive)) return true;
  return false;
}

DffScanOutcome DuplicateScan::list(const DffScanInput& in) {
  DffScanOutcome o;
  LocalWalk local;
  local.recurse = in.recurse;
  local.out = &o.files;
  for (const QString& folder : in.folders) {
    struct stat st{};
    const QByteArray path = QFile::encodeName(folder);
    if (folder.isEmpty() || ::stat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode)) continue;
    // The files of a folder inside a bundle are the bundle's.
    if (isContentOfApplication(folder)) continue;
    local.walk(path.endsWith('/') && path.size() > 1 ? path.chopped(1) : path, 0);
  }
  QSet<QString> seen;
  const DffRunHost& host = in.host;
  for (const CloudFileRecord& r : in.cloudFolders) {
    if (host.networkUp && !host.networkUp()) {
      o.message = noNetworkText(in.taskName);
      return o;
    }
    auto service = host.serviceFor ? host.serviceFor(r) : nullptr;
    if (!service || !service->isLogin()) {
      o.message = signInText(r.displayName.section('/', 0, 0), in.taskName);
      return o;
    }
    auto w = std::make_shared<Waiter<CloudLookupAnswer>>();
    CloudItemLookup::find(service, r, [w](CloudLookupAnswer a) { w->give(std::move(a)); });
    const auto folder = Stratoline::AsCloudFolder(w->get().entry);
    // A folder gone from its account ends the listing; the run goes on with what it found.
    if (!folder) return o;
    CloudWalk cloud{service, r, in.recurse, &seen, &o.files};
    cloud.walk(folder, r.displayName);
  }
  return o;
}

QList<DffGroupPtr> DuplicateScan::groupItemsBySize(const QList<DffItemPtr>& files) {
  QHash<qint64, int> bucketOf;
  QList<QList<DffItemPtr>> buckets;
  for (const DffItemPtr& f : files) {
    if (f->fileSize <= 0) continue;
    auto it = bucketOf.find(f->fileSize);
    if (it == bucketOf.end()) {
      it = bucketOf.insert(f->fileSize, int(buckets.size()));
      buckets.append(QList<DffItemPtr>());
    }
    buckets[*it] << f;
  }
  QList<DffGroupPtr> groups;
  for (const QList<DffItemPtr>& b : buckets)
    if (b.size() >= 2) groups << QXDFFGroupItem::make(b, b.first()->fileSize, 0);
  return groups;
}

QList<DffGroupPtr> DuplicateScan::classify(QList<DffGroupPtr> groups) {
  QList<DffGroupPtr> result;
  // Depth first without recursion: a group's sub-groups go before the groups after it. The groups are
  // the scan's own, so each is freed once its step is done, with the files that dropped out in it: the
  // scan holds only the groups still to be read and the duplicate groups found.
  std::deque<DffGroupPtr> pending(groups.begin(), groups.end());
  groups.clear();
  while (!pending.empty()) {
    DffGroupPtr g = std::move(pending.front());
    pending.pop_front();
    g->classify();
    if (g->finished) result << g->groupedByDataGroupItems;
    else
      for (auto it = g->groupedByDataGroupItems.crbegin(); it != g->groupedByDataGroupItems.crend(); ++it) pending.push_front(*it);
  }
  return result;
}

DffScanOutcome DuplicateScan::run(const DffScanInput& in) {
  DffScanOutcome o = list(in);
  if (!o.message.isEmpty()) {
    o.files.clear();
    return o;
  }
  // Files of a size no other file has go before the first read.
  QList<DffGroupPtr> sizes = groupItemsBySize(o.files);
  o.files.clear();
  o.groups = classify(std::move(sizes));
  return o;
}

}  // namespace quova
