// The tests' cloud picker: it answers from a script of answers (none left: cancelled) and records what
// it was shown.
#pragma once

#include <QStringList>
#include <deque>

#include "program/controller/cloud/CloudWindows.h"

namespace quova {

class ScriptedCloudPicker final : public CloudPicker {
 public:
  struct Answer {
    int result = kResultOpen;
    QList<PickerItemRef> items;
  };
  void answer(Answer a) { answers_.push_back(std::move(a)); }
  void show(const QString& cloudName, const QString& accountIdentifier,
            std::function<void(int, QList<PickerItemRef>)> done) override {
    shown << cloudName + " " + accountIdentifier;
    Answer a;
    if (!answers_.empty()) a = answers_.front(), answers_.pop_front();
    else a.result = 0;
    done(a.result, a.items);
  }
  QStringList shown;

 private:
  std::deque<Answer> answers_;
};

}  // namespace quova
