// Small trees made at test time below the test's own folder.
#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include "testsupport/AppTestEnv.h"

namespace fptest {

inline QString root() { return qvtest::TestRoot(); }

// Makes a file (and its folders) with the text.
inline QString makeFile(const QString& path, const QByteArray& data = "x") {
  QDir().mkpath(path.left(path.lastIndexOf('/')));
  QFile f(path);
  f.open(QIODevice::WriteOnly);
  f.write(data);
  return path;
}

inline QString makeFolder(const QString& path) {
  QDir().mkpath(path);
  return path;
}

}  // namespace fptest
