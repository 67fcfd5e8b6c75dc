// A folder picker for the duplicate finder's tests: answers each show from a queue (nothing queued:
// code 0, no folders) and records the clouds and accounts it was asked for.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>

#include "core/cloud/DffFolderPicker.h"

namespace quova {

class ScriptedDffFolderPicker final : public DffFolderPicker {
 public:
  struct Answer {
    int code = kChosen;
    QList<DffPickedFolder> folders;
  };
  void show(const QString& cloudName, const QString& accountIdentifier, std::function<void(int, QList<DffPickedFolder>)> done) override {
    asked << cloudName;
    askedAccounts << accountIdentifier;
    if (answers.empty()) return done(0, {});
    Answer a = answers.front();
    answers.pop_front();
    done(a.code, a.folders);
  }
  std::deque<Answer> answers;
  QStringList asked;
  QStringList askedAccounts;
};

}  // namespace quova
