// Keys are escaped as QSettings escapes them ("/" as "\", other characters than letters, digits, "_", "-"
// and "." as %XX or %UXXXX). Plain values (strings, numbers, booleans) are written as their text, UTF-8,
// with C-style escapes for control characters and quotes around text that holds ";", "," or "=" or starts
// or ends with a space; lists as comma-separated values; anything else as "@Variant(" and the value's
// QDataStream form (a date-time as "@DateTime(", the newer stream), its bytes escaped.
#include "platform/IniText.h"

#include <QDataStream>
#include <QIODevice>
#include <QMap>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QStringList>

namespace quova {
namespace {

constexpr char kHex[] = "0123456789ABCDEF";

// Works on UTF-16 units: "a b/é" becomes "a%20b\%E9", and a character outside the basic plane
// becomes two %U escapes, one for each surrogate.
void appendKey(const QString& key, QByteArray& out) {
  for (QChar qc : key) {
    const char16_t c = qc.unicode();
    if (c == '/') {
      out += '\\';
    } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
               c == '-' || c == '.') {
      out += char(c);
    } else if (c <= 0xFF) {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    } else {
      out += "%U";
      // Always four digits, highest first, so 0x4E2D gives %U4E2D and the reader knows where the
      // escape ends.
      for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(c >> shift) & 0xF];
    }
  }
}

bool isHexDigit(char16_t c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

void appendValueText(const QString& text, QByteArray& out) {
  // The stream forms carry bytes (as Latin-1 characters), escaped rather than encoded.
  const bool utf8 = !text.startsWith(QLatin1String("@ByteArray(")) && !text.startsWith(QLatin1String("@Variant(")) &&
                    !text.startsWith(QLatin1String("@DateTime("));
  // out already holds the key and any earlier list items, so the quoting at the end must look at
  // this value's part alone.
  const qsizetype start = out.size();
  bool needsQuotes = false;
  bool escapeNextIfDigit = false;  // after a \x or \0 escape, a following hex digit would join it
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    if (c == ';' || c == ',' || c == '=') needsQuotes = true;
    // After the character 1, an "A" is written as \x41, giving \x1\x41; plain, it would read as
    // \x1A. The flag stays set through the continue, so a run of hex digits is escaped to its end.
    if (escapeNextIfDigit && isHexDigit(c)) {
      out += "\\x" + QByteArray::number(uint(c), 16);
      continue;
    }
    escapeNextIfDigit = false;
    switch (c) {
      case 0: out += "\\0"; escapeNextIfDigit = true; break;
      case '\a': out += "\\a"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\v': out += "\\v"; break;
      case '"':
      case '\\':
        out += '\\';
        out += char(c);
        break;
      default:
        // In the stream forms each character stands for one byte, so those from 0x7F up become \x
        // escapes; in ordinary text they stay text.
        if (c <= 0x1F || (c >= 0x7F && !utf8)) {
          out += "\\x" + QByteArray::number(uint(c), 16);
          escapeNextIfDigit = true;
        } else if (c >= 0x80) {
          // The two halves of a surrogate pair must be encoded together, as neither is a character
          // alone; the second is then skipped.
          const bool pair = QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate();
          out += QStringView(text).mid(i, pair ? 2 : 1).toUtf8();
          if (pair) ++i;
        } else {
          out += char(c);
        }
    }
  }
  // An empty value has no first or last byte to look at, so the size is compared first. Quotes
  // keep the separators inside the value and stop the reader from trimming its outer spaces.
  if (needsQuotes || (start < out.size() && (out.at(start) == ' ' || out.back() == ' '))) {
    out.insert(start, '"');
    out += '"';
  }
}

// Each byte becomes the Latin-1 character of the same number, which appendValueText() later
// escapes one by one. The stream version is part of the format: a reader using another one could
// misread the bytes.
QString streamForm(const char* prefix, QDataStream::Version version, const QVariant& v) {
  QByteArray bytes;
  {
    QDataStream s(&bytes, QIODevice::WriteOnly);
    s.setVersion(version);
    s << v;
  }
  return QLatin1String(prefix) + QLatin1String(bytes.constData(), bytes.size()) + u')';
}

