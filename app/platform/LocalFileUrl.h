// Local paths as the file system has them (bytes: a Linux name need not be valid UTF-8) and their
// file URLs. Qt's own conversions decode a path as text and replace what is not, so two names that
// differ only in invalid bytes would turn into one; these keep every byte, percent-encoded in the URL.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

namespace quova::LocalFileUrl {

// The file URL of an absolute path, every byte kept.
QUrl fromLocalPath(const QByteArray& path);
// The path of a local file URL, as bytes; empty for any other URL.
QByteArray toLocalPath(const QUrl& url);
// The text of a path for showing (an invalid byte shows as U+FFFD).
inline QString text(const QByteArray& path) { return QString::fromUtf8(path); }
inline QByteArray bytes(const QString& path) { return path.toUtf8(); }
// Whether the text names the path exactly, so that a call taking text reaches this item.
inline bool isText(const QByteArray& path) { return bytes(text(path)) == path; }

}  // namespace quova::LocalFileUrl
