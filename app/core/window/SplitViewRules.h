// The rules of the window's split view of two stacked panes (y grows downward): the divider is never
// drawn, is 0 thick, is grabbed 14 points above where it lies, and stays at least 183 from the top and
// 110 from the bottom; after a resize the top pane keeps 183 and the bottom pane 110.
#pragma once

#include <QRectF>

namespace quova::splitview {

constexpr qreal kTopMinimum = 183;
constexpr qreal kBottomMinimum = 110;
constexpr qreal kGrabExtent = 14;
constexpr qreal kDividerThickness = 0;

// The rect the pointer grabs the divider in: the drawn rect grown 14 upward; none while hidden.
QRectF effectiveDividerRect(const QRectF& drawn, bool hidden);
// The divider's position limited to [183, height − 110].
qreal constrainDivider(qreal proposed, qreal height);

struct Frames {
  QRectF top, bottom;
};
// The panes after the split view went from oldHeight to split.height(), given the frames the panes took
// when they adjusted themselves.
Frames resizeSubviews(const Frames& adjusted, const QRectF& split, qreal oldHeight, qreal thickness = kDividerThickness);

}  // namespace quova::splitview
