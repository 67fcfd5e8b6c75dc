// The mark is a user default keyed by the path: false, or a dictionary of the file's identity. The
// identity is read with lstat, so a link in the file's place never matches; the removal unlinks the
// name only, so a folder is never removed.
#include "program/script/ExtractionMark.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QVariantMap>
#include <cerrno>
#include <cstring>
#include <optional>

#include "platform/UserDefaults.h"

namespace quova {
namespace {

std::optional<QVariantMap> identityOf(const QString& path) {
  struct stat st {};
  if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return QVariantMap{{"device", QString::number(st.st_dev)},
                     {"inode", QString::number(st.st_ino)},
                     {"size", QString::number(st.st_size)},
                     {"modified", QString::number(st.st_mtim.tv_sec) + "." + QString::number(st.st_mtim.tv_nsec)}};
}

}  // namespace

void ExtractionMark::record(const QString& archivePath, bool success) {
  UserDefaults& defaults = UserDefaults::standard();
  const auto identity = success ? identityOf(archivePath) : std::nullopt;
  if (identity) defaults.setObject(archivePath, *identity);
  else defaults.setBool(archivePath, false);
}

bool ExtractionMark::succeeded(const QString& archivePath) {
  return UserDefaults::standard().object(archivePath).toMap().contains("inode");
}

bool ExtractionMark::deleteMarkedFile(const QString& path, QString* why) {
  UserDefaults& defaults = UserDefaults::standard();
  const QVariantMap mark = defaults.object(path).toMap();
  if (!mark.contains("inode")) return true;  // no mark, or a failed run's
  defaults.removeObject(path);
  const auto now = identityOf(path);
  if (!now || *now != mark) return true;  // gone, or no longer the file that was extracted
  if (::unlink(QFile::encodeName(path).constData()) != 0) {
    if (errno == ENOENT) return true;
    if (why) *why = QString::fromLocal8Bit(std::strerror(errno));
    return false;
  }
  return true;
}

}  // namespace quova
