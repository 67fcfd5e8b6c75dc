// The numbers of the compression bar graph: the heights of the blue (uncompressed) and green
// (compressed) bars and of the floor shadow, and the points of each face, in the view's own y-up
// coordinates (origin at the lower left). The heights are whole points, truncated toward zero and
// held in range: an uncompressed size of 0 gives a green bar of 0, a huge ratio stops at the
// largest height, and a view too low for the bars (under 10 points) draws both at 0.
#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <cstdint>

namespace quova {

class BarGraphGeometry {
 public:
  // A graph made in code starts as if 10 bytes compressed to 9, in a view 35 points high.
  BarGraphGeometry();

  // Stores the size and derives every height from the view's height.
  void setUnzippedSize(uint64_t size, double viewHeight);
  // Stores the size; only the green bar's height follows.
  void setZippedSize(uint64_t size);

  uint64_t zippedSize() const { return zipped_; }
  uint64_t unzippedSize() const { return unzipped_; }
  float ratio() const { return ratio_; }
  uint32_t zippedHeight() const { return zippedHeight_; }
  uint32_t unzippedHeight() const { return unzippedHeight_; }
  uint32_t shadowHeight() const { return shadowHeight_; }
  uint32_t shadowInset() const { return shadowInset_; }

  // The floor shadow's polygon, its first point repeated at the end.
  QList<QPointF> shadowPolygon() const;

  // The faces of one bar standing on y = 0 (open polygons; a fill closes them). `r` is (x, y, w, h).
  static QList<QPointF> frontFace(const QRectF& r, float displacement);
  static QList<QPointF> topFace(const QRectF& r);
  static QList<QPointF> leftFace(const QRectF& r);
  static QList<QPointF> topHighlight(const QRectF& r);

  // The rectangles the two bars are drawn from.
  static constexpr double kGreenX = 89, kGreenWidth = 43, kBlueX = 40, kBlueWidth = 45;

 private:
  void updateRatio();
  uint64_t zipped_ = 9, unzipped_ = 10;
  float ratio_ = 0.9f;
  uint32_t zippedHeight_ = 22, unzippedHeight_ = 25, shadowHeight_ = 15, shadowInset_ = 31;
};

}  // namespace quova
