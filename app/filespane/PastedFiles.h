// The files on the clipboard: a text/uri-list of local files (what file managers put there), or the
// x-special/gnome-copied-files list ("copy" or "cut", then one URL a line). Text alone holds no files.
#pragma once

#include <QStringList>

class QMimeData;

namespace quova::PastedFiles {

// The local paths the data names, in its order.
QStringList paths(const QMimeData* data);
// The clipboard's.
QStringList clipboardPaths();
bool clipboardHasFiles();

}  // namespace quova::PastedFiles
