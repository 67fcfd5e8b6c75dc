// Messages are kept under one mutex; the outcome is handed back at once, on the calling thread.
#include "testsupport/doubles/RecordingMailComposer.h"

namespace quova {

void RecordingMailComposer::setOutcome(MailOutcome outcome) {
  std::lock_guard lock(mutex_);
  outcome_ = outcome;
}

QList<MailMessage> RecordingMailComposer::messages() const {
  std::lock_guard lock(mutex_);
  return messages_;
}

int RecordingMailComposer::count() const {
  std::lock_guard lock(mutex_);
  return int(messages_.size());
}

void RecordingMailComposer::deliver(const MailMessage& message, std::function<void(MailOutcome, const QString&)> finished) {
  MailOutcome outcome;
  {
    std::lock_guard lock(mutex_);
    messages_ << message;
    outcome = outcome_;
  }
  finished(outcome, {});
}

}  // namespace quova
