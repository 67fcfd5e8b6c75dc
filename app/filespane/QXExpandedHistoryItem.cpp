// Roots are compared as nodes: the same object.
#include "filespane/QXExpandedHistoryItem.h"

namespace quova {

bool QXExpandedHistoryItem::isEqualTo(const QXExpandedHistoryItem& other) const {
  if (this == &other) return true;
  if (viewType != other.viewType) return false;
  if (!rootNode || rootNode != other.rootNode) return false;
  return navigationIndexPath == other.navigationIndexPath;
}

}  // namespace quova
