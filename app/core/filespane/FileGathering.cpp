// A walk over a stack of folders, each opened with O_NOFOLLOW, so a link is never entered. The pseudo file systems are the mount points
// /proc/self/mountinfo lists with those types.
#include "core/filespane/FileGathering.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <QFile>
#include <QSet>

#include "core/filespane/FolderListing.h"
#include "core/filespane/NodeSort.h"
#include "platform/SystemLog.h"

namespace quova::FileGathering {
QSet<QByteArray> pseudoMountPoints() {
  static const QSet<QString> kinds = {"proc",      "sysfs",      "devtmpfs", "devpts",    "cgroup",   "cgroup2",
                                      "debugfs",   "securityfs", "tracefs",  "bpf",       "pstore",   "configfs",
                                      "fusectl",   "mqueue",     "binfmt_misc", "hugetlbfs", "efivarfs", "autofs",
                                      "rpc_pipefs", "nsfs",      "selinuxfs"};
  QSet<QByteArray> points;
  QFile f("/proc/self/mountinfo");
  if (!f.open(QIODevice::ReadOnly)) return points;
  for (const QByteArray& line : f.readAll().split('\n')) {
    // ID PARENT MAJ:MIN ROOT MOUNTPOINT OPTIONS... - TYPE SOURCE SUPER
    const QList<QByteArray> fields = line.split(' ');
    const qsizetype dash = fields.indexOf("-");
    if (fields.size() < 5 || dash < 0 || dash + 1 >= fields.size()) continue;
    if (!kinds.contains(QString::fromLatin1(fields[dash + 1]))) continue;
    // Mount points escape spaces and the like as octal.
    QByteArray point = fields[4];
    point.replace("\\040", " ").replace("\\011", "\t").replace("\\012", "\n").replace("\\134", "\\");
    points.insert(point);
  }
  return points;
}

namespace {

struct Walk {
  const std::atomic<bool>* stop;
  QSet<QByteArray> pseudo;
  QList<QByteArray> files;

  bool stopped() const { return stop && stop->load(std::memory_order_relaxed); }

  // One folder: its files are collected, its subfolders pushed for later, so that only one folder is
  // open at a time however deep the tree is.
  void folder(int fd, const QByteArray& path, QList<QByteArray>& pending) {
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
      ::close(fd);
      return;
    }
    const QSet<QString> hidden = FolderListing::hiddenNames(path);
    const QByteArray prefix = path.endsWith('/') ? path : path + '/';
    while (dirent* d = ::readdir(dir)) {
      if (stopped()) break;
      const QString name = QString::fromUtf8(d->d_name);
      if (FolderListing::isInvisible(name, hidden)) continue;
      unsigned char type = d->d_type;
      if (type == DT_UNKNOWN) {
        struct stat st{};
        if (::fstatat(::dirfd(dir), d->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISLNK(st.st_mode) ? DT_LNK : DT_REG;
      }
      const QByteArray child = prefix + d->d_name;
      if (type != DT_DIR) files.push_back(child);
      else if (!name.startsWith('_') && !pseudo.contains(child)) pending.push_back(child);
    }
    ::closedir(dir);
  }

  void run(const QByteArray& root) {
    QList<QByteArray> pending{root};
    while (!pending.isEmpty() && !stopped()) {
      const QByteArray path = pending.takeLast();
      const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (path == root ? 0 : O_NOFOLLOW));
      if (fd < 0) {
        SystemLog::shared().write(
            QString("[Error] : %1: %2").arg(QString::fromUtf8(path), QString::fromLocal8Bit(::strerror(errno))));
        continue;
      }
      folder(fd, path, pending);
    }
  }
};

}  // namespace

QList<QByteArray> gather(const QByteArray& root, const std::atomic<bool>* stop) {
  Walk walk{stop, pseudoMountPoints(), {}};
  walk.run(root);
  NodeSort::sortByName<QByteArray>(walk.files,
                                   [](const QByteArray& p) { return QString::fromUtf8(p.mid(p.lastIndexOf('/') + 1)); });
  return walk.files;
}

}  // namespace quova::FileGathering
