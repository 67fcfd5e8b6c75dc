// The results file ({"result": [group JSON text, ...]}, each group {"items": [file JSON text, ...]})
// and the ignore file ({"ignoreList": [key, ...]}): written whole and atomically as UTF-8, read as
// UTF-8 or as UTF-16 that starts with a byte-order mark. The results are written one group at a time
// and read from their UTF-8 bytes as they are, so no copy of the whole text is made on the way.
//
// Both carry the writer's mark as their last key ("writer"), so a file at their place is replaced or
// removed only when the finder wrote it: its own opening and its mark at its end, read in a few bytes.
#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QString>
#include <QStringList>

#include "core/dff/QXDFFGroupItem.h"

namespace quova {

class DffJsonFiles {
 public:
  static QString decodeText(const QByteArray& bytes);
  static bool writeText(const QString& path, const QString& text);
  static QList<DffGroupPtr> parseResults(const QByteArray& bytes);
  static QByteArray encodeResults(const QList<DffGroupPtr>& groups);
  static bool writeResults(const QString& path, const QList<DffGroupPtr>& groups);
  static QStringList parseIgnoreList(const QByteArray& bytes);
  static QString encodeIgnoreList(const QStringList& keys);
  // The results written to an open device (false when a write failed).
  static bool putResults(QIODevice& out, const QList<DffGroupPtr>& groups);
  // Whether the regular file at the path (not a link) is a results file (`ignoreList` false) or an
  // ignore file that the finder wrote.
  static bool isOwnFile(const QString& path, bool ignoreList);
};

}  // namespace quova
