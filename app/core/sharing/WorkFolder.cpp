// The folder is checked by its resolved path, then opened with O_NOFOLLOW and every later call is made
// relative to that descriptor, so the name written is the one checked.
#include "core/sharing/WorkFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstring>

#include "base/shell/PathUtilities.h"
#include "platform/DescriptorWrite.h"

namespace quova {

namespace {

// Confines writing, copying and removing to one root folder. place() is the shared gate: it splits
// a path into its resolved parent and last name and compares the parent with the root. mayWrite()
// adds a look at what already has that name, save() writes a temporary file and renames it over
// the target, and copyIn() takes new names only. Failures return false, with the reason in the
// optional text.
QString systemReason(int code) { return QString::fromLocal8Bit(std::strerror(code)); }

void setText(QString* out, const QString& text) {
  if (out) *out = text;
}

// A descriptor closed when it goes.
struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

WorkFolder::WorkFolder(const QString& root) {
  const QFileInfo info(root);
  // Stored resolved because place() compares it with resolved parents; a link left in the root
  // would make them differ.
  if (!root.isEmpty() && info.isDir()) root_ = info.canonicalFilePath();
}

bool WorkFolder::place(const QString& path, QString* folder, QString* name, QString* why) const {
  if (!isValid()) {
    setText(why, QStringLiteral("there is no work folder to write in"));
    return false;
  }
  QString p = path;
  while (p.size() > 1 && p.endsWith('/')) p.chop(1);
  const qsizetype slash = p.lastIndexOf('/');
  const QString last = slash < 0 ? p : p.mid(slash + 1);
  if (last.isEmpty() || last == "." || last == "..") {
    setText(why, QStringLiteral("it is no file name"));
    return false;
  }
  // The parent is resolved, not the whole path, since the file itself may not exist yet. "/a" has
  // the parent "/", and a bare "a" the current folder.
  const QString parent = QFileInfo(slash <= 0 ? (slash == 0 ? QStringLiteral("/") : QStringLiteral(".")) : p.left(slash))
                             .canonicalFilePath();
  if (parent.isEmpty()) {
    setText(why, QStringLiteral("its folder is missing"));
    return false;
  }
  // The added slash keeps out neighbours with the same beginning: for the root "/tmp/w",
  // "/tmp/w/a" passes and "/tmp/work" does not.
  if (parent != root_ && !parent.startsWith(root_ + "/")) {
    setText(why, QStringLiteral("it lies outside the work folder"));
    return false;
  }
  if (folder) *folder = parent;
  if (name) *name = last;
  return true;
}

bool WorkFolder::holds(const QString& path, QString* why) const { return place(path, nullptr, nullptr, why); }

bool WorkFolder::mayWrite(const QString& path, QString* why) const {
  if (!place(path, nullptr, nullptr, why)) return false;
  struct stat st{};
  // lstat looks at a link itself instead of its target. A missing file is fine, as it will be
  // created.
  if (::lstat(QFile::encodeName(path).constData(), &st) != 0) {
    if (errno == ENOENT) return true;
    setText(why, systemReason(errno));
    return false;
  }
  if (S_ISLNK(st.st_mode)) {
    setText(why, QStringLiteral("it is a link"));
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    setText(why, QStringLiteral("it is not a plain file"));
    return false;
  }
  return true;
}

bool WorkFolder::save(const QString& path, const QByteArray& data, QString* error) const {
  QString folder, name;
  if (!mayWrite(path, error) || !place(path, &folder, &name, error)) return false;
  Fd dir;
  dir.fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dir.fd < 0) {
    setText(error, systemReason(errno));
    return false;
  }
  const QByteArray target = QFile::encodeName(name);
  struct stat old{};
  // Looked up again through the open folder, as the entry may have changed since mayWrite() went
  // by path.
  const bool replacing = ::fstatat(dir.fd, target.constData(), &old, AT_SYMLINK_NOFOLLOW) == 0;
  if (replacing && !S_ISREG(old.st_mode)) {
    setText(error, S_ISLNK(old.st_mode) ? QStringLiteral("it is a link") : QStringLiteral("it is not a plain file"));
    return false;
  }
  QByteArray temp;
  Fd out;
  // The temporary file is made in the target's folder, so the rename stays on one file system.
  // O_EXCL refuses a name in use, and only that failure leads to another random name; any other
  // ends the loop with its errno.
  for (int attempt = 0; attempt < 100 && out.fd < 0; ++attempt) {
    temp = QFile::encodeName(QString(".%1.%2.%3.part").arg(name).arg(::getpid()).arg(QRandomGenerator::global()->generate()));
    out.fd = ::openat(dir.fd, temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (out.fd < 0 && errno != EEXIST) break;
  }
  if (out.fd < 0) {
    setText(error, systemReason(errno));
    return false;
  }
  // The renamed file would otherwise have the permissions of a new one, so those of the file it
  // replaces are copied first.
  bool ok = writeAllToDescriptor(out.fd, data) && (!replacing || ::fchmod(out.fd, old.st_mode & 07777) == 0);
  int code = ok ? 0 : errno;
  // A full disk may show only when the file is closed.
  const int closed = ::close(out.fd);
  // Keeps the destructor from closing the number again, which may belong to another file by then.
  out.fd = -1;
  if (ok && closed != 0) {
    ok = false;
    code = errno;
  }
  // Until this step the old file is untouched, so a failed write leaves it whole; the rename
  // replaces it in one step.
  if (ok && ::renameat(dir.fd, temp.constData(), dir.fd, target.constData()) != 0) {
    ok = false;
    code = errno;
  }
  if (!ok) {
    ::unlinkat(dir.fd, temp.constData(), 0);
    setText(error, systemReason(code ? code : EIO));
  }
  return ok;
}

bool WorkFolder::copyIn(const QString& from, const QString& to, QString* error) const {
  if (!mayWrite(to, error)) return false;
  // Unlike save(), a copy does not replace an existing file.
  if (QFileInfo(to).exists() || QFileInfo(to).isSymLink()) {
    setText(error, QStringLiteral("a file of that name is there already"));
    return false;
  }
  if (!PathUtilities::copyItem(from, to)) {
    setText(error, QStringLiteral("the copy failed"));
    return false;
  }
  return true;
}

bool WorkFolder::remove(const QString& path, QString* error) const {
  QString folder, name;
  if (!place(path, &folder, &name, error)) return false;
  Fd dir;
  dir.fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  // place() does not examine the last name, so a link can be removed here; unlinkat takes away the
  // link, not its target. Without the directory flag it refuses folders.
  if (dir.fd < 0 || ::unlinkat(dir.fd, QFile::encodeName(name).constData(), 0) != 0) {
    setText(error, systemReason(errno));
    return false;
  }
  return true;
}

}  // namespace quova
