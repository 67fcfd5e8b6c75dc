// Small trees made at test time below the test's own folder.
#pragma once

#include <QDir>
#include <QFile>
#include <QImage>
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

// Two pictures at 72 dpi (a pixel a point): `first` 120 x 80 red, `second` 60 x 40 blue.
inline bool makeTwoPictures(const QString& first, const QString& second) {
  QImage a(120, 80, QImage::Format_RGB32), b(60, 40, QImage::Format_RGB32);
  a.fill(Qt::red);
  b.fill(Qt::blue);
  for (QImage* i : {&a, &b}) {
    i->setDotsPerMeterX(2835);
    i->setDotsPerMeterY(2835);
  }
  QDir().mkpath(first.left(first.lastIndexOf('/')));
  QDir().mkpath(second.left(second.lastIndexOf('/')));
  return a.save(first) && b.save(second);
}

}  // namespace fptest
