// lstat-based checks, so a symbolic link planted in TMPDIR under our name is refused rather than followed.
#include "platform/PrivateTempDir.h"

#include <errno.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>

namespace quova {

bool PrivateTempDir::isSafe(const QString& folder, QString* error) {
  struct stat st;
  const QByteArray p = QFile::encodeName(folder);
  if (::lstat(p.constData(), &st) != 0) {
    if (error) *error = folder + ": " + QString::fromLocal8Bit(strerror(errno));
    return false;
  }
  if (!S_ISDIR(st.st_mode)) {
    if (error) *error = folder + " is not a folder";
    return false;
  }
  if (st.st_uid != ::getuid()) {
    if (error) *error = folder + " belongs to another user";
    return false;
  }
  // The mask covers the group and other bits: 0700 leaves 0 and passes, 0750 leaves 050 and is
  // refused. The owner's own bits are not looked at.
  if ((st.st_mode & 077) != 0) {
    if (error) *error = folder + " is open to other users";
    return false;
  }
  return true;
}

QString PrivateTempDir::path(QString* error) {
  // For user id 1000 the folder is named "quova-1000".
  const QString folder = QDir::tempPath() + "/quova-" + QString::number(::getuid());
  const QByteArray p = QFile::encodeName(folder);
  // An existing entry is no error here, since it may be the folder from an earlier run. Whatever
  // it is, isSafe judges it next, as it does a folder just made.
  if (::mkdir(p.constData(), 0700) != 0 && errno != EEXIST) {
    if (error) *error = folder + ": " + QString::fromLocal8Bit(strerror(errno));
    return {};
  }
  return isSafe(folder, error) ? folder : QString();
}

}  // namespace quova
