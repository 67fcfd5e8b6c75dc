// The archive window's navigation history: its steps over the archive's entries, at most 50, and the
// index of the current one.
#pragma once

#include <QList>
#include <optional>

#include "core/documents/QXZipEntry.h"
#include "core/viewrules/HistoryItem.h"

namespace quova {

using QXHistoryItem = HistoryItem<EntryPtr>;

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
