// The command runner of the tests: it keeps every argument vector and input and answers from a reply
// the test sets, so tests of the schedulers start no process at all.
#pragma once

#include <QList>
#include <functional>
#include <mutex>

#include "platform/CommandRunner.h"

namespace quova {

class RecordingCommandRunner final : public CommandRunner {
 public:
  struct Call {
    QStringList argv;
    QByteArray input;
  };
  // Answers a call; unset, every call succeeds with no output.
  using Reply = std::function<CommandResult(const QStringList& argv, const QByteArray& input)>;

  CommandResult run(const QStringList& argv, const QByteArray& input = {}, int timeoutMs = 30000) override;
  void setReply(Reply reply);
  QList<Call> calls() const;
  // Each call's argument vector joined with blanks, for compact expectations.
  QStringList lines() const;
  void clear();

 private:
  mutable std::mutex mutex_;
  QList<Call> calls_;
  Reply reply_;
};

}  // namespace quova
