// One step of a navigation history, over the archive's entries or the files pane's nodes: the view type
// shown, the folder shown, the column view's selection path (view type 2 only) and the folder that
// search and moving start from. Two steps are equal when their view types and folders are (a step
// without a folder equals none) and their selection paths are both missing or equal; the filter folder
// is not compared. The folders are held, so a step outlives a change of the tree until it is re-attached.
#pragma once

#include <QList>
#include <QtGlobal>
#include <optional>

namespace quova {

template <class Ptr>
struct HistoryItem {
  qint64 viewType = 0;
  Ptr root;
  std::optional<QList<int>> navigationIndexPath;
  Ptr filter;

  bool isEqualTo(const HistoryItem& other) const {
    if (this == &other) return true;
    if (viewType != other.viewType || !root || root != other.root) return false;
    return navigationIndexPath == other.navigationIndexPath;
  }
};

}  // namespace quova
