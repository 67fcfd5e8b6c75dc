// Small helpers shared by the backup tests.
#pragma once

#include <QCryptographicHash>
#include <QFile>
#include <QString>

namespace qvbackup {

// The file's SHA-256 in hex (empty when it cannot be read).
inline QString Sha(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QString::fromLatin1(QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex());
}

}  // namespace qvbackup
