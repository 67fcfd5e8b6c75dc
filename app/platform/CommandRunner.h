// Runs an outside program from an argument vector (never through a shell) and waits for it, with an
// optional standard input and a time limit.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <mutex>

namespace quova {

struct CommandResult {
  bool started = false;
  int exitCode = -1;  // -1 when the program did not start, crashed or ran out of time
  QByteArray output;  // standard output
  QByteArray errors;  // standard error

  bool ok() const { return started && exitCode == 0; }
};

class CommandRunner {
 public:
  virtual ~CommandRunner() = default;
  // argv[0] is the program (found on PATH when it has no "/").
  virtual CommandResult run(const QStringList& argv, const QByteArray& input = {}, int timeoutMs = 30000) = 0;
};

class ProcessCommandRunner final : public CommandRunner {
 public:
  CommandResult run(const QStringList& argv, const QByteArray& input = {}, int timeoutMs = 30000) override;
};

}  // namespace quova
