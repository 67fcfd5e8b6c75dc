// One segment of the archive window's view-type control: a checkable tool button whose checked state
// stands out from the bar in both looks. The style draws a checked button as pressed, a shade darker
// than its Button colour; in the light look that reads as selected, but in the dark look it sinks
// towards the bar and the raised segments beside it look the lit ones. In the dark look the checked
// segment is therefore drawn from a Button colour moved towards ButtonText, so it is the lightest.
#pragma once

#include <QToolButton>

namespace quova {

class ViewSegmentButton final : public QToolButton {
  Q_OBJECT
 public:
  using QToolButton::QToolButton;
  // The palette a segment is drawn with: `palette` itself, or for a checked segment in the dark look
  // the lighter Button colour.
  static QPalette drawingPalette(const QPalette& palette, bool checked);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace quova
