// Picture and PDF paths by extension and folder expansion.
#include "core/sharing/PictureFiles.h"

#include <sys/stat.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include "base/shell/PathUtilities.h"
#include "platform/RegularFileReader.h"

namespace quova::pictures {

// Judged by the text after the last dot alone: "a.tar.PNG" is looked up as "PNG", and the file is
// never opened.
bool isImagePath(const QString& path) { return imageFileTypeForExtension(QFileInfo(path).suffix()) != ImageCodec::None; }
bool isPdfPath(const QString& path) { return QFileInfo(path).suffix().compare("pdf", Qt::CaseInsensitive) == 0; }

bool isPictureOrPdfPath(const QString& path) { return isImagePath(path) || isPdfPath(path); }

QStringList imageFilesInFiles(const QStringList& paths) {
  return PathUtilities::pathsInFiles(PathUtilities::pathsRecurseList(paths), isImagePath);
}

QStringList imageAndPdfFilesInFiles(const QStringList& paths) {
  return PathUtilities::pathsInFiles(PathUtilities::pathsRecurseList(paths),
                                     isPictureOrPdfPath);
}

QStringList preprocessPath(const QString& path) {
  const QFileInfo info(path);
  // isDir() follows links, so a link to a folder needs the second test to stay one path instead of
  // being expanded. A missing path also comes back as it is.
  if (!info.isDir() || info.isSymLink()) return {path};
  QStringList out;
  // System adds broken links and special files such as pipes to the list. Without FollowSymlinks
  // the walk doesn't enter linked folders, so a link cycle can't trap it. The order is unsorted.
  QDirIterator it(path, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) out << it.next();
  return out;
}

QStringList preprocessPaths(const QStringList& paths) {
  QStringList out;
  for (const QString& p : paths) out << preprocessPath(p);
  return out;
}

// The prefix is compared by characters, so `from` and `to` must agree on a trailing slash:
// "/in/a.png" from "/in" to "/out" gives "/out/a.png".
QString reroot(const QString& path, const QString& from, const QString& to) {
  if (!path.startsWith(from)) return path;
  return to + path.mid(from.size());
}

QByteArray readFile(const QString& path) {
  // A named pipe or a device among the pictures is no picture, and never holds the step up.
  return readRegularFile(path, kLargestPicture).bytes;
}

bool isLink(const QString& path) {
  struct stat st{};
  // A path that lstat can't examine, such as a missing one, counts as no link.
  return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

QString writeFailure(const QString& path, const QString& reason) {
  // Both values go in through one arg() call, so a "%2" inside the file name stays literal.
  return QString::fromUtf8("\u201c%1\u201d could not be written: %2").arg(QFileInfo(path).fileName(), reason);
}

}  // namespace quova::pictures
