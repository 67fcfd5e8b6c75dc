// The volumes the sidebar lists: "/" (whatever it is mounted from) and the real file systems mounted under /media, /run/media/USER,
// /mnt or the home folder. Pseudo file systems (proc, sysfs, tmpfs, cgroup2, overlay, squashfs,
// autofs ...) and volumes that are not ready count as hidden. "/" is titled by its label, else the
// host name; another volume by its label, else its mount point's name. The list comes from
// QStorageInfo unless a test gives one.
#pragma once

#include <QList>
#include <QString>
#include <functional>

namespace quova {

struct SidebarVolume {
  QString rootPath;
  QString label;
  QString fileSystemType;
  bool ready = true;
};

namespace SidebarVolumes {

// The mounted volumes, from QStorageInfo::mountedVolumes().
QList<SidebarVolume> mounted();
// Tests: the list mounted() answers (an empty function restores QStorageInfo).
void setSourceForTests(std::function<QList<SidebarVolume>()> source);
bool isHidden(const SidebarVolume& volume, const QString& home, const QString& userName);
QString title(const SidebarVolume& volume);
// The shown volumes, in the order they are mounted.
QList<SidebarVolume> shown();

}  // namespace SidebarVolumes
}  // namespace quova
