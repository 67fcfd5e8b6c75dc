// A file URL keeps the path's bytes percent-encoded; QUrl leaves an encoded byte that is no UTF-8 as it
// is, so its encoded form gives the bytes back.
#include "platform/LocalFileUrl.h"

namespace quova::LocalFileUrl {

QUrl fromLocalPath(const QByteArray& path) {
  if (!path.startsWith('/')) return QUrl::fromLocalFile(text(path));
  return QUrl::fromEncoded("file://" + path.toPercentEncoding("/!$&'()*+,;=:@~"), QUrl::StrictMode);
}

QByteArray toLocalPath(const QUrl& url) {
  if (!url.isLocalFile()) return {};
  if (!url.host().isEmpty() && url.host() != "localhost") return bytes(url.toLocalFile());
  return QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
}

}  // namespace quova::LocalFileUrl
