// The path is stat'ed first, so that nothing but a regular file is ever opened (opening a pipe waits for
// a writer; opening some devices acts on them). The open itself does not wait either (O_NONBLOCK, which
// a regular file ignores), and the descriptor is stat'ed again and must be the same regular file. The
// read stops one byte past the limit, so a file that grew meanwhile is refused rather than cut short.
#include "platform/RegularFileReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <QFile>
#include <QFileInfo>

namespace quova {
namespace {

QString sizeText(qint64 bytes) {
  if (bytes >= (1 << 20) && bytes % (1 << 20) == 0) return QString::number(bytes >> 20) + " MB";
  if (bytes >= 1024 && bytes % 1024 == 0) return QString::number(bytes >> 10) + " KB";
  return QString::number(bytes) + " bytes";
}

QString quotedName(const QString& path) {
  const QString name = QFileInfo(path).fileName();
  return "\"" + (name.isEmpty() ? path : name) + "\"";
}

RegularFileRead failure(RegularFileRead::Status status, const QString& path, int err, const QString& kind,
                        qint64 limit) {
  RegularFileRead r;
  r.status = status;
  r.errorNumber = err;
  r.kind = kind;
  switch (status) {
    case RegularFileRead::Status::Missing: r.reason = "doesn't exist"; break;
    case RegularFileRead::Status::NotRegular: r.reason = "is " + kind + ", not a file"; break;
    case RegularFileRead::Status::TooLarge: r.reason = "is too large to read (over " + sizeText(limit) + ")"; break;
    case RegularFileRead::Status::Unreadable:
      r.reason = "couldn't be read: " + QString::fromLocal8Bit(std::strerror(err));
      break;
    case RegularFileRead::Status::Read: break;
  }
  r.message = "The file " + quotedName(path) + " " + r.reason + ".";
  return r;
}

RegularFileRead errnoFailure(const QString& path, int err, qint64 limit) {
  const bool missing = err == ENOENT || err == ENOTDIR;
  return failure(missing ? RegularFileRead::Status::Missing : RegularFileRead::Status::Unreadable, path, err, {},
                 limit);
}

}  // namespace

QString nonRegularKind(unsigned mode) {
  switch (mode & S_IFMT) {
    case S_IFREG: return {};
    case S_IFDIR: return "a folder";
    case S_IFIFO: return "a named pipe";
    case S_IFSOCK: return "a socket";
    case S_IFCHR:
    case S_IFBLK: return "a device";
    default: return "not a regular file";
  }
}

RegularFileRead readRegularFile(const QString& path, qint64 maxBytes) {
  using Status = RegularFileRead::Status;
  if (maxBytes < 0) maxBytes = 0;
  const QByteArray name = QFile::encodeName(path);
  if (name.isEmpty()) return failure(Status::Missing, path, ENOENT, {}, maxBytes);
  struct stat before {};
  if (::stat(name.constData(), &before) != 0) return errnoFailure(path, errno, maxBytes);
  if (!S_ISREG(before.st_mode)) return failure(Status::NotRegular, path, 0, nonRegularKind(before.st_mode), maxBytes);
  if (before.st_size > maxBytes) return failure(Status::TooLarge, path, EFBIG, {}, maxBytes);

  int fd = -1;
  do fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return errnoFailure(path, errno, maxBytes);
  struct stat opened {};
  if (::fstat(fd, &opened) != 0) {
    const int err = errno;
    ::close(fd);
    return errnoFailure(path, err, maxBytes);
  }
  if (!S_ISREG(opened.st_mode)) {
    ::close(fd);
    return failure(Status::NotRegular, path, 0, nonRegularKind(opened.st_mode), maxBytes);
  }

  RegularFileRead r;
  qint64 capacity = qMin<qint64>(qMax<qint64>(opened.st_size, 0), maxBytes) + 1;
  r.bytes.resize(capacity);
  qint64 got = 0;
  for (;;) {
    if (got == capacity) {
      if (got > maxBytes) break;
      capacity = qMin(maxBytes + 1, capacity * 2);
      r.bytes.resize(capacity);
    }
    const ssize_t n = ::read(fd, r.bytes.data() + got, size_t(capacity - got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int err = errno;
      ::close(fd);
      return errnoFailure(path, err, maxBytes);
    }
    if (n == 0) break;
    got += n;
  }
  ::close(fd);
  if (got > maxBytes) return failure(Status::TooLarge, path, EFBIG, {}, maxBytes);
  r.bytes.truncate(got);
  r.status = Status::Read;
  return r;
}

}  // namespace quova
