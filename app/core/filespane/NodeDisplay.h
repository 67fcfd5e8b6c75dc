// What the pane's models show of a node: the columns of the lists (Name, Date Modified, Size, Kind), the
// theme icon of its type at once, and its thumbnail once one has been made.
#pragma once

#include <QIcon>
#include <QVariant>

#include "core/filespane/QXBaseNode.h"

namespace quova::NodeDisplay {

enum Column { Name = 0, DateModified = 1, Size = 2, Kind = 3, ColumnCount = 4 };
// The role that answers the node itself (a QXBaseNode*).
constexpr int NodeRole = Qt::UserRole + 1;

QString columnTitle(int column);
QVariant data(const QXBaseNode& node, int column, int role);
// The type's icon from the theme, by name only (no file is read).
QIcon typeIcon(const QXBaseNode& node);

}  // namespace quova::NodeDisplay
