// Several checked entries with different days left can only be taken out together: the date options
// are off and the remove option is chosen.
#include "core/deletion/DeletionScheduleListRules.h"

#include "core/deletion/DeletionExpiry.h"

namespace quova {

DeletionListControls DeletionScheduleListRules::controlsFor(const QList<int>& checkedDaysLeft) {
  DeletionListControls c;
  if (checkedDaysLeft.isEmpty()) return c;
  c.enabled = c.dateOptionsEnabled = c.changeOptionEnabled = true;
  const int first = checkedDaysLeft.first();
  c.daysText = QString::number(first);
  c.stepperValue = first;
  c.dateLabel = DeletionExpiry::dateStringForDays(first);
  for (int d : checkedDaysLeft) {
    if (d == first) continue;
    c.multipleDays = true;
    c.dateOptionsEnabled = c.changeOptionEnabled = false;
    c.daysText = "0";
    c.stepperValue = 0;
    c.dateLabel.clear();
    c.changeChosen = false;
    break;
  }
  return c;
}

DeletionListApply DeletionScheduleListRules::applyFor(bool changeChosen, bool multipleDays, const QString& daysText) {
  if (!changeChosen) return DeletionListApply::AskRemove;
  if (multipleDays) return DeletionListApply::RefreshOnly;
  if (!DeletionExpiry::daysFromText(daysText)) return DeletionListApply::EmptyDays;
  return DeletionListApply::Change;
}

}  // namespace quova
