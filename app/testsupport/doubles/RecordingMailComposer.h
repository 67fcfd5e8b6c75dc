// The mail composer of the tests: it keeps the messages and answers a set outcome, so tests start no
// mail program.
#pragma once

#include <QList>
#include <mutex>

#include "platform/MailComposer.h"

namespace quova {

class RecordingMailComposer final : public MailComposer {
 public:
  void setOutcome(MailOutcome outcome);
  QList<MailMessage> messages() const;
  int count() const;

 protected:
  void deliver(const MailMessage& message, std::function<void(MailOutcome, const QString& refusal)> finished) override;

 private:
  mutable std::mutex mutex_;
  QList<MailMessage> messages_;
  MailOutcome outcome_ = MailOutcome::HandedToMailProgram;
};

}  // namespace quova
