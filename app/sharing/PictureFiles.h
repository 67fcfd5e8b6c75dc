// The file helpers the picture tools share: which paths are pictures (by extension alone) or PDF
// files, the expansion of folders into their files, the re-rooting of a path from one folder into
// another, the checked atomic save of a new file's bytes, and the text of a failed write.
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

// Writes the bytes to a new file beside the target and renames it over the target once they are all on
// disk. False, with the reason in `error`, when anything failed; the target is then as it was.
bool saveAtomically(const QString& path, const QByteArray& data, QString* error);
// "“name” could not be written: reason".
QString writeFailure(const QString& path, const QString& reason);

}  // namespace quova::pictures
