// QProcess with its program and arguments given apart, so no shell ever reads them.
#include "platform/CommandRunner.h"

#include <QProcess>

namespace quova {

// Starts the program, feeds it the input and collects both output streams, returning early with
// exitCode still -1 if it cannot start or finish.
CommandResult ProcessCommandRunner::run(const QStringList& argv, const QByteArray& input, int timeoutMs) {
  CommandResult r;
  if (argv.isEmpty()) return r;
  QProcess p;
  p.setProgram(argv.front());
  p.setArguments(argv.mid(1));
  p.start(QIODevice::ReadWrite);
  if (!p.waitForStarted(timeoutMs)) return r;
  r.started = true;
  if (!input.isEmpty()) p.write(input);
  p.closeWriteChannel();
  // The limit applies afresh to starting and finishing, so 30000 ms can mean about 61 seconds
  // including the kill.
  if (!p.waitForFinished(timeoutMs)) {
    p.kill();
    p.waitForFinished(1000);
    r.output = p.readAllStandardOutput();
    r.errors = p.readAllStandardError();
    return r;
  }
  r.output = p.readAllStandardOutput();
  r.errors = p.readAllStandardError();
  r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  return r;
}

}  // namespace quova
