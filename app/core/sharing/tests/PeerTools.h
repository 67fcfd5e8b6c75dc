// The peer programs the picture tests make fixtures with and read results with (ImageMagick, PIL,
// exiftool, qpdf, poppler), run with argument vectors.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include "testsupport/AppTestEnv.h"

namespace qvpeer {

struct Ran {
  int code = -1;
  QString out;
  QString err;
};

inline Ran run(const QString& program, const QStringList& arguments) {
  Ran r;
  QProcess p;
  p.start(program, arguments);
  if (!p.waitForStarted(10000)) return r;
  p.waitForFinished(240000);
  r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  r.out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
  r.err = QString::fromUtf8(p.readAllStandardError()).trimmed();
  return r;
}

inline bool have(const QString& program) { return !QStandardPaths::findExecutable(program).isEmpty(); }

// The PIL interpreter (Debian's python3, where python3-pil lives).
inline QString python() { return QFile::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3"; }

// `identify -format "%w %h %m"` of a file.
inline QString identify(const QString& path, const QString& format = "%w %h %m") {
  return run("identify", {"-format", format, path + "[0]"}).out;
}

inline QByteArray bytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void write(const QString& path, const QByteArray& data) {
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  f.open(QIODevice::WriteOnly);
  f.write(data);
}

// A fresh folder below the test's root.
inline QString folder(const QString& name) {
  const QString path = qvtest::TestRoot() + "/" + name;
  QDir().mkpath(path);
  return path;
}

// `convert` with the arguments; true when it made the file (the last argument).
inline bool magick(const QStringList& arguments) { return run("convert", arguments).code == 0; }

}  // namespace qvpeer