QString valueText(const QVariant& v) {
  // Chosen by the stored type, not by what the value could be converted to, so the types named
  // here get a readable form and the rest a stream.
  switch (v.metaType().id()) {
    case QMetaType::UnknownType:
      return QStringLiteral("@Invalid()");
    case QMetaType::QByteArray: {
      const QByteArray a = v.toByteArray();
      return QLatin1String("@ByteArray(") + QLatin1String(a.constData(), a.size()) + u')';
    }
    case QMetaType::QKeySequence:
    case QMetaType::QString:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Bool:
    case QMetaType::Float:
    case QMetaType::Double: {
      QString s = v.toString();
      // A text with a null character gets a marked form of its own.
      if (s.contains(QChar::Null)) return QLatin1String("@String(") + s + u')';
      // A leading "@" marks the special forms, so text that begins with one gets a second: "@home"
      // is stored as "@@home".
      if (s.startsWith(u'@')) s.prepend(u'@');
      return s;
    }
    case QMetaType::QRect: {
      const QRect r = v.toRect();
      // Numbers are parted by spaces, not commas, so the value needs no quotes and is not taken
      // for a list.
      return QStringLiteral("@Rect(%1 %2 %3 %4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    }
    case QMetaType::QSize: {
      const QSize s = v.toSize();
      return QStringLiteral("@Size(%1 %2)").arg(s.width()).arg(s.height());
    }
    case QMetaType::QPoint: {
      const QPoint p = v.toPoint();
      return QStringLiteral("@Point(%1 %2)").arg(p.x()).arg(p.y());
    }
    case QMetaType::QDateTime:
      return streamForm("@DateTime(", QDataStream::Qt_5_6, v);
    default:
      return streamForm("@Variant(", QDataStream::Qt_4_0, v);
  }
}

void appendValue(const QVariant& v, QByteArray& out) {
  const int type = v.metaType().id();
  // A one-item variant list is written as its item, as QSettings does.
  if (type == QMetaType::QStringList || (type == QMetaType::QVariantList && v.toList().size() != 1)) {
    const QVariantList items = v.toList();
    // An empty list has no items to join, so it is written as an invalid value instead of as an
    // empty text.
    if (items.isEmpty()) out += "@Invalid()";
    for (qsizetype i = 0; i < items.size(); ++i) {
      if (i) out += ", ";
      // Items are escaped and quoted one at a time, so a comma within an item stays apart from the
      // separators: "a,b" and "c" give "a,b", c with quotes around the first only.
      appendValueText(valueText(items[i]), out);
    }
    return;
  }
  appendValueText(valueText(v), out);
}

}  // namespace

QByteArray iniFileText(const QVariantMap& values) {
  // Grouped first, because each section may have only one heading, and a sorted map of full keys
  // need not keep its keys together. Both maps are sorted, so equal input gives equal text.
  QMap<QString, QVariantMap> sections;
  for (auto it = values.begin(); it != values.end(); ++it) {
    // Only the first slash parts section from key: "a/b/c" goes to section "a" as key "b/c", which
    // appendKey() writes as b\c.
    const qsizetype slash = it.key().indexOf(u'/');
    if (slash < 0) sections[QString()][it.key()] = it.value();
    else sections[it.key().left(slash)][it.key().mid(slash + 1)] = it.value();
  }
  QByteArray out;
  for (auto s = sections.begin(); s != sections.end(); ++s) {
    QByteArray name;
    appendKey(s.key(), name);
    // Keys without a section go under [General]. A section really named "general", in any letter
    // case, is written as [%General] so the two are not mixed up on reading.
    if (name.isEmpty()) name = "General";
    else if (name.compare("general", Qt::CaseInsensitive) == 0) name = "%General";
    // A blank line parts the sections; there is none before the first.
    if (!out.isEmpty()) out += '\n';
    out += '[' + name + "]\n";
    for (auto k = s->begin(); k != s->end(); ++k) {
      appendKey(k.key(), out);
      out += '=';
      appendValue(k.value(), out);
      out += '\n';
    }
  }
  return out;
}

}  // namespace quova
