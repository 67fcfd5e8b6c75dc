// Where a one-line text watermark goes on a surface of W x H points, in the surface's own y-up
// coordinates (origin at the lower-left corner): the fit that shrinks the text in 0.5-point steps until
// it is no wider than its direction's limit, the origin for each of the nine places and four
// directions, and the angle the text is turned by (counter-clockwise). Pure functions: the text is
// measured by the caller's function, so images and PDF pages share the same rules.
#pragma once

#include <QPointF>
#include <QSizeF>
#include <functional>

namespace quova {

class WatermarkLayout {
 public:
  struct Fit {
    double pointSize = 0;  // the size the text is drawn at
    bool shrunk = false;   // true: drawn in the system font at pointSize, else in the caller's font
    QSizeF text;           // the last measured size
  };
  // Measures the text at a size: in the caller's font (callerFont) or in the system font.
  using Measure = std::function<QSizeF(double pointSize, bool callerFont)>;

  // √(2·S·S), S the shorter side.
  static double maxDiagonal(QSizeF surface);
  static Fit fit(QSizeF surface, int placement, int direction, double startSize, const Measure& measure);
  // The point where the unrotated text starts; (0, 0) for a placement or direction out of range.
  static QPointF origin(QSizeF surface, QSizeF text, int placement, int direction);
  // 0, 3π/2, π/4, 7π/4 for directions 0..3; 0 for any other.
  static float angle(int direction);
};

}  // namespace quova
