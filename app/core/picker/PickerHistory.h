// The folders a picker entered, with back and forward: an item equal to one already in the history
// moves the index to the first such entry instead of being added; entering a folder drops the entries
// after the current one first. Items are equal when they are the same entry of the same service.
#pragma once

#include <QList>

#include "core/cloud/QXPickerItem.h"

namespace quova::picker {

bool sameItem(const PickerItemRef& a, const PickerItemRef& b);

class PickerHistory {
 public:
  void clear();
  // Records the folder as the current one.
  void record(const PickerItemRef& folder);
  // Drops the entries after the current index (before entering a folder).
  void dropForward();
  bool canGoBack() const { return index_ != -1 && index_ != 0; }
  bool canGoForward() const { return index_ != -1 && index_ != int(items_.size()) - 1; }
  const PickerItemRef* back() const { return canGoBack() ? &items_[index_ - 1] : nullptr; }
  const PickerItemRef* forward() const { return canGoForward() ? &items_[index_ + 1] : nullptr; }
  int index() const { return index_; }
  const QList<PickerItemRef>& items() const { return items_; }

 private:
  QList<PickerItemRef> items_;
  int index_ = -1;
};

}  // namespace quova::picker
