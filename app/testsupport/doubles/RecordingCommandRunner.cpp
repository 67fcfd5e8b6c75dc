// Calls are kept under one mutex; the reply runs outside it.
#include "testsupport/doubles/RecordingCommandRunner.h"

namespace quova {

// Stores the call and copies the current reply under the lock, then runs the copy after letting
// go. A reply may therefore call calls(), clear() or setReply() on this object without a deadlock,
// and a slow one does not hold up other threads.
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

// Forgets the calls but keeps the reply that was set.
void RecordingCommandRunner::clear() {
  std::lock_guard lock(mutex_);
  calls_.clear();
}

}  // namespace quova
