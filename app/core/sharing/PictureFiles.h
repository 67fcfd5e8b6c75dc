// The file helpers the picture tools share: which paths are pictures (by extension alone) or PDF
// files, the expansion of folders into their files, the re-rooting of a path from one folder into
// another, and the text of a failed write. The writes themselves go through WorkFolder.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "platform/ImageCodec.h"

namespace quova::pictures {

inline ImageCodec::Type imageFileTypeForExtension(const QString& extension) {
  return ImageCodec::typeForExtension(extension);
}
bool isImagePath(const QString& path);
bool isPdfPath(const QString& path);
bool isPictureOrPdfPath(const QString& path);
// The pictures among the paths, folders expanded (a ".app" folder counts as one file).
QStringList imageFilesInFiles(const QStringList& paths);
// The pictures and PDF files among the paths, the same way.
QStringList imageAndPdfFilesInFiles(const QStringList& paths);
// An existing folder: every file below it (hidden ones too, folders not listed, any depth); anything
// else: the path itself.
QStringList preprocessPath(const QString& path);
QStringList preprocessPaths(const QStringList& paths);
// `path` with its leading `from` (the first from.size() characters) replaced by `to`.
QString reroot(const QString& path, const QString& from, const QString& to);

// A picture file larger than this is not read.
constexpr qint64 kLargestPicture = qint64(1) << 30;
// The file's bytes (empty when it cannot be read, or is no regular file of at most kLargestPicture).
QByteArray readFile(const QString& path);
// Whether the path itself is a link (not followed).
bool isLink(const QString& path);
// "“name” could not be written: reason".
QString writeFailure(const QString& path, const QString& reason);

}  // namespace quova::pictures
