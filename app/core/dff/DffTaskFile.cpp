// QXmlStreamWriter writes the elements indented, one a line, attributes in the order given; the reader
// is QXmlStreamReader, which stops at the first fault.
#include "core/dff/DffTaskFile.h"

#include <QUrl>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <cmath>

namespace quova {
namespace {
constexpr double kLatestStart = 253402300800.0;  // 10000-01-01, in seconds since 1970
}  // namespace

// "%" is not among the kept characters, so it is escaped itself and a name that already looks
// escaped survives the round trip: "a%20b" is stored as "a%2520b" and unescapeItem() gives "a%20b"
// back. A line break in a name becomes "%0A", which read() relies on when it drops items with a
// raw one.
QString DffTaskFile::escapeItem(const QString& entry) {
  return QString::fromLatin1(QUrl::toPercentEncoding(entry, "!#$&'()*+,/:;=?@~"));
}

// The bytes are all decoded before they are read as UTF-8, because one character can span several
// escapes: "%C3%A9" is two bytes but one letter.
QString DffTaskFile::unescapeItem(const QString& text) { return QString::fromUtf8(QByteArray::fromPercentEncoding(text.toUtf8())); }

QString DffTaskFile::startText(double seconds) { return QString::asprintf("%f", seconds); }

// read() finds elements by name and ignores their nesting, so the element and attribute names here
// must match the ones it looks for. Attributes have to follow their writeStartElement() directly,
// before any child element is written.
QByteArray DffTaskFile::write(const DffTaskFields& t) {
  QByteArray out;
  QXmlStreamWriter w(&out);
  w.setAutoFormatting(true);
  w.setAutoFormattingIndent(4);
  w.writeStartDocument();
  w.writeStartElement("quovamacdff");
  w.writeAttribute("version", "1");
  w.writeAttribute("minmacosrun", "0");
  w.writeAttribute("minmacosedit", "0");
  w.writeStartElement("items");
  for (const QString& f : t.targetFolders) w.writeTextElement("item", escapeItem(f));
  w.writeEndElement();
  w.writeStartElement("options");
  w.writeStartElement("property");
  w.writeAttribute("name", t.name);
  w.writeAttribute("description", t.description);
  // The text wins over the number, so a caller that changes `frequency` on fields that came from
  // read() must also clear or replace `frequencyText`, or the old value is written again.
  w.writeAttribute("frequency", t.frequencyText.isEmpty() ? QString::number(t.frequency) : t.frequencyText);
  w.writeAttribute("startTimeInterval", startText(t.startTimeInterval));
  w.writeAttribute("recurse", t.recurse ? "1" : "0");
  w.writeEndElement();
  for (const CloudFileRecord& r : t.cloudFolders) {
    w.writeStartElement("cloudFolder");
    w.writeAttribute("cloudFileId", r.fileId);
    w.writeAttribute("cloudFilePID", r.parentId);
    w.writeAttribute("cloudFileCloud", r.cloud);
    w.writeAttribute("cloudIdentifier", r.identifier);
    w.writeAttribute("cloudFileDisplayName", r.displayName);
    w.writeEndElement();
  }
  w.writeEndElement();
  w.writeEndElement();
  w.writeEndDocument();
  return out;
}

// One pass over the tokens. A syntax fault makes atEnd() true, which ends the loop with the fields
// gathered so far; `invalid` is set by a wrong first element and not by a fault.
DffTaskFields DffTaskFile::read(const QByteArray& xml) {
  DffTaskFields t;
  QXmlStreamReader r(xml);
  QString startElement;
  QString itemText;
  bool inItem = false;
  while (!r.atEnd()) {
    const auto token = r.readNext();
    if (token == QXmlStreamReader::StartElement) {
      const QString name = r.name().toString();
      // `startElement` is empty only until the first element has been accepted, so this tests the
      // root alone.
      if (startElement.isEmpty() && name != "quovamacdff") {
        t.invalid = true;
        break;
      }
      startElement = name;
      const QXmlStreamAttributes a = r.attributes();
      if (name == "property") {
        // A start no date can hold (not finite, or past the year 9999 either way) reads as 0.
        const double start = a.value("startTimeInterval").toDouble();
        t.startTimeInterval = std::isfinite(start) && std::abs(start) < kLatestStart ? start : 0;
        // Text and number are both kept: "abc" reads as frequency 0, yet write() puts "abc" back
        // unchanged.
        t.frequencyText = a.value("frequency").toString();
        t.frequency = a.value("frequency").toLongLong();
        // toInt() gives 0 for "true", hence the second test. Any non-zero number counts as set;
        // other words, "TRUE" included, do not.
        t.recurse = a.value("recurse").toInt() != 0 || a.value("recurse") == QLatin1String("true");
        t.name = a.value("name").toString();
        t.description = a.value("description").toString();
      } else if (name == "cloudFolder") {
        t.cloudFolders << CloudFileRecord{a.value("cloudFileId").toString(), a.value("cloudFilePID").toString(),
                                          a.value("cloudFileCloud").toString(), a.value("cloudIdentifier").toString(),
                                          a.value("cloudFileDisplayName").toString()};
      } else if (name == "item") {
        inItem = true;
        itemText.clear();
      }
    } else if (token == QXmlStreamReader::Characters && inItem) {
      itemText += r.text();
    } else if (token == QXmlStreamReader::EndElement && inItem && r.name() == QLatin1String("item")) {
      inItem = false;
      // The line break test looks at the still escaped text, so a folder whose name holds an
      // escaped "%0A" passes. Blanks around the text are not trimmed.
      if (!itemText.isEmpty() && !itemText.contains('\n')) t.targetFolders << unescapeItem(itemText);
    }
  }
  return t;
}

}  // namespace quova
