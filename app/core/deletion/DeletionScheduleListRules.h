// The schedule list's rules over the checked entries: what its controls show after a change of the
// checked rows, and what the apply button does.
#pragma once

#include <QList>
#include <QString>

namespace quova {

struct DeletionListControls {
  bool enabled = false;         // every control of the options box
  bool dateOptionsEnabled = false;
  bool changeOptionEnabled = false;
  bool changeChosen = true;     // else the remove option is chosen
  bool multipleDays = false;    // the checked entries have different days left
  QString daysText;             // the days field ("" leaves it as it is)
  int stepperValue = 0;
  QString dateLabel;
};

enum class DeletionListApply { AskRemove, RefreshOnly, EmptyDays, Change };

struct DeletionScheduleListRules {
  // `checkedDaysLeft`: the days left of the checked entries, in row order.
  static DeletionListControls controlsFor(const QList<int>& checkedDaysLeft);
  static DeletionListApply applyFor(bool changeChosen, bool multipleDays, const QString& daysText);
};

}  // namespace quova
