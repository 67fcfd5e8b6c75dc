// An operation's delegate as the window is: each call recorded as a line, the prompts answered from a
// queue (none left: the default, reported as the test's failure).
#pragma once

#include <gtest/gtest.h>

#include <QStringList>
#include <deque>
#include <mutex>
#include <optional>

#include "core/documents/QXZipOperationDelegate.h"

namespace quova {

// The operation's callbacks append lines to calls_, and each prompt takes the next code that
// answer() queued, first in, first out. One mutex guards both containers, so an operation may call
// in from its own thread while the test reads. add() and next() take the lock one after the other,
// not nested, because std::mutex is not recursive.
class RecordingOperationDelegate : public QXZipOperationDelegate {
 public:
  void archivingOperationStartedArchivingFileCount(QXZipOperation*, int64_t) override { add("started"); }
  void archivingOperationFinished(QXZipOperation*) override { add("finished"); }
  void archivingOperationCancelled(QXZipOperation*) override { add("cancelled"); }
  std::optional<int> replacePromptForOperation(QXZipOperation*, const QString& fileName) override {
    add("replace " + fileName);
    return next();
  }
  std::optional<int> replacePromptForOperation(QXZipOperation*, const QString& caption, const QString& message,
                                               const QString&, bool multiple) override {
    // Caption and title stay out of the line, so tests match on the message and the multiple flag
    // alone.
    add("duplicate " + message + (multiple ? " (multiple)" : ""));
    (void)caption;
    return next();
  }
  void answer(int code) {
    std::lock_guard lock(mutex_);
    answers_.push_back(code);
  }
  void add(const QString& call) {
    std::lock_guard lock(mutex_);
    calls_ << call;
  }
  QStringList calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }
  QStringList callsStartingWith(const QString& prefix) const {
    QStringList out;
    // calls() hands back a copy made under the lock, so the filter runs unlocked; locking here as
    // well would deadlock.
    for (const QString& c : calls())
      if (c.startsWith(prefix)) out << c;
    return out;
  }

 private:
  std::optional<int> next() {
    std::lock_guard lock(mutex_);
    if (answers_.empty()) {
      // ADD_FAILURE does not stop the test, so the operation still gets a code and can run to its
      // end.
      ADD_FAILURE() << "a prompt with no answer queued";
      return 5;
    }
    const int a = answers_.front();
    answers_.pop_front();
    return a;
  }
  mutable std::mutex mutex_;
  QStringList calls_;
  std::deque<int> answers_;
};

}  // namespace quova
