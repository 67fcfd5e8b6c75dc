// Plain rectangle arithmetic: the same frame and screens always give the same place.
#include "core/window/WindowPlacement.h"

#include <algorithm>

namespace quova::WindowPlacement {

namespace {
// The frame moved so that all of it lies on the screen; one larger than the screen keeps its size
// and its top-left corner (the title bar) goes to the screen's.
QRect keepInside(QRect frame, const QRect& screen) {
  frame.moveLeft(std::clamp(frame.left(), screen.left(), std::max(screen.left(), screen.right() - frame.width() + 1)));
  frame.moveTop(std::clamp(frame.top(), screen.top(), std::max(screen.top(), screen.bottom() - frame.height() + 1)));
  return frame;
}
}  // namespace

QRect screenOf(const QRect& frame, const QList<QRect>& screens) {
  if (screens.isEmpty()) return {};
  QRect best = screens.first();
  qint64 bestArea = 0;
  for (const QRect& s : screens) {
    const QRect common = s.intersected(frame);
    const qint64 area = qint64(common.width()) * common.height();
    if (area > bestArea) {
      best = s;
      bestArea = area;
    }
  }
  return best;
}

QRect placeFrame(const QRect& saved, int windowCount, const QList<QRect>& screens, const QSize& fallbackSize) {
  if (screens.isEmpty()) return saved.isValid() ? saved : QRect(QPoint(0, 0), fallbackSize);
  const QRect screen = screenOf(saved, screens);
  QRect frame = saved;
  if (!frame.isValid()) {
    frame = QRect(QPoint(0, 0), fallbackSize);
    frame.moveCenter(screen.center());
  }
  frame = keepInside(frame, screen);
  for (int i = 1; i < windowCount; ++i) {
    QRect next = frame.translated(kCascadeStep);
    if (!screen.contains(next)) next = keepInside(next.translated(screen.topLeft() - next.topLeft()), screen);
    frame = next;
  }
  return frame;
}

}  // namespace quova::WindowPlacement
