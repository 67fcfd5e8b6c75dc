// One entry of the files pane's back and forward history: the view type, the root shown, the node in
// focus and, for the column view, the selection's index path.
#pragma once

#include <QList>
#include <memory>
#include <optional>

#include "filespane/QXBaseNode.h"

namespace quova {

struct QXExpandedHistoryItem {
  qint64 viewType = 0;
  NodePtr rootNode;
  std::optional<QList<int>> navigationIndexPath;
  NodePtr filterNode;

  // The same view type, the same root (two items without one are not equal) and index paths both
  // absent or equal; the node in focus takes no part.
  bool isEqualTo(const QXExpandedHistoryItem& other) const;
};

using HistoryItemPtr = std::shared_ptr<QXExpandedHistoryItem>;

}  // namespace quova
