// One step of a navigation history: the view type shown, the folder shown, the column view's selection
// path (view type 2 only) and the folder that search and moving start from. Two steps are equal when
// their view types and folders are, and their selection paths are both missing or equal; the filter
// folder is not compared. Entries are held, so a step outlives a change of the tree until it is
// re-attached.
#pragma once

#include <QList>
#include <optional>

#include "documents/QXZipEntry.h"

namespace quova {

struct QXHistoryItem {
  int viewType = 0;
  EntryPtr rootEntry;
  std::optional<QList<int>> navigationIndexPath;
  EntryPtr filterEntry;

  bool isEqualTo(const QXHistoryItem& other) const {
    if (this == &other) return true;
    if (viewType != other.viewType || !rootEntry || rootEntry != other.rootEntry) return false;
    return navigationIndexPath == other.navigationIndexPath;
  }
};

// The history of one pane: at most 50 steps and the index of the current one.
class NavigationHistory {
 public:
  static constexpr int kLimit = 50;

  void reset(const QXHistoryItem& item) {
    items_ = {item};
    index_ = 0;
  }
  // A new step after the current one: the forward steps go; past the limit the oldest goes and the index
  // stays on the new step.
  void push(const QXHistoryItem& item) {
    if (canGoForward()) items_.erase(items_.begin() + index_ + 1, items_.end());
    items_.append(item);
    if (items_.size() <= kLimit)
      ++index_;
    else
      items_.removeFirst();
  }
  bool canGoBack() const { return index_ != 0; }
  bool canGoForward() const { return index_ < int(items_.size()) - 1; }
  // The step moved to, or nothing at an end.
  const QXHistoryItem* back() { return canGoBack() ? &items_[--index_] : nullptr; }
  const QXHistoryItem* forward() { return canGoForward() ? &items_[++index_] : nullptr; }
  const QXHistoryItem* current() const { return items_.isEmpty() ? nullptr : &items_[index_]; }
  void replaceCurrent(const QXHistoryItem& item) {
    if (!items_.isEmpty()) items_[index_] = item;
  }
  QList<QXHistoryItem>& items() { return items_; }
  const QList<QXHistoryItem>& items() const { return items_; }
  int index() const { return index_; }
  void setIndex(int index) { index_ = index; }

 private:
  QList<QXHistoryItem> items_;
  int index_ = 0;
};

}  // namespace quova
