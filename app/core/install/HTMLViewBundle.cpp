// Only the plist's top-level dictionary of strings, integers and booleans is read.
#include "core/install/HTMLViewBundle.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include "base/shell/ShellSettings.h"
#include "platform/RegularFileReader.h"

namespace quova::HTMLViewBundle {

// Finds and reads the files of one dialog folder under the running bundle. A resource name becomes
// a path only if that file exists, and the plist reader builds on this lookup, so a missing file
// gives an empty map. The web view size takes the same path: plist to dictionary, dictionary value
// to text, text to a checked size. Nothing is cached, so a call reads the plist anew.
QString folder(const QString& htmlPath) { return ShellSettings::bundlePath() + "/share/quova/HTMLView/" + htmlPath; }

QString pathForResource(const QString& name, const QString& htmlPath) {
  // A name is a single path component, so a lookup stays directly in the folder.
  if (name.contains('/') || name == "..") return {};
  const QString path = folder(htmlPath) + "/" + name;
  return QFileInfo(path).isFile() ? path : QString();
}

QVariantMap infoPropertyList(const QString& htmlPath) {
  QVariantMap out;
  const QString path = pathForResource("Info.plist", htmlPath);
  if (path.isEmpty()) return out;
  const RegularFileRead read = readRegularFile(path, 1 << 20);
  if (!read.ok()) return out;
  QXmlStreamReader xml(read.bytes);
  int depth = 0;
  QString key;
  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isStartElement()) {
      const QStringView name = xml.name();
      if (name == u"dict") {
        ++depth;
      } else if (depth == 1 && name == u"key") {
        // readElementText() also consumes the end tag, so the next start element met at this depth
        // is the key's value.
        key = xml.readElementText();
      } else if (depth == 1 && !key.isEmpty()) {
        if (name == u"string") out[key] = xml.readElementText();
        else if (name == u"integer") out[key] = xml.readElementText().toLongLong();
        else if (name == u"true" || name == u"false") out[key] = name == u"true";
        // An array clears the key here, so the strings inside it find no key and are skipped. The
        // contents of a nested dict are skipped by the depth test instead.
        key.clear();
      }
    } else if (xml.isEndElement() && xml.name() == u"dict") {
      --depth;
    }
  }
  // A parse error drops the entries already read too, so callers never see half a plist.
  return xml.hasError() ? QVariantMap() : out;
}

// Without the closing slash, relative links would resolve against the parent folder.
QUrl baseURL(const QString& htmlPath) { return QUrl::fromLocalFile(folder(htmlPath) + "/"); }

std::optional<QSize> sizeFromString(const QString& text) {
  static const QRegularExpression re(R"(^\s*\{\s*(\d+(?:\.\d+)?)\s*,\s*(\d+(?:\.\d+)?)\s*\}\s*$)");
  const auto m = re.match(text);
  if (!m.hasMatch()) return std::nullopt;
  const double w = m.captured(1).toDouble(), h = m.captured(2).toDouble();
  // The limit itself passes: "{640.5, 480}" gives 641 by 480, "{10001, 480}" gives nothing. A
  // minus sign already fails the pattern.
  if (w > 10000 || h > 10000) return std::nullopt;
  return QSize(qRound(w), qRound(h));
}

std::optional<QSize> webViewSize(const QString& htmlPath) {
  const QVariant v = infoPropertyList(htmlPath).value("QXHTMLWindowWebViewSize");
  if (!v.isValid()) return std::nullopt;
  return sizeFromString(v.toString());
}

}  // namespace quova::HTMLViewBundle
