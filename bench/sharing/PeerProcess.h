// What the sharing benchmarks' peer chains share: running one tool to its end, saying why it failed.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <cstdio>

namespace quova::bench {

inline bool runPeer(const QString& program, const QStringList& args, const QString& dir = {}) {
  QProcess p;
  if (!dir.isEmpty()) p.setWorkingDirectory(dir);
  p.start(program, args);
  p.waitForFinished(-1);
  if (p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0) return true;
  std::fprintf(stderr, "%s %s failed (%d): %s%s\n", qPrintable(program), qPrintable(args.value(0)), p.exitCode(),
               p.readAllStandardOutput().constData(), p.readAllStandardError().constData());
  return false;
}

}  // namespace quova::bench
