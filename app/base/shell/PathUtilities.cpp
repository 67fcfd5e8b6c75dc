// Component lists come from splitting on "/" with empty parts dropped, so repeated slashes do not matter.
// A file is copied in the kernel (copy_file_range, else read and write) into a target made with
// O_EXCL and the source's mode, and removed again when the copy fails; nothing is synced, as cp does.
#include "base/shell/PathUtilities.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include "platform/MimeRegistry.h"

namespace quova::PathUtilities {
namespace {

QStringList components(const QString& path) { return path.split('/', Qt::SkipEmptyParts); }

QString fromComponents(const QStringList& parts) { return "/" + parts.join('/'); }

QString withoutTrailingSlashes(QString p) {
  while (p.size() > 1 && p.endsWith('/')) p.chop(1);
  return p;
}

bool copyBytes(int in, int out) {
  bool kernel = true;
  std::vector<char> buffer;
  for (;;) {
    if (kernel) {
      const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, size_t(1) << 30, 0);
      if (n > 0) continue;
      if (n == 0) return true;
      if (errno == EINTR) continue;
      if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP && errno != EPERM) return false;
      kernel = false;  // nothing was copied yet by this call: go on by hand from the current offsets
      buffer.resize(size_t(1) << 20);
    }
    const ssize_t n = ::read(in, buffer.data(), buffer.size());
    if (n == 0) return true;
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = ::write(out, buffer.data() + done, size_t(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) return false;
      done += w;
    }
  }
}

bool copyFile(const QString& from, const QString& to) {
  const QByteArray source = QFile::encodeName(from), target = QFile::encodeName(to);
  const int in = ::open(source.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (in < 0) return false;
  struct stat st{};
  if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(in);
    return false;
  }
  const int out = ::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 07777);
  if (out < 0) {
    ::close(in);
    return false;
  }
  const struct timespec times[2] = {st.st_atim, st.st_mtim};
  bool ok = copyBytes(in, out) && ::fchmod(out, st.st_mode & 07777) == 0 && ::futimens(out, times) == 0;
  ok = ::close(out) == 0 && ok;
  ::close(in);
  if (!ok) ::unlink(target.constData());
  return ok;
}

QString extensionOf(const QString& path) {
  const QString name = withoutTrailingSlashes(path).section('/', -1);
  const qsizetype dot = name.lastIndexOf('.');
  return dot <= 0 ? QString() : name.mid(dot + 1);
}

}  // namespace

QString commonPathForFilenames(const QStringList& paths) {
  if (paths.isEmpty()) return {};
  QStringList common = components(paths.first());
  if (!common.isEmpty()) common.removeLast();  // the first file's folder
  for (const QString& p : paths) {
    const QStringList parts = components(p);
    qsizetype n = 0;
    while (n < common.size() && n < parts.size() && common[n] == parts[n]) ++n;
    common = common.mid(0, n);
  }
  for (;;) {
    const QString candidate = fromComponents(common);
    const QFileInfo info(candidate);
    if (common.isEmpty() || (info.exists() && info.isDir())) return candidate;
    common.removeLast();
  }
}

QString standardArchiveExtensionForFilePath(const QString& path) {
  const QString ext = extensionOf(path).toLower();
  if (!QFileInfo::exists(path)) return ext;
  const QString type = MimeRegistry::typeForFile(path);
  if (MimeRegistry::conformsTo(type, "public.archive.lha")) return "lha";
  if (MimeRegistry::conformsTo(type, "com.pkware.zip-archive")) return "zip";
  return ext;
}

QStringList pathsFromFolder(const QString& folder) {
  QStringList out;
  const QStringList names =
      QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
  for (const QString& n : names) out << folder + "/" + n;
  return out;
}

QStringList pathsRecurseList(const QStringList& paths) {
  QStringList out;
  for (const QString& p : paths) {
    const QFileInfo info(p);
    if (!info.exists() && !info.isSymLink()) continue;
    if (info.isDir() && !info.isSymLink() && info.suffix().toLower() != "app") {
      out += pathsRecurseList(pathsFromFolder(p));
    } else {
      out << p;
    }
  }
  return out;
}

QStringList pathsInFiles(const QStringList& paths, const std::function<bool(const QString&)>& condition) {
  QStringList out;
  for (const QString& p : paths)
    if (condition(p)) out << p;
  return out;
}

bool pathIsBundle(const QString& path) {
  const QString ext = extensionOf(path);
  return ext == "pages" || ext == "numbers" || ext == "key" || ext == "app";
}

QStringList pathAncestors(const QString& path) {
  QString rest = path;
  while (rest.startsWith('/')) rest.remove(0, 1);
  rest = withoutTrailingSlashes(rest);
  QStringList out;
  do {
    const qsizetype slash = rest.lastIndexOf('/');
    rest = slash < 0 ? QString() : rest.left(slash);
    out << (rest.isEmpty() ? QStringLiteral("/") : rest + "/");
  } while (!rest.isEmpty());
  return out;
}

bool pathIsInBundle(const QString& path) {
  for (const QString& a : pathAncestors(path))
    if (pathIsBundle(a)) return true;
  return false;
}

QString pathBundleRoot(const QString& path) {
  QString root;
  for (const QString& a : pathAncestors(path))
    if (pathIsBundle(a)) root = a;  // nearest first: the last match is the outermost
  return root;
}

bool copyItem(const QString& from, const QString& to, const std::function<bool(const QString& link)>& followLink,
              QStringList* skipped) {
  const QFileInfo info(from);
  if (info.isSymLink()) {
    if (followLink && followLink(from)) {
      // The file it leads to, opened by its resolved path (no link left on the way).
      const QString resolved = info.canonicalFilePath();
      struct stat st{};
      if (!resolved.isEmpty() && ::stat(QFile::encodeName(resolved).constData(), &st) == 0 && !S_ISDIR(st.st_mode))
        return S_ISREG(st.st_mode) && copyFile(resolved, to);
    }
    // The link's own text: symLinkTarget() would make a relative link an absolute one to the original.
    QByteArray target(4096, '\0');
    const ssize_t n = ::readlink(QFile::encodeName(from).constData(), target.data(), target.size());
    if (n <= 0 || n >= target.size()) return false;
    target.truncate(n);
    return ::symlink(target.constData(), QFile::encodeName(to).constData()) == 0;
  }
  if (info.isDir()) {
    if (!QDir().mkdir(to)) return false;
    const QDir dir(from);
    for (const QString& name : dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
      if (!copyItem(from + "/" + name, to + "/" + name, followLink, skipped)) return false;
    // The folder's date as well, once its children are in (they change it).
    struct stat st{};
    if (::stat(QFile::encodeName(from).constData(), &st) == 0) {
      const struct timespec times[2] = {st.st_atim, st.st_mtim};
      ::utimensat(AT_FDCWD, QFile::encodeName(to).constData(), times, AT_SYMLINK_NOFOLLOW);
    }
    return true;
  }
  if (!info.isFile()) {
    // Neither file, folder nor link: a pipe, a socket or a device (or gone meanwhile).
    struct stat st{};
    if (!skipped || ::lstat(QFile::encodeName(from).constData(), &st) != 0 || S_ISREG(st.st_mode) || S_ISDIR(st.st_mode))
      return false;
    skipped->push_back(from);
    return true;
  }
  return copyFile(from, to);
}

}  // namespace quova::PathUtilities
