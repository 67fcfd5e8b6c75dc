// The clipboard itself is read on the main thread, where it lives; the parse needs only the data.
#include "platform/ClipboardFiles.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

namespace quova::ClipboardFiles {
namespace {

void addLocal(const QList<QUrl>& urls, QStringList& out) {
  for (const QUrl& u : urls)
    if (u.isLocalFile() && !u.toLocalFile().isEmpty()) out << u.toLocalFile();
}

}  // namespace

QStringList paths(const QMimeData* data) {
  QStringList out;
  if (!data) return out;
  if (data->hasFormat("text/uri-list")) addLocal(data->urls(), out);
  if (!out.isEmpty() || !data->hasFormat("x-special/gnome-copied-files")) return out;
  const QList<QByteArray> lines = data->data("x-special/gnome-copied-files").split('\n');
  QList<QUrl> urls;
  // The first line is the operation.
  for (qsizetype i = 1; i < lines.size(); ++i)
    if (const QByteArray line = lines[i].trimmed(); !line.isEmpty()) urls << QUrl::fromEncoded(line);
  addLocal(urls, out);
  return out;
}

QStringList clipboardPaths() {
  if (!qGuiApp) return {};
  return paths(QGuiApplication::clipboard()->mimeData());
}

}  // namespace quova::ClipboardFiles
