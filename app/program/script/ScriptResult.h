// What a script command answers: its output lines (text, paths, "doc:N<TAB>path"), or its failure as an
// error number and text (a text alone has number 0), and the operations it queued, which --wait waits
// for (and a one-shot instance always does). A cancelled dialog is neither: no output, no error.
#pragma once

#include <QJsonObject>
#include <QStringList>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace quova {

class QXZipOperation;

// The end of a run a command started that is no operation (a backup job's run): set once the run ends.
struct ScriptOutcome {
  bool ended = false;
  int errorNumber = 0;
  QString errorString;  // empty: the run succeeded
  // Set by the server while it waits: the answer goes out at once when the run ends, before whatever
  // the run's end does next (a windowless run's end may quit the instance).
  std::function<void()> whenEnded;
  void end(const QString& failure) {
    ended = true;
    errorString = failure;
    if (auto then = std::move(whenEnded)) then();
  }
};

struct ScriptResult {
  enum Status { Ok = 0, Failed = 1, Usage = 2 };
  int status = Ok;
  int errorNumber = 0;
  QString errorString;
  QStringList lines;
  std::vector<std::shared_ptr<QXZipOperation>> queued;
  // Waited for whatever --wait says (the load of an archive the command opened); a failure fails it.
  std::vector<std::shared_ptr<QXZipOperation>> awaited;
  // Such a run, waited for as the queued operations are; its failure is the command's.
  std::shared_ptr<ScriptOutcome> pending;

  static ScriptResult error(int number, const QString& text) {
    ScriptResult r;
    r.status = Failed;
    r.errorNumber = number;
    r.errorString = text;
    return r;
  }
  static ScriptResult usage(const QString& text) {
    ScriptResult r = error(0, text);
    r.status = Usage;
    return r;
  }
  // "error N: TEXT" ("error N" without a text).
  QString errorLine() const {
    return errorString.isEmpty() ? QString("error %1").arg(errorNumber)
                                 : QString("error %1: %2").arg(errorNumber).arg(errorString);
  }
  QJsonObject toJson() const;
  static ScriptResult fromJson(const QJsonObject& o);
};

// Raised inside a guarded command; its reason becomes the script error text.
class ScriptFailure : public std::runtime_error {
 public:
  explicit ScriptFailure(const QString& reason) : std::runtime_error(reason.toStdString()) {}
};

}  // namespace quova
