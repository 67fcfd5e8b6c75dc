// The watermark geometry: width limits per direction and place, then the cell-centre tables.
#include "core/sharing/WatermarkLayout.h"

#include <algorithm>
#include <cmath>

namespace quova {

namespace {
// Works out size, start point and turn of a text line from plain numbers. fit() measures and
// shrinks the text against limitFor(), origin() then takes the measured size, and angle() gives
// the turn those origins assume, so all three need the same direction. The constant is the sine
// and cosine of 45 degrees: a length L along a diagonal covers kK * L in x and in y.
constexpr double kK = 0.7071067811865476;

// The width the text must not exceed.
double limitFor(QSizeF s, int placement, int direction, double textHeight) {
  const double d = WatermarkLayout::maxDiagonal(s);
  if (direction == 0) return s.width() - 40;
  if (direction != 2 && direction != 3) return s.height() - 40;
  // Places on the diagonal the text runs along get its full length, the two corners off it a
  // third, the rest two thirds. For a 600 x 900 surface and a height of 30 the limits are about
  // 818.5, 252.8 and 535.7.
  int which = 2;  // 0: D − h, 1: D/3 − h, 2: 2D/3 − h
  if (direction == 2) {
    if (placement == 2 || placement == 4 || placement == 6) which = 0;
    else if (placement == 0 || placement == 8) which = 1;
  } else {
    if (placement == 0 || placement == 4 || placement == 8) which = 0;
    else if (placement == 2 || placement == 6) which = 1;
  }
  const double base = which == 0 ? d : which == 1 ? d / 3 : 2 * d / 3;
  return base - textHeight;
}
}  // namespace

double WatermarkLayout::maxDiagonal(QSizeF surface) {
  const double s = std::min(surface.width(), surface.height());
  return std::sqrt(2 * s * s);
}

WatermarkLayout::Fit WatermarkLayout::fit(QSizeF surface, int placement, int direction, double startSize,
                                          const Measure& measure) {
  Fit f;
  f.pointSize = startSize;
  f.text = measure(startSize, true);
  const bool diagonal = direction == 2 || direction == 3;
  const double straightLimit = diagonal ? 0 : limitFor(surface, placement, direction, 0);
  // A diagonal limit depends on the text's height, so it is worked out again after each
  // measurement; a straight one stays fixed.
  auto limit = [&] { return diagonal ? limitFor(surface, placement, direction, f.text.height()) : straightLimit; };
  // The first step already changes to the system font. The size test ends the loop for text that
  // stays too wide: from 12 points it stops at 0.5.
  while (f.text.width() > limit() && f.pointSize >= 1.0) {
    f.pointSize -= 0.5;
    f.shrunk = true;
    f.text = measure(f.pointSize, false);
  }
  return f;
}

QPointF WatermarkLayout::origin(QSizeF surface, QSizeF text, int placement, int direction) {
  if (placement < 0 || placement > 8 || direction < 0 || direction > 3) return {0, 0};
  const double W = surface.width(), H = surface.height();
  const double w = text.width(), h = text.height();
  const double S = std::min(W, H), D = maxDiagonal(surface);
  // The width beyond a third of the diagonal; some diagonal places move the start back by it along
  // the baseline. With D about 848.5 and w = 400, e is about 117.2, a shift of about 82.8 in x and
  // y.
  const double e = std::max(0.0, w - D / 3);
  const int row = placement / 3, column = placement % 3;
  const double cx[3] = {S / 6, W / 2, W - S / 6};
  // Row 0 is the top row, and y grows upwards, so it has the largest y.
  const double cy[3] = {H - S / 6, H / 2, S / 6};
  if (direction == 0) {
    const double x[3] = {20, (W - w) / 2, W - w - 20};
    const double y[3] = {H - h - 20, (H - h) / 2, 20};
    return {x[column], y[row]};
  }
  if (direction == 1) {
    const double x[3] = {20, (W - h) / 2, W - h - 20};
    // This text runs downwards from its start, so the bottom row starts at w + 20 to end 20 above
    // the edge.
    const double y[3] = {H - 20, (H + w) / 2, w + 20};
    return {x[column], y[row]};
  }
  if (direction == 2) {
    switch (placement) {
      case 0: case 4: case 8: {
        const int i = placement / 4;
        // Steps back from the cell's centre by half the turned box, which centres the text there.
        return {cx[i] - kK * (w - h) / 2, cy[i] - kK * (w + h) / 2};
      }
      case 1: return {W / 2 - S / 6 - kK * e, 2 * H / 3 - kK * (e + h)};
      case 2: return {W - S / 3 - kK * e, 2 * H / 3 - kK * (e + h)};
      case 3: return {kK * h, H / 3};
      case 5: return {W - S / 3 - kK * e, H / 3 - kK * (e + h)};
      case 6: return {kK * h, 0};
      case 7: return {W / 2 - S / 6 + kK * h, 0};
      default: return {0, 0};
    }
  }
  switch (placement) {
    case 2: return {cx[2] - kK * (w + h) / 2, cy[0] + kK * (w - h) / 2};
    case 4: return {cx[1] - kK * (w + h) / 2, cy[1] + kK * (w - h) / 2};
    case 6: return {cx[0] - kK * (w + h) / 2, cy[2] + kK * (w - h) / 2};
    case 0: return {0, H - kK * h};
    case 1: return {W / 2 - S / 6, H - kK * h};
    case 3: return {0, 2 * H / 3 - kK * h};
    case 5: return {W - S / 3 - kK * (e + h), 2 * H / 3 + kK * e};
    case 7: return {W / 2 - S / 6 - kK * (e + h), H / 3 + kK * e};
    case 8: return {W - S / 3 - kK * (e + h), H / 3 + kK * e};
    default: return {0, 0};
  }
}

float WatermarkLayout::angle(int direction) {
  switch (direction) {
    case 1: return 4.712389f;
    case 2: return 0.7853982f;
    case 3: return 5.497787f;
    default: return 0.f;
  }
}

}  // namespace quova
