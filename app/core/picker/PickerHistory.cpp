/*
 * Keeps the entered folders in one list, with an index marking the current one, -1 while the list
 * is empty.
 */
#include "core/picker/PickerHistory.h"

namespace quova::picker {

bool sameItem(const PickerItemRef& a, const PickerItemRef& b) {
  // Two roots of one service are equal whatever their entry ids.
  if (a.cloudService() != b.cloudService() || a.isRoot() != b.isRoot()) return false;
  return a.isRoot() || a.entryId() == b.entryId();
}

void PickerHistory::clear() {
  items_.clear();
  index_ = -1;
}

void PickerHistory::record(const PickerItemRef& folder) {
  for (int i = 0; i < items_.size(); ++i) {
    if (sameItem(items_[i], folder)) {
      index_ = i;
      return;
    }
  }
  items_ << folder;
  index_ = int(items_.size()) - 1;
}

// At index 1 of 4 items, the last two go.
void PickerHistory::dropForward() {
  if (index_ < 0) return;
  while (items_.size() > index_ + 1) items_.removeLast();
}

}  // namespace quova::picker
