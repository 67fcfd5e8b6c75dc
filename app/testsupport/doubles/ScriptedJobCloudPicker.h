// The job wizard's cloud picker: answers each showing with the next queued pick (none: an empty pick
// of the cloud asked for) and records what was asked.
#pragma once

#include <QList>
#include <QStringList>
#include <functional>

#include "ui/backup/JobCloudPicker.h"

namespace quova {

class ScriptedJobCloudPicker final : public JobCloudPicker {
 public:
  void show(QWidget*, const QString& cloudName, const QString& identifier, Mode mode,
            std::function<void(const JobCloudPick&)> done) override {
    asked << QString("%1 %2 %3").arg(cloudName, identifier).arg(int(mode));
    JobCloudPick pick = answers.isEmpty() ? JobCloudPick{} : answers.takeFirst();
    if (pick.cloudName.isEmpty()) pick.cloudName = cloudName;
    done(pick);
  }
  QStringList asked;
  QList<JobCloudPick> answers;
};

}  // namespace quova
