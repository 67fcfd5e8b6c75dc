// Picture and PDF paths by extension, folder expansion and checked atomic saves.
#include "sharing/PictureFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <cstring>

#include "shell/PathUtilities.h"

namespace quova::pictures {

// Picks picture and PDF paths by suffix, expands folders and writes files. There are two
// expansions: the imageFiles functions filter what PathUtilities lists, while the preprocess
// functions walk folders themselves and keep files of every type.
bool isImagePath(const QString& path) { return imageFileTypeForExtension(QFileInfo(path).suffix()) != ImageCodec::None; }
bool isPdfPath(const QString& path) { return QFileInfo(path).suffix().compare("pdf", Qt::CaseInsensitive) == 0; }

QStringList imageFilesInFiles(const QStringList& paths) {
  return PathUtilities::pathsInFiles(PathUtilities::pathsRecurseList(paths), isImagePath);
}

QStringList imageAndPdfFilesInFiles(const QStringList& paths) {
  return PathUtilities::pathsInFiles(PathUtilities::pathsRecurseList(paths),
                                     [](const QString& p) { return isImagePath(p) || isPdfPath(p); });
}

QStringList preprocessPath(const QString& path) {
  const QFileInfo info(path);
  // A link to a folder is returned as a plain path, not entered. The iterator below does not
  // follow links to folders either.
  if (!info.isDir() || info.isSymLink()) return {path};
  QStringList out;
  QDirIterator it(path, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) out << it.next();
  return out;
}

QStringList preprocessPaths(const QStringList& paths) {
  QStringList out;
  // Nothing is merged: a file named both directly and through its folder appears twice.
  for (const QString& p : paths) out << preprocessPath(p);
  return out;
}

QString reroot(const QString& path, const QString& from, const QString& to) {
  if (!path.startsWith(from)) return path;
  // From "/in" to "/out", "/in/a/b.png" becomes "/out/a/b.png". Both folders must agree on whether
  // they end in a slash.
  return to + path.mid(from.size());
}

bool saveAtomically(const QString& path, const QByteArray& data, QString* error) {
  // The system's reason where Qt's own text names none (a full disk is found only when the data is
  // flushed).
  auto reason = [](const QFileDevice& file, int code) {
    const QString text = file.errorString();
    return (text.isEmpty() || text == "Unknown error") && code != 0 ? QString::fromLocal8Bit(strerror(code)) : text;
  };
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) {
    if (error) *error = reason(file, errno);
    return false;
  }
  // Cleared so that an older error code is not reported as the reason for this write.
  errno = 0;
  if (file.write(data) != data.size()) {
    if (error) *error = reason(file, errno);
    // Drops the temporary file, so the target keeps its old content.
    file.cancelWriting();
    return false;
  }
  errno = 0;
  if (!file.commit()) {
    if (error) *error = reason(file, errno);
    return false;
  }
  return true;
}

QString writeFailure(const QString& path, const QString& reason) {
  // Both texts go in together, so a "%2" in the file name is not replaced by the reason.
  return QString::fromUtf8("\u201c%1\u201d could not be written: %2").arg(QFileInfo(path).fileName(), reason);
}

}  // namespace quova::pictures
