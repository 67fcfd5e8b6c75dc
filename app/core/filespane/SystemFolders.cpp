// Read afresh at every call: the user's folder settings may change while the program runs.
#include "core/filespane/SystemFolders.h"

#include <sys/stat.h>

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace quova::SystemFolders {

// Answers whether a path is exactly one of the user's standard folders, by comparing cleaned
// paths, and whether it lies on another device than the home folder, by comparing st_dev. Between
// calls it keeps only the check that tests may put in place of the device comparison.
QStringList standardFolders() {
  const QString home = QDir::cleanPath(QDir::homePath());
  QStringList out;
  for (auto location : {QStandardPaths::DesktopLocation, QStandardPaths::DocumentsLocation,
                        QStandardPaths::DownloadLocation, QStandardPaths::MoviesLocation, QStandardPaths::MusicLocation,
                        QStandardPaths::PicturesLocation, QStandardPaths::PublicShareLocation}) {
    const QString path = QStandardPaths::writableLocation(location);
    if (path.isEmpty()) continue;
    const QString clean = QDir::cleanPath(path);
    if (clean != home) out << clean;
  }
  return out;
}

bool isSystemPath(const QString& path) {
  if (path.isEmpty()) return false;
  const QString clean = QDir::cleanPath(path);
  return standardFolders().contains(clean);
}

namespace {
std::function<bool(const QString&)>& otherVolumeCheck() {
  static std::function<bool(const QString&)> check;
  return check;
}
}  // namespace

void setOtherVolumeCheckForTests(std::function<bool(const QString&)> check) { otherVolumeCheck() = std::move(check); }

bool isOnOtherVolume(const QString& path) {
  if (otherVolumeCheck()) return otherVolumeCheck()(path);
  struct stat home {}, item {};
  // The home folder is followed through links, and if it cannot be read the answer is false.
  if (::stat(QFile::encodeName(QDir::homePath()).constData(), &home) != 0) return false;
  QString at = QDir::cleanPath(path);
  // If /mnt/x/gone/a is missing and so is its folder, /mnt/x decides. A link counts where it lies
  // itself, not where it points.
  while (::lstat(QFile::encodeName(at).constData(), &item) != 0) {
    const QString up = QFileInfo(at).path();
    // The top of a path is its own parent, which ends the climb.
    if (up == at) return false;
    at = up;
  }
  return item.st_dev != home.st_dev;
}

}  // namespace quova::SystemFolders
