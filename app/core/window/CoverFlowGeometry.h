// Where the cover flow puts its covers: the focused cover large in the middle, the others smaller to
// its left and right, overlapping, each shaded more the further it is from the focus, with the title and
// kind of the focused cover below it. Pure geometry, so the widget only paints what this answers and
// hit-tests through it.
#pragma once

#include <QList>
#include <QRectF>
#include <QSizeF>

namespace quova::views {

struct CoverPlace {
  int index = -1;
  QRectF rect;         // the cover's square in the view
  double shade = 0.0;  // 0 (none) to 1 (black) laid over the cover
};

class CoverFlowGeometry {
 public:
  CoverFlowGeometry(QSizeF view, int count, int focused);

  int count() const { return count_; }
  int focused() const { return focused_; }
  // The side of the focused cover.
  double focusedSide() const;
  // The place of one cover (an empty rectangle for an index outside the items).
  CoverPlace place(int index) const;
  // The covers that show, in painting order: the farthest from the focus first, the focused last.
  QList<CoverPlace> paintOrder() const;
  // The cover under the point, the nearer to the focus winning where covers overlap; -1 for none.
  int cellIndexAtLocation(QPointF point) const;
  // The two text lines under the focused cover.
  QRectF titleRect() const;
  QRectF subtitleRect() const;

  // The focus after a key: Left, Right, Home, End (other keys keep it).
  enum class Key { Left, Right, Home, End };
  static int focusAfterKey(int focused, int count, Key key);

 private:
  QSizeF view_;
  int count_;
  int focused_;
};

}  // namespace quova::views
