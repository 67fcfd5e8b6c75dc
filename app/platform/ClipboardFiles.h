// The local files a clipboard names: the file: URLs of its text/uri-list (what file managers and most
// programs put there), else the x-special/gnome-copied-files list ("copy" or "cut", then one URL a
// line). Other URLs and text alone name no file. The paste commands and their menu titles read it.
#pragma once

#include <QStringList>

class QMimeData;

namespace quova::ClipboardFiles {

// The local paths the data names, in its order.
QStringList paths(const QMimeData* data);
// The application clipboard's (none without a GUI application). Main thread only.
QStringList clipboardPaths();
// The same as the file system's bytes, every byte of a name kept (LocalFileUrl).
QList<QByteArray> localPaths(const QMimeData* data);
QList<QByteArray> clipboardLocalPaths();

}  // namespace quova::ClipboardFiles
