// Every conversion to a whole height goes through one saturating truncation, so no float that is
// infinite, not a number or out of the unsigned range reaches an integer conversion.
#include "core/window/BarGraphGeometry.h"

#include <cmath>
#include <limits>

namespace quova {

namespace {
// Derives the bar and shadow heights from two sizes and a view height, and gives the outlines to
// fill. setUnzippedSize recomputes everything, while setZippedSize reuses the blue height left by
// the last such call.
uint32_t wholePoints(double value) {
  if (!(value > 0)) return 0;  // also NaN
  if (value >= double(std::numeric_limits<uint32_t>::max())) return std::numeric_limits<uint32_t>::max();
  return uint32_t(std::trunc(value));
}
}  // namespace

BarGraphGeometry::BarGraphGeometry() = default;

void BarGraphGeometry::updateRatio() {
  // The zero test avoids a division by zero; the ratio may exceed 1 when the archive is larger
  // than its contents.
  ratio_ = unzipped_ == 0 ? 0.0f : float(zipped_) / float(unzipped_);
}

void BarGraphGeometry::setUnzippedSize(uint64_t size, double viewHeight) {
  unzipped_ = size;
  updateRatio();
  // The order matters, as each height feeds the next. A view of 35 with sizes 9 and 10 gives blue
  // 25, green 22 (from 22.5), shadow 15 and inset 31 (from 31.5).
  unzippedHeight_ = wholePoints(viewHeight - 10);
  zippedHeight_ = wholePoints(float(unzippedHeight_) * ratio_);
  shadowHeight_ = wholePoints(double(unzippedHeight_) * 0.6);
  // The inset shrinks as the shadow grows and stays 0 from a shadow height of 60 on.
  shadowInset_ = wholePoints(double(shadowHeight_) * -0.7 + 40 + 2);
}

void BarGraphGeometry::setZippedSize(uint64_t size) {
  zipped_ = size;
  updateRatio();
  zippedHeight_ = wholePoints(float(unzippedHeight_) * ratio_);
}

QList<QPointF> BarGraphGeometry::shadowPolygon() const {
  const double inset = shadowInset_, h = shadowHeight_;
  return {{38, 4}, {inset, h}, {inset + 45, h + 1}, {inset + 45 + 0.7 * h, 8}, {38, 4}};
}

QList<QPointF> BarGraphGeometry::frontFace(const QRectF& r, float d) {
  // h serves as the top edge without adding y, which holds only for a bar standing on y = 0.
  const double x = r.x(), y = r.y(), w = r.width(), h = r.height();
  return {{x, y}, {x - 2, h + d}, {x + w, h + d + 2}, {x + w + 1, d + 4}, {x, d}};
}

QList<QPointF> BarGraphGeometry::topFace(const QRectF& r) {
  const double x = r.x(), w = r.width(), t = r.y() + r.height();
  return {{x - 2, t - 1}, {x + w, t + 1}, {x + w - 6, t + 3}, {x - 5, t + 1}, {x - 2, t - 2}};
}

QList<QPointF> BarGraphGeometry::leftFace(const QRectF& r) {
  const double x = r.x(), y = r.y(), t = r.y() + r.height();
  return {{x - 6, t + 1}, {x - 4, y + 6}, {x, y}, {x - 2, t}, {x - 6, t + 1}};
}

QList<QPointF> BarGraphGeometry::topHighlight(const QRectF& r) {
  const double x = r.x(), y = r.y(), w = r.width();
  return {{x - 1, y - 2}, {x + w - 1, y}, {x + w - 1, y - 1}, {x - 1, y - 3}, {x - 1, y - 2}};
}

}  // namespace quova
