// The pending file keeps the target's name inside a hidden private folder (".NAME.qvnewXXXXXX", mode
// 0700) in the folder of the file it will replace (the target, or the real file a link there leads to):
// the engine counts a hidden file as read-only, and the rename stays in one file system. The file is
// made with O_EXCL and no link followed.
#include "core/documents/PendingArchiveFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "core/documents/DocumentStrings.h"

namespace quova {

int PendingArchiveFile::create(const QString& target, const QString& kind) {
  discard();
  QByteArray bytes;
  if (kind == "lha") bytes = QByteArray(1, '\0');
  else bytes = QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0');
  // A link is followed to the file it leads to, which the commit replaces; the link stays.
  QString replaced = QFileInfo(target).absoluteFilePath();
  if (QFileInfo(target).isSymLink()) {
    if (char* real = ::realpath(QFile::encodeName(target).constData(), nullptr)) {
      replaced = QFile::decodeName(real);
      std::free(real);
    }
  }
  const QFileInfo info(replaced);
  QByteArray folder = QFile::encodeName(info.absolutePath() + "/." + info.fileName() + ".qvnewXXXXXX");
  if (!::mkdtemp(folder.data())) return errno;
  const QString candidate = QFile::decodeName(folder) + '/' + info.fileName();
  const QByteArray p = QFile::encodeName(candidate);
  const int fd = ::open(p.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) {
    const int e = errno;
    ::rmdir(folder.constData());
    return e;
  }
  int error = 0;
  if (::write(fd, bytes.constData(), size_t(bytes.size())) != bytes.size()) error = errno ? errno : EIO;
  if (::close(fd) != 0 && !error) error = errno;
  if (error) {
    ::unlink(p.constData());
    ::rmdir(folder.constData());
    return error;
  }
  folder_ = QFile::decodeName(folder);
  path_ = candidate;
  target_ = target;
  replaced_ = replaced;
  return 0;
}

int PendingArchiveFile::commit() {
  if (path_.isEmpty()) return ENOENT;
  const QByteArray from = QFile::encodeName(path_), to = QFile::encodeName(replaced_);
  struct stat st {};
  if (::stat(to.constData(), &st) == 0) ::chmod(from.constData(), st.st_mode & 0777);
  if (::rename(from.constData(), to.constData()) != 0) return errno;
  path_.clear();
  discard();
  return 0;
}

void PendingArchiveFile::discard() {
  if (!path_.isEmpty()) ::unlink(QFile::encodeName(path_).constData());
  path_.clear();
  // The engine may have left its own work files beside the archive.
  if (!folder_.isEmpty()) QDir(folder_).removeRecursively();
  folder_.clear();
}

QvErrorRef PendingArchiveFile::diskFullError(const QString& target) {
  const QString text =
      localizedString("\u201C%@\u201D could not be saved: the disk is full. Nothing was changed.").replace("%@", QFileInfo(target).fileName());
  return std::make_shared<QvErrorDescription>(kDiskFullCode, text.toStdString());
}

QvErrorRef PendingArchiveFile::writeError(int error, const QString& target) {
  if (error == ENOSPC || error == EDQUOT) return diskFullError(target);
  if (error == EACCES || error == EPERM || error == EROFS) {
    const QFileInfo info(target);
    const QString text = formatString(localizedString("kSaveFileNoPermissionErrorFormat"),
                                      {info.fileName(), info.absoluteDir().dirName()});
    return std::make_shared<QvErrorDescription>(kNoPermissionCode, text.toStdString());
  }
  return std::make_shared<QvErrorDescription>(error, std::string(std::strerror(error)));
}

bool PendingArchiveFile::isDiskFullCode(int64_t code) { return code == kDiskFullCode; }

bool PendingArchiveFile::isDiskFullMessage(int64_t id) { return id == 431 || id == 433 || id == 434 || id == 518; }

}  // namespace quova

namespace quova {

bool PendingArchiveFile::lacksSpaceFor(const QString& target, qint64 bytes) {
  struct statvfs fs {};
  if (::statvfs(QFile::encodeName(QFileInfo(target).absolutePath()).constData(), &fs) != 0) return false;
  return qint64(fs.f_bavail) * qint64(fs.f_frsize) < std::max<qint64>(bytes, 1);
}

}  // namespace quova
