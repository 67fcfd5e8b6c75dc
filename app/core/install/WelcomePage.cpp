// The link's name part is the file name as a URL spells it (percent-encoded), so a link is matched
// against the recent list by that same spelling; the command words are matched in any case.
#include "core/install/WelcomePage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include "base/shell/FileMetadata.h"
#include "base/shell/PathUtilities.h"
#include "core/install/HTMLViewBundle.h"
#include "platform/RegularFileReader.h"
#include "platform/StringsTable.h"

namespace quova::WelcomePage {

namespace {

QString readTemplate(const QString& name) {
  const QString path = HTMLViewBundle::pathForResource(name, "Welcome");
  return path.isEmpty() ? QString() : QString::fromUtf8(readRegularFile(path, 8 << 20).bytes);
}

}  // namespace

QString fillTemplate(const QString& format, const QStringList& arguments) {
  QString out;
  qsizetype next = 0;
  for (qsizetype i = 0; i < format.size(); ++i) {
    if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == '@') {
      if (next < arguments.size()) out += arguments[next].toHtmlEscaped();
      ++next, ++i;
    } else {
      out += format[i];
    }
  }
  return out;
}

QString linkForRecent(int index, const QString& path) {
  const QString encoded = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
  return QString("quova://recent/%1/%2").arg(index).arg(encoded.section('/', -1));
}

QString iconSuffix(const QString& path) {
  QString suffix = PathUtilities::standardArchiveExtensionForFilePath(path);
  if (suffix == "lzh") suffix = "lha";
  return suffix;
}

QString descriptionForFile(const QString& path) {
  if (auto origin = FileMetadata::metadataAttributedStringForPath(path); origin && !origin->text.isEmpty())
    return origin->text;
  const QString folder = QFileInfo(path).dir().dirName();
  if (!folder.isEmpty()) return StringsTable::localized("In Folder %@").replace("%@", folder);
  return {};
}

QString htmlContent(const QStringList& recent, const TitleFitter& fit) {
  const QString entry = readTemplate("entry.html");
  QString page = readTemplate("header.html");
  for (int i = 0; i < recent.size() && i < kMaxEntries; ++i) {
    const QString& path = recent[i];
    const QFileInfo info(path);
    QString title = info.completeBaseName();
    if (fit) title = fit(title);
    page += fillTemplate(entry, {linkForRecent(i, path), iconSuffix(path), title, info.suffix(), descriptionForFile(path)});
  }
  page += readTemplate("footer.html");
  return page;
}

ParsedLink parse(const QString& url) {
  ParsedLink link;
  // A URL's scheme and host come back in lower case ("quova://openfromcloud"): the command word is
  // matched whatever its case; a recent archive's name is matched as written.
  static const QString kScheme = QStringLiteral("quova://");
  if (!url.startsWith(kScheme, Qt::CaseInsensitive)) return link;
  const QString rest = url.mid(kScheme.size());
  const auto is = [&rest](const char* word) { return rest.compare(QLatin1String(word), Qt::CaseInsensitive) == 0; };
  if (is("new")) link.kind = Link::New;
  else if (is("email")) link.kind = Link::Email;
  else if (is("open")) link.kind = Link::Open;
  else if (is("openFromCloud")) link.kind = Link::OpenFromCloud;
  else if (rest.startsWith(QLatin1String("recent/"), Qt::CaseInsensitive)) {
    const QStringList parts = rest.mid(int(qstrlen("recent/"))).split('/');
    if (parts.size() < 2) return link;
    bool ok = false;
    link.index = parts[parts.size() - 2].toInt(&ok);
    if (!ok) link.index = 0;
    link.name = parts.last();
    link.kind = Link::Recent;
  }
  return link;
}

}  // namespace quova::WelcomePage
