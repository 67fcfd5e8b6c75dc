// Both files are read through decodeText, so a hand-made UTF-16 file reads like ours.
#include "dff/DffJsonFiles.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStringDecoder>

namespace quova {

QString DffJsonFiles::decodeText(const QByteArray& b) {
  const auto* u = reinterpret_cast<const unsigned char*>(b.constData());
  if (b.size() >= 2 && u[0] == 0xFF && u[1] == 0xFE) return QStringDecoder(QStringDecoder::Utf16LE)(b.mid(2));
  if (b.size() >= 2 && u[0] == 0xFE && u[1] == 0xFF) return QStringDecoder(QStringDecoder::Utf16BE)(b.mid(2));
  if (b.size() >= 3 && u[0] == 0xEF && u[1] == 0xBB && u[2] == 0xBF) return QString::fromUtf8(b.mid(3));
  return QString::fromUtf8(b);
}

bool DffJsonFiles::writeText(const QString& path, const QString& text) {
  QSaveFile f(path);
  if (!f.open(QIODevice::WriteOnly)) return false;
  f.write(text.toUtf8());
  return f.commit();
}

namespace {
QJsonObject objectOf(const QString& text) {
  QJsonParseError e{};
  const QJsonDocument d = QJsonDocument::fromJson(text.toUtf8(), &e);
  return e.error == QJsonParseError::NoError && d.isObject() ? d.object() : QJsonObject();
}
}  // namespace

QList<DffGroupPtr> DffJsonFiles::parseResults(const QByteArray& bytes) {
  QList<DffGroupPtr> out;
  const QJsonObject top = objectOf(decodeText(bytes));
  for (const QJsonValue& g : top.value("result").toArray()) {
    if (!g.isString()) continue;
    out << QXDFFGroupItem::fromDictionary(objectOf(g.toString()));
  }
  return out;
}

QString DffJsonFiles::encodeResults(const QList<DffGroupPtr>& groups) {
  QJsonArray texts;
  for (const DffGroupPtr& g : groups) {
    const QString t = g->encode();
    if (!t.isEmpty()) texts.append(t);
  }
  return QString::fromUtf8(QJsonDocument(QJsonObject{{"result", texts}}).toJson(QJsonDocument::Indented));
}

QStringList DffJsonFiles::parseIgnoreList(const QByteArray& bytes) {
  QStringList out;
  for (const QJsonValue& v : objectOf(decodeText(bytes)).value("ignoreList").toArray())
    if (v.isString()) out << v.toString();
  return out;
}

QString DffJsonFiles::encodeIgnoreList(const QStringList& keys) {
  return QString::fromUtf8(QJsonDocument(QJsonObject{{"ignoreList", QJsonArray::fromStringList(keys)}}).toJson(QJsonDocument::Indented));
}

}  // namespace quova
