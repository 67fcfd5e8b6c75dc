// The focused cover takes about half the height; side covers are 60 % of it, the first one 80 % of a
// focused side away from the centre and each next one a third of a side further, so many of them fit.
#include "core/window/CoverFlowGeometry.h"

#include <algorithm>
#include <cmath>

namespace quova::views {

namespace {
// Lays out a row of covers around a focused one, and answers painting, clicks and keys from the
// same numbers. place() computes one cover, paintOrder() stacks the visible ones, and
// cellIndexAtLocation() reads that stack backwards.
constexpr double kSideScale = 0.6;
constexpr double kFirstOffset = 0.8;
constexpr double kStep = 0.33;
constexpr double kTextLine = 18;
}  // namespace

// focused_ is always a valid index, or -1 when there are no covers.
CoverFlowGeometry::CoverFlowGeometry(QSizeF view, int count, int focused)
    : view_(view), count_(std::max(0, count)), focused_(count_ == 0 ? -1 : std::clamp(focused, 0, count_ - 1)) {}

double CoverFlowGeometry::focusedSide() const {
  // A view of 600 by 352 gives 240 by either limit; a tiny view still gets 16.
  return std::max(16.0, std::min((view_.height() - 2 * kTextLine - 16) * 0.8, view_.width() * 0.4));
}

CoverPlace CoverFlowGeometry::place(int index) const {
  CoverPlace out;
  if (index < 0 || index >= count_) return out;
  out.index = index;
  const double side = focusedSide();
  const double centreX = view_.width() / 2;
  const double baseY = 8 + side;  // covers stand on one line
  const int d = index - focused_;
  if (d == 0) {
    out.rect = QRectF(centreX - side / 2, baseY - side, side, side);
    return out;
  }
  const double small = side * kSideScale;
  // With a side of 240 the first neighbour's centre lies 192 away and the second's 271.2.
  const double offset = side * (kFirstOffset + kStep * (std::abs(d) - 1));
  const double x = d < 0 ? centreX - offset - small / 2 : centreX + offset - small / 2;
  out.rect = QRectF(x, baseY - small, small, small);
  // Shade grows from 0.25 by 0.08 a step and stops at 0.75 from the eighth cover on.
  out.shade = std::min(0.75, 0.25 + 0.08 * (std::abs(d) - 1));
  return out;
}

QList<CoverPlace> CoverFlowGeometry::paintOrder() const {
  QList<CoverPlace> out;
  if (count_ == 0) return out;
  const QRectF viewRect(QPointF(0, 0), view_);
  const int reach = count_;
  // Goes from the farthest to the nearest, so nearer covers overlap farther ones; indexes outside
  // the list are dropped by the test below.
  for (int d = reach; d >= 1; --d) {
    for (const int i : {focused_ - d, focused_ + d}) {
      const CoverPlace p = place(i);
      if (p.index >= 0 && p.rect.intersects(viewRect)) out << p;
    }
  }
  out << place(focused_);
  return out;
}

int CoverFlowGeometry::cellIndexAtLocation(QPointF point) const {
  const QList<CoverPlace> order = paintOrder();
  // The last painted cover lies on top, so it is tried first.
  for (auto it = order.rbegin(); it != order.rend(); ++it)
    if (it->rect.contains(point)) return it->index;
  return -1;
}

QRectF CoverFlowGeometry::titleRect() const {
  const double top = 8 + focusedSide() + 6;
  return QRectF(0, top, view_.width(), kTextLine);
}

QRectF CoverFlowGeometry::subtitleRect() const { return titleRect().translated(0, kTextLine); }

int CoverFlowGeometry::focusAfterKey(int focused, int count, Key key) {
  // An empty list has no focus; otherwise Left and Right stop at the ends without wrapping.
  if (count <= 0) return -1;
  switch (key) {
    case Key::Left: return std::max(0, focused - 1);
    case Key::Right: return std::min(count - 1, focused + 1);
    case Key::Home: return 0;
    case Key::End: return count - 1;
  }
  return focused;
}

}  // namespace quova::views
