// The differences are taken in single precision, as the panes' frames are.
#include "core/window/SplitViewRules.h"

#include <algorithm>

namespace quova::splitview {

// Grows the area upwards only: y drops by kGrabExtent and the height gains the same, so the lower
// edge stays where it is drawn.
QRectF effectiveDividerRect(const QRectF& drawn, bool hidden) {
  if (hidden) return {};
  return QRectF(drawn.x(), drawn.y() - kGrabExtent, drawn.width(), drawn.height() + kGrabExtent);
}

// The lower pane's limit is applied last, so it wins when the height can't hold both minimums.
qreal constrainDivider(qreal proposed, qreal height) {
  return std::min(std::max(proposed, kTopMinimum), height - kBottomMinimum);
}

Frames resizeSubviews(const Frames& adjusted, const QRectF& split, qreal oldHeight, qreal thickness) {
  Frames f = adjusted;
  if (f.top.height() < kTopMinimum) {
    const float diff = float(kTopMinimum - f.top.height());
    f.top.setHeight(kTopMinimum);
    f.bottom.setHeight(f.bottom.height() - diff);
    f.bottom.moveTop(thickness + kTopMinimum);
    return f;
  }
  // Positive when the split gets shorter. Half of it is charged to the lower pane: from 500 to
  // 460, the estimate is 20 below its height.
  const float shrink = float(oldHeight - split.height());
  const qreal estimate = f.bottom.height() - 0.5 * shrink;
  if (estimate < kBottomMinimum - thickness) {
    f.bottom.setHeight(kBottomMinimum - thickness);
    f.bottom.moveTop(split.height() - f.bottom.height());
    f.top.setHeight(f.bottom.y() - 1);
  }
  return f;
}

}  // namespace quova::splitview
