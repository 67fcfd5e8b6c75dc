// The name under an item of the icon views, drawn centred on at most two lines: a name wider than the
// label breaks at a word boundary, and the rest shows on the second line with an ellipsis in its
// middle when it is still too long. A selected label that is not being edited sits on a rounded
// highlight (radius 8) one or two lines high, in the selection colour of a key window or the paler
// one of a window in the background. One paint routine for every item, so a view of 100,000 items
// keeps no widget per item; the in-place editor is NameEditor. Both panes' icon views draw with it.
#pragma once

#include <QFont>
#include <QPalette>
#include <QRectF>
#include <QString>

class QPainter;

namespace quova {

struct IconLabelState {
  bool selected = false;
  bool keyWindow = true;
  bool editing = false;
};

struct IconLabelLayout {
  QString firstLine, secondLine;  // the second is empty for a name on one line
  bool twoLines = false;
  QRectF highlight;  // empty when none is drawn
  QRectF firstRect, secondRect;
};

class IconItemLabel {
 public:
  // The side insets of the text inside the label.
  static constexpr int kInset = 3;
  static IconLabelLayout layout(const QString& text, const QFont& font, const QRect& bounds, const IconLabelState& state);
  static void paint(QPainter* painter, const QString& text, const QFont& font, const QRect& bounds,
                    const QPalette& palette, const IconLabelState& state);
  static QColor textColor(const QPalette& palette, const IconLabelState& state);
  static QColor highlightColor(const QPalette& palette, const IconLabelState& state);
};

}  // namespace quova
