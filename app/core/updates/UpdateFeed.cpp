// QXmlStreamReader reads the feed as events; `level` is the nesting depth, 0 before the root. Text is
// gathered only inside a "url" element, and the first end tag met there ends it.
#include "core/updates/UpdateFeed.h"

#include <QXmlStreamReader>

#include "core/updates/UpdateNotification.h"

namespace quova::UpdateFeed {
namespace {

// The leading integer of a text (blanks, a sign, digits), 0 when there is none.
qint64 leadingInteger(const QString& text) {
  const QString t = text.trimmed();
  qsizetype i = 0;
  bool negative = false;
  if (i < t.size() && (t[i] == '-' || t[i] == '+')) negative = t[i++] == '-';
  qint64 value = 0;
  for (; i < t.size() && t[i].isDigit() && t[i].unicode() < 128; ++i) {
    if (value > 1'000'000'000) break;  // far beyond any date
    value = value * 10 + (t[i].unicode() - '0');
  }
  return negative ? -value : value;
}

}  // namespace

std::optional<QByteArray> xmlText(const QByteArray& reply) {
  if (reply.size() < 4 || reply[0] == '\0') return std::nullopt;
  qsizetype marker = -1;
  for (qsizetype i = 0; i + 2 < reply.size() && reply[i] != '\0'; ++i) {
    if (reply[i] == '-' && reply[i + 1] == '-' && reply[i + 2] == '>') {
      marker = i;
      break;
    }
  }
  if (marker < 0 || marker + 3 >= reply.size()) return std::nullopt;
  const qsizetype start = reply.indexOf('<', marker + 3);
  return start < 0 ? QByteArray() : reply.mid(start);
}

std::optional<QList<QVariantMap>> parse(const QByteArray& xml, const QDateTime& now) {
  QXmlStreamReader reader(xml);
  QList<QVariantMap> result;
  int level = 0;
  int current = -1;         // index of the record being read in `result`, -1 when none
  int urlType = 0;          // 0 none, 1 dialog, 2 landing
  std::optional<QString> data;
  while (!reader.atEnd()) {
    const auto token = reader.readNext();
    if (token == QXmlStreamReader::StartElement) {
      const QString name = reader.name().toString();
      const auto attributes = reader.attributes();
      if (level == 0) {
        if (name != "c4u") return std::nullopt;
      } else if (level == 1) {
        if (name != "notification" || !attributes.hasAttribute("id") || !attributes.hasAttribute("expires"))
          return std::nullopt;
        const qint64 days = leadingInteger(attributes.value("expires").toString());
        result.append({{"nid", attributes.value("id").toString()}, {"expires", now.addSecs(days * 86400)}});
        current = int(result.size()) - 1;
      } else if (level == 2) {
        const QString type = attributes.value("type").toString();
        if (name != "url" || !attributes.hasAttribute("type") || (type != "dialog" && type != "landing"))
          return std::nullopt;
        urlType = type == "dialog" ? 1 : 2;
        data = QString();
      }
      ++level;
    } else if (token == QXmlStreamReader::Characters) {
      if (data) *data += reader.text();
    } else if (token == QXmlStreamReader::EndElement) {
      if (reader.name() == QLatin1String("notification")) {
        if (current >= 0) {
          const QVariantMap& r = result[current];
          if (!UpdateNotification::hasBothURLs(r) && !UpdateNotification::isReset(UpdateNotification::nid(r)))
            result.removeAt(current);
        }
        current = -1;
      } else {
        if ((urlType == 1 || urlType == 2) && current >= 0 && data)
          result[current].insert(urlType == 1 ? "dialogURL" : "landingURL", *data);
        data.reset();
        urlType = 0;
      }
      --level;
    }
  }
  if (reader.hasError()) return std::nullopt;
  return result;
}

}  // namespace quova::UpdateFeed
