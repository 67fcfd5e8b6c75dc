// The copy goes through a private temporary name in the target's folder; an errno of EACCES or EPERM
// becomes the no-permission text naming the file and the folder that refused it.
#include "core/documents/QXSaveToMacOperation.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/documents/DocumentStrings.h"
#include "core/documents/QXZipArchive.h"

namespace quova {

namespace {
struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

// Copies from to a fresh file beside to, then renames it over to; 0 or the errno of the failure.
int copyReplacing(const QString& from, const QString& to) {
  Fd in;
  in.fd = ::open(QFile::encodeName(from).constData(), O_RDONLY | O_CLOEXEC);
  if (in.fd < 0) return errno;
  struct stat st {};
  if (::fstat(in.fd, &st) != 0) return errno;
  QByteArray temp;
  Fd out;
  for (int attempt = 0; attempt < 100 && out.fd < 0; ++attempt) {
    temp = QFile::encodeName(QFileInfo(to).absolutePath() + QString("/.%1.qvsave%2").arg(QFileInfo(to).fileName()).arg(
                                                                       ::getpid() * 100 + attempt));
    out.fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 0777);
    if (out.fd < 0 && errno != EEXIST) return errno;
  }
  if (out.fd < 0) return EEXIST;
  char buf[1 << 16];
  for (;;) {
    const ssize_t n = ::read(in.fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int e = errno;
      ::unlink(temp.constData());
      return e;
    }
    if (n == 0) break;
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = ::write(out.fd, buf + done, size_t(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w < 0) {
        const int e = errno;
        ::unlink(temp.constData());
        return e;
      }
      done += w;
    }
  }
  if (::fsync(out.fd) != 0 || ::close(out.fd) != 0) {
    out.fd = -1;
    const int e = errno;
    ::unlink(temp.constData());
    return e;
  }
  out.fd = -1;
  if (::rename(temp.constData(), QFile::encodeName(to).constData()) != 0) {
    const int e = errno;
    ::unlink(temp.constData());
    return e;
  }
  return 0;
}

bool sameFile(const QString& a, const QString& b) {
  struct stat sa {}, sb {};
  return ::stat(QFile::encodeName(a).constData(), &sa) == 0 && ::stat(QFile::encodeName(b).constData(), &sb) == 0 &&
         sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}
}  // namespace

void QXSaveToMacOperation::operateOnArchive(QXZipArchive* archive) {
  QvErrorRef error;
  const QString source = archive->filePath();
  if (sameFile(source, newPath_)) {
    error = std::make_shared<QvErrorDescription>(
        kSameFileCode, localizedString("The archive cannot be saved over itself.").toStdString());
  } else if (const int e = copyReplacing(source, newPath_); e != 0) {
    if (e == EACCES || e == EPERM) {
      const QFileInfo target(newPath_);
      const QString text = formatString(localizedString("kSaveFileNoPermissionErrorFormat"),
                                        {target.fileName(), target.absoluteDir().dirName()});
      error = std::make_shared<QvErrorDescription>(kNoPermissionCode, text.toStdString());
    } else {
      error = std::make_shared<QvErrorDescription>(e, std::string(std::strerror(e)));
    }
  }
  setLastError(error);
  setSuccess(!error);
  if (error && displayAlertOnError()) showError(error, archive);
}

void QXSaveToMacOperation::afterOperateOnArchive(QXZipArchive* archive) {
  if (onComplete_ && success()) onComplete_();
  QXZipOperation::afterOperateOnArchive(archive);
}

}  // namespace quova
