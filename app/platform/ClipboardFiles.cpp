// The clipboard itself is read on the main thread, where it lives; the parse needs only the data.
#include "platform/ClipboardFiles.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

#include "platform/LocalFileUrl.h"

namespace quova::ClipboardFiles {
namespace {

// The file URLs of the data, in its order.
QList<QUrl> fileUrls(const QMimeData* data) {
  QList<QUrl> out;
  if (!data) return out;
  const auto addLocal = [&out](const QList<QUrl>& urls) {
    for (const QUrl& u : urls)
      if (u.isLocalFile() && !u.toLocalFile().isEmpty()) out << u;
  };
  if (data->hasFormat("text/uri-list")) addLocal(data->urls());
  if (!out.isEmpty() || !data->hasFormat("x-special/gnome-copied-files")) return out;
  const QList<QByteArray> lines = data->data("x-special/gnome-copied-files").split('\n');
  QList<QUrl> urls;
  // The first line is the operation.
  for (qsizetype i = 1; i < lines.size(); ++i)
    if (const QByteArray line = lines[i].trimmed(); !line.isEmpty()) urls << QUrl::fromEncoded(line);
  addLocal(urls);
  return out;
}

}  // namespace

QStringList paths(const QMimeData* data) {
  QStringList out;
  for (const QUrl& u : fileUrls(data)) out << u.toLocalFile();
  return out;
}

QList<QByteArray> localPaths(const QMimeData* data) {
  QList<QByteArray> out;
  for (const QUrl& u : fileUrls(data)) out << LocalFileUrl::toLocalPath(u);
  return out;
}

QList<QByteArray> clipboardLocalPaths() {
  if (!qGuiApp) return {};
  return localPaths(QGuiApplication::clipboard()->mimeData());
}

QStringList clipboardPaths() {
  if (!qGuiApp) return {};
  return paths(QGuiApplication::clipboard()->mimeData());
}

}  // namespace quova::ClipboardFiles
