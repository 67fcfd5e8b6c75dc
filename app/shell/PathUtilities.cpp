// Component lists come from splitting on "/" with empty parts dropped, so repeated slashes do not matter.
#include "shell/PathUtilities.h"

#include <unistd.h>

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

bool copyItem(const QString& from, const QString& to) {
  const QFileInfo info(from);
  if (info.isSymLink()) {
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
      if (!copyItem(from + "/" + name, to + "/" + name)) return false;
    return true;
  }
  return info.isFile() && QFile::copy(from, to);
}

}  // namespace quova::PathUtilities
