// The tests' cloud picker, which answers from a script of answers (none left: cancelled) and records
// what it was shown, and a progress window that records its calls.
#pragma once

#include <QStringList>
#include <deque>

#include "controller/cloud/CloudWindows.h"

namespace quova {

class ScriptedCloudPicker final : public CloudPicker {
 public:
  struct Answer {
    int result = kResultOpen;
    QList<QXPickerItemRef> items;
  };
  void answer(Answer a) { answers_.push_back(std::move(a)); }
  void show(const QString& cloudName, const QString& accountIdentifier,
            std::function<void(int, QList<QXPickerItemRef>)> done) override {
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

class RecordingProgressWindow final : public DownloadProgressWindow {
 public:
  void orderFront() override { calls << "orderFront"; }
  void hide() override { calls << "hide"; }
  QStringList calls;
};

}  // namespace quova
