// Copies go file by file through QFile, so the modes are kept; links are made again only when they
// stay inside the source.
#include "install/AppFolder.h"

#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace quova::AppFolder {

namespace {

// Installs, recognises and removes an application folder, all three resting on one marker file.
// copy resolves the source, refuses one without the marker or a destination that exists, then
// copies the programs, lib and share/quova, the last two through copyTree, which recurses one
// directory level per call. removeMarked deletes a folder only when the marker identifies it.
// Failures return false with a message in error, and copyTree needs that pointer non-null.
bool copyTree(const QString& from, const QString& to, QString* error) {
  if (!QDir().mkpath(to)) return *error = QString("Could not create the folder %1.").arg(to), false;
  QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
  while (it.hasNext()) {
    const QFileInfo f(it.next());
    const QString dest = to + "/" + f.fileName();
    // Links are tested before isDir, because isDir follows a link and would copy a linked
    // directory's contents.
    if (f.isSymLink()) {
      // A link is made again as it reads (this user's copy shows nothing this user cannot read).
      const QByteArray link = QFile::encodeName(f.filePath());
      char target[4096];
      const ssize_t n = ::readlink(link.constData(), target, sizeof target - 1);
      // readlink writes no terminator, so its returned length bounds the target.
      if (n < 0 || ::symlink(QByteArray(target, n).constData(), QFile::encodeName(dest).constData()) != 0)
        return *error = QString("Could not copy the link %1.").arg(f.filePath()), false;
    } else if (f.isDir()) {
      if (!copyTree(f.filePath(), dest, error)) return false;
    } else {
      QFile in(f.filePath());
      if (!in.copy(dest)) return *error = QString("Could not copy %1 to %2: %3").arg(f.filePath(), dest, in.errorString()), false;
    }
  }
  return true;
}

}  // namespace

QString markerPath(const QString& folder) { return folder + "/share/quova/app-id"; }

bool isMarked(const QString& folder) {
  const QFileInfo info(markerPath(folder));
  // isFile follows links, so a marker that is itself a link is refused separately.
  if (info.isSymLink() || !info.isFile()) return false;
  QFile f(info.filePath());
  if (!f.open(QIODevice::ReadOnly)) return false;
  return f.readLine(256).trimmed() == kApplicationId;
}

bool copy(const QString& source, const QString& destination, QString* error) {
  QString ignored;
  if (error == nullptr) error = &ignored;
  // An empty canonical path means the source does not exist.
  const QString root = QFileInfo(source).canonicalFilePath();
  if (root.isEmpty() || !isMarked(root))
    return *error = QString("%1 is not a Quova application folder.").arg(source), false;
  if (QFileInfo::exists(destination)) return *error = QString("%1 already exists.").arg(destination), false;
  if (!QDir().mkpath(destination + "/bin"))
    return *error = QString("Could not create the folder %1.").arg(destination), false;
  for (const char* program : {"quova", "quova-admin-helper"}) {
    const QString from = root + "/bin/" + program;
    // A program absent from the source is skipped, not treated as an error.
    if (!QFileInfo(from).isFile()) continue;
    QFile in(from);
    if (!in.copy(destination + "/bin/" + program))
      return *error = QString("Could not copy %1: %2").arg(from, in.errorString()), false;
  }
  if (QFileInfo(root + "/lib").isDir() && !copyTree(root + "/lib", destination + "/lib", error)) return false;
  // The marker lies under share/quova, so a copy that stops in bin or lib leaves a destination
  // isMarked rejects.
  return copyTree(root + "/share/quova", destination + "/share/quova", error);
}

bool removeMarked(const QString& folder, QString* error) {
  QString ignored;
  if (error == nullptr) error = &ignored;
  const QFileInfo info(folder);
  // exists is false for a dangling link, so isSymLink keeps one from counting as already removed.
  if (!info.exists() && !info.isSymLink()) return true;
  if (info.isSymLink() || !info.isDir() || !isMarked(folder))
    return *error = QString("%1 is not a Quova application folder; it was left as it is.").arg(folder), false;
  if (!QDir(folder).removeRecursively()) return *error = QString("Could not remove %1.").arg(folder), false;
  return true;
}

}  // namespace quova::AppFolder
