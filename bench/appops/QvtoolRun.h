// The benchmarks' run of qvtool: one command line, its wall-clock milliseconds, its error text printed
// when it fails.
#pragma once

#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>
#include <cstdio>

namespace quova::bench {

inline double timeQvtool(const QString& qvtool, const QStringList& args) {
  QElapsedTimer t;
  t.start();
  QProcess p;
  p.start(qvtool, args);
  p.waitForFinished(-1);
  const double ms = double(t.nsecsElapsed()) / 1e6;
  if (p.exitCode() != 0) std::fprintf(stderr, "qvtool failed: %s\n", p.readAllStandardError().constData());
  return ms;
}

}  // namespace quova::bench
