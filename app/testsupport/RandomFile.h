// A file of random bytes for tests that need data no compressor or file system shrinks.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QRandomGenerator>
#include <QString>
#include <algorithm>

namespace qvtest {

// Writes `size` random bytes to the path; false when the file could not be written.
inline bool WriteRandomFile(const QString& path, qint64 size) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly)) return false;
  QByteArray chunk(1 << 16, '\0');
  for (qint64 left = size; left > 0; left -= chunk.size()) {
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(chunk.data()), chunk.size() / 4);
    if (f.write(chunk.constData(), std::min<qint64>(left, chunk.size())) < 0) return false;
  }
  return true;
}

}  // namespace qvtest
