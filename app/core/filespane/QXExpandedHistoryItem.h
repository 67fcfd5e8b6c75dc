// One entry of the files pane's back and forward history: a history step over the pane's nodes.
#pragma once

#include <QList>
#include <memory>
#include <optional>

#include "core/filespane/QXBaseNode.h"
#include "core/viewrules/HistoryItem.h"

namespace quova {

using QXExpandedHistoryItem = HistoryItem<NodePtr>;
using HistoryItemPtr = std::shared_ptr<QXExpandedHistoryItem>;

}  // namespace quova
