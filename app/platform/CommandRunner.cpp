// QProcess with its program and arguments given apart, so no shell ever reads them.
#include "platform/CommandRunner.h"

#include <QProcess>

namespace quova {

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

CommandResult RecordingCommandRunner::run(const QStringList& argv, const QByteArray& input, int) {
  Reply reply;
  {
    std::lock_guard lock(mutex_);
    calls_ << Call{argv, input};
    reply = reply_;
  }
  if (reply) return reply(argv, input);
  CommandResult r;
  r.started = true;
  r.exitCode = 0;
  return r;
}

void RecordingCommandRunner::setReply(Reply reply) {
  std::lock_guard lock(mutex_);
  reply_ = std::move(reply);
}

QList<RecordingCommandRunner::Call> RecordingCommandRunner::calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

QStringList RecordingCommandRunner::lines() const {
  std::lock_guard lock(mutex_);
  QStringList out;
  for (const Call& c : calls_) out << c.argv.join(' ');
  return out;
}

void RecordingCommandRunner::clear() {
  std::lock_guard lock(mutex_);
  calls_.clear();
}

}  // namespace quova
