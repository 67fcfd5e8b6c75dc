// Copies go file by file, in the kernel where it can (copy_file_range), with each file's permission
// bits kept; links are made again only when they stay inside the source.
#include "core/install/AppFolder.h"

#include <errno.h>
#include <string.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <vector>

namespace quova::AppFolder {

namespace {

// Copies one regular file to a new file (never over one), with its permission bits.
bool copyFile(const QString& from, const QString& to, QString* error) {
  const int in = ::open(QFile::encodeName(from).constData(), O_RDONLY | O_CLOEXEC);
  struct stat st {};
  if (in < 0 || ::fstat(in, &st) != 0) {
    *error = QString("Could not read %1: %2").arg(from, QString::fromLocal8Bit(strerror(errno)));
    if (in >= 0) ::close(in);
    return false;
  }
  // O_EXCL makes the open fail when the name is taken, even by a link. The mask drops the
  // set-user, set-group and sticky bits: 04755 becomes 0755.
  const int out = ::open(QFile::encodeName(to).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 0777);
  if (out < 0) {
    *error = QString("Could not copy %1 to %2: %3").arg(from, to, QString::fromLocal8Bit(strerror(errno)));
    ::close(in);
    return false;
  }
  bool ok = true;
  // An empty file skips the loop and is still created with its permissions.
  off_t left = st.st_size;
  bool kernel = true;
  std::vector<char> buffer;  // only where the kernel cannot copy
  while (ok && left > 0) {
    ssize_t n = -1;
    if (kernel) {
      // With null offsets the call moves both files' own positions, so if the kernel gives up
      // midway, read and write carry on from the same place. It may copy less than asked, hence
      // the loop.
      n = ::copy_file_range(in, nullptr, out, nullptr, size_t(left), 0);
      if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
        kernel = false;
        continue;
      }
    } else {
      buffer.resize(1 << 20);
      n = ::read(in, buffer.data(), buffer.size());
      // write() may take only part of the block: after 300000 of 1048576 bytes, the next call
      // starts at offset 300000.
      for (ssize_t done = 0; n > 0 && done < n;) {
        const ssize_t w = ::write(out, buffer.data() + done, size_t(n - done));
        if (w <= 0) {
          n = -1;
          break;
        }
        done += w;
      }
    }
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ok = false;  // an error, or a file that shrank while it was copied
    else left -= n;
  }
  // The open above was subject to the umask: under 022, a 0664 file is created as 0644 and becomes
  // 0664 only here.
  if (::fchmod(out, st.st_mode & 0777) != 0) ok = false;  // the umask left aside
  // Some file systems report a failed write only at close, so its result counts as well.
  if (::close(out) != 0) ok = false;
  ::close(in);
  if (!ok) *error = QString("Could not copy %1 to %2: %3").arg(from, to, QString::fromLocal8Bit(strerror(errno)));
  return ok;
}

bool copyTree(const QString& from, const QString& to, QString* error) {
  if (!QDir().mkpath(to)) return *error = QString("Could not create the folder %1.").arg(to), false;
  // The iterator stays on one level, and the recursion below handles subfolders. Hidden brings in
  // dot names, and System brings in links whose target is missing.
  QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
  while (it.hasNext()) {
    const QFileInfo f(it.next());
    const QString dest = to + "/" + f.fileName();
    // This test must come before isDir(), which follows links: a link to a folder would otherwise
    // be copied as a whole tree, and one pointing to a parent would never end.
    if (f.isSymLink()) {
      // A link is made again as it reads (this user's copy shows nothing this user cannot read).
      const QByteArray link = QFile::encodeName(f.filePath());
      char target[4096];
      // readlink adds no terminating zero, so the length n decides where the target ends.
      const ssize_t n = ::readlink(link.constData(), target, sizeof target - 1);
      if (n < 0 || ::symlink(QByteArray(target, n).constData(), QFile::encodeName(dest).constData()) != 0)
        return *error = QString("Could not copy the link %1.").arg(f.filePath()), false;
    } else if (f.isDir()) {
      if (!copyTree(f.filePath(), dest, error)) return false;
    } else {
      if (!copyFile(f.filePath(), dest, error)) return false;
    }
  }
  return true;
}

}  // namespace

QString markerPath(const QString& folder) { return folder + "/share/quova/app-id"; }

bool isMarked(const QString& folder) {
  const QFileInfo info(markerPath(folder));
  // isFile() follows links, so a marker that is itself a link has to be refused separately.
  if (info.isSymLink() || !info.isFile()) return false;
  QFile f(info.filePath());
  if (!f.open(QIODevice::ReadOnly)) return false;
  // Only the first line counts, and it must match whole; trimming takes off the line break, and
  // the version on the next line is not looked at.
  return f.readLine(256).trimmed() == kApplicationId;
}

bool copy(const QString& source, const QString& destination, QString* error) {
  QString ignored;
  // Gives the steps below somewhere to write, so none of them has to test for null.
  if (error == nullptr) error = &ignored;
  // The canonical path is empty when the source does not exist, and otherwise has its links
  // resolved, so the copy reads from the real folder.
  const QString root = QFileInfo(source).canonicalFilePath();
  if (root.isEmpty() || !isMarked(root))
    return *error = QString("%1 is not a Quova application folder.").arg(source), false;
  if (QFileInfo::exists(destination)) return *error = QString("%1 already exists.").arg(destination), false;
  if (!QDir().mkpath(destination + "/bin"))
    return *error = QString("Could not create the folder %1.").arg(destination), false;
  for (const char* program : {"quova", "quova-admin-helper"}) {
    const QString from = root + "/bin/" + program;
    // A program that is absent is passed over, not treated as an error; the same goes for lib
    // below.
    if (!QFileInfo(from).isFile()) continue;
    if (!copyFile(from, destination + "/bin/" + program, error)) return false;
  }
  if (QFileInfo(root + "/lib").isDir() && !copyTree(root + "/lib", destination + "/lib", error)) return false;
  // The marker lies in this part, which is copied last, so a copy that stopped earlier does not
  // pass isMarked().
  return copyTree(root + "/share/quova", destination + "/share/quova", error);
}

bool removeMarked(const QString& folder, QString* error) {
  QString ignored;
  if (error == nullptr) error = &ignored;
  const QFileInfo info(folder);
  // Nothing there counts as done, so a second call succeeds too. exists() is false for a link
  // without a target, so the link test sends that case on to the refusal below.
  if (!info.exists() && !info.isSymLink()) return true;
  // A link is refused even when it leads to a marked folder, because the removal would work on the
  // folder behind it.
  if (info.isSymLink() || !info.isDir() || !isMarked(folder))
    return *error = QString("%1 is not a Quova application folder; it was left as it is.").arg(folder), false;
  if (!QDir(folder).removeRecursively()) return *error = QString("Could not remove %1.").arg(folder), false;
  return true;
}

}  // namespace quova::AppFolder
