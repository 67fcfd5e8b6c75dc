// The icon grid's stepping over items the cloud picker does not allow, as pure functions over the
// number of items and an "allowed" test. Outside the picker every item is allowed.
#pragma once

#include <QList>
#include <functional>

namespace quova::views {

using Allowed = std::function<bool(int index)>;
constexpr int kNotFound = -1;

// The indexes from the smaller of the two to the larger, both included, that are allowed.
QList<int> indexSetFromIndex(int from, int to, const Allowed& allowed);
// The next allowed item from `index` in steps of `count`; at an edge the search turns round and goes
// on the other way from the last index inside. kNotFound when there is none.
int indexOfItemAfterIndex(int index, int count, int itemCount, const Allowed& allowed);

enum class Arrow { Up, Down, Left, Right };
// The selection after the grid moved it with an arrow: `selected` is the grid's selection (sorted),
// `perRow` the items of a row. With Shift (and several allowed) the range from the last selected to the
// found item joins the allowed selection.
QList<int> stepSelection(const QList<int>& selected, Arrow arrow, bool shift, int perRow, int itemCount,
                         const Allowed& allowed);

}  // namespace quova::views
