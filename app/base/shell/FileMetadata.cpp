// getxattr with a bounded buffer; the attribute values are UTF-8 text.
#include "base/shell/FileMetadata.h"

#include <sys/xattr.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include "platform/StringsTable.h"

namespace quova::FileMetadata {

// Turns a file's origin attributes into one linked line of text. The download address is tried
// first, so a file that carries both attributes shows its download host and not its sender.
std::optional<QString> attribute(const QString& path, const char* name) {
  const QByteArray p = QFile::encodeName(path);
  char buf[8192];
  const ssize_t n = ::getxattr(p.constData(), name, buf, sizeof buf);
  // A missing attribute, a file system without attributes and a value over 8192 bytes all end
  // here.
  if (n < 0) return std::nullopt;
  // The value has no terminator, so its length comes from n. A value of blanks is trimmed to "",
  // which the caller passes over.
  return QString::fromUtf8(buf, n).trimmed();
}

std::optional<AttributedText> metadataAttributedStringForPath(const QString& path) {
  if (!QFileInfo::exists(path)) return std::nullopt;
  if (const auto origin = attribute(path, "user.xdg.origin.url"); origin && !origin->isEmpty()) {
    const QUrl url(*origin);
    const QString format = StringsTable::localized("Downloaded from %@");
    QString text = format;
    // Only the host is shown, while the link keeps the whole address.
    text.replace("%@", url.host());
    return TextUtilities::hyperlinkedAttributedStringForString(text, format, url.toString());
  }
  if (const auto from = attribute(path, "user.xdg.origin.email.from"); from && !from->isEmpty()) {
    const QString format = StringsTable::localized("Emailed from %@");
    QString text = format;
    text.replace("%@", *from);
    return TextUtilities::hyperlinkedAttributedStringForString(text, format, "mailto:" + *from);
  }
  return std::nullopt;
}

}  // namespace quova::FileMetadata
