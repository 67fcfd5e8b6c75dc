// Both files read UTF-16 that starts with a byte-order mark through decodeText, so a hand-made UTF-16
// file reads like ours.
#include "core/dff/DffJsonFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QFile>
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
QJsonObject objectOf(const QByteArray& utf8) {
  QJsonParseError e{};
  const QJsonDocument d = QJsonDocument::fromJson(utf8, &e);
  return e.error == QJsonParseError::NoError && d.isObject() ? d.object() : QJsonObject();
}
QJsonObject objectOf(const QString& text) { return objectOf(text.toUtf8()); }

// The top object of a results file. UTF-8 without a byte-order mark (what we write) is parsed as it
// is; anything else, or bytes the parser finds not to be UTF-8, goes through decodeText.
QJsonObject topObjectOf(const QByteArray& bytes) {
  const auto* u = reinterpret_cast<const unsigned char*>(bytes.constData());
  const bool marked = bytes.size() >= 2 && ((u[0] == 0xFF && u[1] == 0xFE) || (u[0] == 0xFE && u[1] == 0xFF) || u[0] == 0xEF);
  if (!marked) {
    QJsonParseError e{};
    const QJsonDocument d = QJsonDocument::fromJson(bytes, &e);
    if (e.error != QJsonParseError::IllegalUTF8String) return e.error == QJsonParseError::NoError && d.isObject() ? d.object() : QJsonObject();
  }
  return objectOf(DffJsonFiles::decodeText(bytes));
}

// One text as a JSON string literal, escaped as QJsonDocument writes it.
QByteArray stringLiteral(const QString& text) {
  const QByteArray a = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
  return a.mid(1, a.size() - 2);
}

constexpr char kWriter[] = "Quova duplicate finder";
// The last bytes of both files, as QJsonDocument's indented form of the mark key writes them.
QByteArray markTail() { return QByteArray(",\n    \"writer\": \"") + kWriter + "\"\n}\n"; }

}  // namespace

// The results as QJsonDocument's indented form of {"result": [texts], "writer": ...} would be, one
// group at a time.
bool DffJsonFiles::putResults(QIODevice& out, const QList<DffGroupPtr>& groups) {
  bool ok = out.write("{\n    \"result\": [\n") >= 0;
  bool first = true;
  for (const DffGroupPtr& g : groups) {
    const QString t = g->encode();
    if (t.isEmpty()) continue;
    if (!first) ok = ok && out.write(",\n") >= 0;
    first = false;
    ok = ok && out.write("        ") >= 0 && out.write(stringLiteral(t)) >= 0;
  }
  if (!first) ok = ok && out.write("\n") >= 0;
  return ok && out.write("    ]") >= 0 && out.write(markTail()) >= 0;
}

bool DffJsonFiles::isOwnFile(const QString& path, bool ignoreList) {
  const QByteArray head = ignoreList ? "{\n    \"ignoreList\": [" : "{\n    \"result\": [";
  const QByteArray tail = markTail();
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  bool own = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= head.size() + tail.size();
  if (own) {
    QByteArray a(head.size(), '\0'), b(tail.size(), '\0');
    own = ::pread(fd, a.data(), size_t(a.size()), 0) == a.size() &&
          ::pread(fd, b.data(), size_t(b.size()), st.st_size - b.size()) == b.size() && a == head && b == tail;
  }
  ::close(fd);
  return own;
}

QList<DffGroupPtr> DffJsonFiles::parseResults(const QByteArray& bytes) {
  QList<DffGroupPtr> out;
  const QJsonObject top = topObjectOf(bytes);
  for (const QJsonValue& g : top.value("result").toArray()) {
    if (!g.isString()) continue;
    out << QXDFFGroupItem::fromDictionary(objectOf(g.toString()));
  }
  return out;
}

QByteArray DffJsonFiles::encodeResults(const QList<DffGroupPtr>& groups) {
  QByteArray text;
  QBuffer buffer(&text);
  buffer.open(QIODevice::WriteOnly);
  putResults(buffer, groups);
  return text;
}

bool DffJsonFiles::writeResults(const QString& path, const QList<DffGroupPtr>& groups) {
  QSaveFile f(path);
  if (!f.open(QIODevice::WriteOnly)) return false;
  if (!putResults(f, groups)) {
    f.cancelWriting();
    return false;
  }
  return f.commit();
}

QStringList DffJsonFiles::parseIgnoreList(const QByteArray& bytes) {
  QStringList out;
  for (const QJsonValue& v : objectOf(decodeText(bytes)).value("ignoreList").toArray())
    if (v.isString()) out << v.toString();
  return out;
}

QString DffJsonFiles::encodeIgnoreList(const QStringList& keys) {
  return QString::fromUtf8(
      QJsonDocument(QJsonObject{{"ignoreList", QJsonArray::fromStringList(keys)}, {"writer", kWriter}})
          .toJson(QJsonDocument::Indented));
}

}  // namespace quova
