// Walks with lstat, so a link in the extraction is recreated as a link and never followed. The removals
// are TreeRemoval's, which opens each folder without following links and unlinks below it; later ones
// run on its worker, drained when the application object goes and again when the program ends.
#include "core/documents/ExtractionTree.h"

#include "core/documents/TreeRemoval.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

namespace quova::ExtractionTree {

namespace {
// Rebuilds an extracted folder tree at a new place, sharing files through hard links where
// possible and copying their bytes otherwise, and also lists and removes such trees.
// linkTreeWithout starts the recursive mirror with an empty relative path, which grows at each
// level and is what the skip set is matched against. The first failure ends the walk with its
// errno, and whatever was made by then is left for the caller to remove.
int copyFile(const QByteArray& from, const QByteArray& to, mode_t mode) {
  const int in = ::open(from.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (in < 0) return errno;
  const int out = ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode & 0777);
  if (out < 0) {
    // Saved first because close may overwrite errno.
    const int e = errno;
    ::close(in);
    return e;
  }
  char buf[1 << 16];
  int error = 0;
  for (;;) {
    const ssize_t n = ::read(in, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n < 0) error = errno;
      break;
    }
    // A write may take fewer bytes than asked: if 40000 of 65536 go out, the next turn writes the
    // remaining 25536 from that offset.
    for (ssize_t done = 0; done < n && !error;) {
      const ssize_t w = ::write(out, buf + done, size_t(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w < 0) error = errno;
      else done += w;
    }
    if (error) break;
  }
  ::close(in);
  // Some file systems report a failed write only at close, so its result counts unless an earlier
  // error is already held.
  if (::close(out) != 0 && !error) error = errno;
  return error;
}

int mirror(const QString& from, const QString& to, const QString& relative, const QSet<QString>& skip) {
  const QByteArray f = QFile::encodeName(from), t = QFile::encodeName(to);
  struct stat st {};
  if (::lstat(f.constData(), &st) != 0) return errno;
  if (S_ISDIR(st.st_mode)) {
    // The folder starts with owner-only access so that children can be created even when the
    // source is read-only; the real mode is set after them. An existing target fails here.
    if (::mkdir(t.constData(), 0700) != 0) return errno;
    const QStringList names =
        QDir(from).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& name : names) {
      const QString rel = relative.isEmpty() ? name : relative + '/' + name;
      // Skipping a folder leaves out everything below it, as the walk never enters it.
      if (skip.contains(rel)) continue;
      if (const int e = mirror(from + '/' + name, to + '/' + name, rel, skip)) return e;
    }
    ::chmod(t.constData(), st.st_mode & 0777);
    return 0;
  }
  if (S_ISLNK(st.st_mode)) {
    QByteArray target(4096, '\0');
    const ssize_t n = ::readlink(f.constData(), target.data(), size_t(target.size()));
    if (n < 0) return errno;
    // readlink adds no terminating zero, so the buffer is cut to the length it returned.
    target.truncate(n);
    return ::symlink(target.constData(), t.constData()) == 0 ? 0 : errno;
  }
  // Sockets, pipes and devices are left out without an error.
  if (!S_ISREG(st.st_mode)) return 0;
  // Both names now share one file, so writing to it in place through either changes both.
  if (::link(f.constData(), t.constData()) == 0) return 0;
  // These errors mean another file system, links not permitted, or too many links, where a copy
  // can still succeed. Others, such as an existing target, are returned.
  if (errno != EXDEV && errno != EPERM && errno != EMLINK) return errno;
  return copyFile(f, t, st.st_mode);
}
}  // namespace

int linkTreeWithout(const QString& from, const QString& to, const QSet<QString>& skip) {
  return mirror(from, to, QString(), skip);
}

QStringList relativeFiles(const QString& folder) {
  QStringList out;
  QDirIterator it(folder, QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) out << QDir(folder).relativeFilePath(it.next());
  // Directory order is arbitrary; sorting makes the result repeatable.
  std::sort(out.begin(), out.end());
  return out;
}

// A tree of nothing but folders counts as holding none.
bool holdsFiles(const QString& folder) { return !relativeFiles(folder).isEmpty(); }

void remove(const QString& path) {
  // QDir takes an empty path as the current directory, which the recursive removal below would
  // then empty.
  if (path.isEmpty()) return;
  TreeRemoval::remove({path});
  // Whatever that left (below a folder its owner cannot open) is tried again as before.
  if (QFileInfo::exists(path) && !QFileInfo(path).isSymLink()) QDir(path).removeRecursively();
}

void removeLater(const QString& path) {
  if (!path.isEmpty()) TreeRemoval::removeLater({path});
}

void waitForLaterRemovals() { TreeRemoval::waitForPending(); }

}  // namespace quova::ExtractionTree
