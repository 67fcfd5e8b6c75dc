// The mount table comes from QStorageInfo; the filter keeps what a person would call a disk.
#include "core/sidebar/SidebarVolumes.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>
#include <QSysInfo>

#include "core/sidebar/SidebarGroups.h"

namespace quova::SidebarVolumes {

namespace {
// The override sits in a function-local static, so it exists from the first call on. While it is
// empty, mounted() asks QStorageInfo instead.
std::function<QList<SidebarVolume>()>& source() {
  static std::function<QList<SidebarVolume>()> s;
  return s;
}

// True strictly below the folder: "/mnt/usb" is under "/mnt", but "/mnt" itself and "/mnt2/usb"
// are not, because the comparison uses "/mnt/". An empty folder matches nothing; without that
// check it would become "/" and match every absolute path.
bool under(const QString& path, const QString& folder) {
  if (folder.isEmpty()) return false;
  const QString f = folder.endsWith('/') ? folder : folder + '/';
  return path.startsWith(f) && path.size() > f.size();
}
}  // namespace

QList<SidebarVolume> mounted() {
  if (source()) return source()();
  QList<SidebarVolume> out;
  for (const QStorageInfo& s : QStorageInfo::mountedVolumes())
    out << SidebarVolume{s.rootPath(), s.name(), QString::fromUtf8(s.fileSystemType()), s.isValid() && s.isReady()};
  return out;
}

void setSourceForTests(std::function<QList<SidebarVolume>()> s) { source() = std::move(s); }

bool isHidden(const SidebarVolume& v, const QString& home, const QString& userName) {
  static const QStringList pseudo{"proc", "sysfs", "tmpfs", "devtmpfs", "devpts", "cgroup", "cgroup2", "overlay",
                                  "squashfs", "autofs", "mqueue", "debugfs", "tracefs", "securityfs", "pstore", "bpf",
                                  "configfs", "fusectl", "hugetlbfs", "binfmt_misc", "ramfs", "nsfs", "efivarfs",
                                  "rpc_pipefs", "selinuxfs", "fuse.gvfsd-fuse", "fuse.portal", "none"};
  if (!v.ready || v.rootPath.isEmpty()) return true;
  if (v.rootPath == "/") return false;  // whatever it is mounted from (a container's overlay too)
  if (pseudo.contains(v.fileSystemType)) return true;
  // Cleaning drops a trailing slash, so "/mnt/" does not pass as something below "/mnt". A volume
  // mounted exactly at the home folder, or at "/home", stays hidden too.
  const QString path = QDir::cleanPath(v.rootPath);
  return !(under(path, "/media") || under(path, "/run/media/" + userName) || under(path, "/mnt") || under(path, home));
}

QString title(const SidebarVolume& v) {
  if (!v.label.isEmpty()) return v.label;
  if (v.rootPath == "/") return QSysInfo::machineHostName();
  // The path is cleaned first because fileName() of "/media/ann/USB/" is empty, while
  // "/media/ann/USB" gives "USB".
  return QFileInfo(QDir::cleanPath(v.rootPath)).fileName();
}

QList<SidebarVolume> shown() {
  QList<SidebarVolume> out;
  const QString home = QDir::homePath(), user = SidebarGroups::userName();
  // A volume that ends up without a title, such as an unlabelled "/" on a machine with no host
  // name, is left out rather than shown as a blank row.
  for (const SidebarVolume& v : mounted())
    if (!isHidden(v, home, user) && !title(v).isEmpty()) out << v;
  return out;
}

}  // namespace quova::SidebarVolumes
