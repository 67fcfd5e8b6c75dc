// Read on the main thread, where the clipboard lives.
#include "filespane/PastedFiles.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

namespace quova::PastedFiles {

// Turns clipboard data into local paths: paths() reads one of two formats, preferring
// text/uri-list, and the other two functions apply it to the clipboard afresh on each call.
QStringList paths(const QMimeData* data) {
  QStringList out;
  if (!data) return out;
  QList<QUrl> urls;
  if (data->hasFormat("text/uri-list")) {
    urls = data->urls();
  } else if (data->hasFormat("x-special/gnome-copied-files")) {
    const QList<QByteArray> lines = data->data("x-special/gnome-copied-files").split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i)
      if (!lines[i].trimmed().isEmpty()) urls << QUrl::fromEncoded(lines[i].trimmed());
  }
  for (const QUrl& u : urls)
    if (u.isLocalFile() && !u.toLocalFile().isEmpty()) out << u.toLocalFile();
  return out;
}

QStringList clipboardPaths() {
  // Without a GUI application there is no clipboard to ask.
  if (!qGuiApp) return {};
  return paths(QGuiApplication::clipboard()->mimeData());
}

bool clipboardHasFiles() { return !clipboardPaths().isEmpty(); }

}  // namespace quova::PastedFiles
