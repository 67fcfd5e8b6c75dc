// The job progress window's bar: a QProgressBar drawn from six images (the track's left cap, stretched
// middle and right cap, and the same three of the filled part). The background images' sizes fix the
// geometry of track and fill; the fill's left cap is always drawn whole, so a fill narrower than its
// two caps shows both caps side by side at the left end. The bar never animates.
#pragma once

#include <QImage>
#include <QProgressBar>

namespace quova {

class QXJobProgressIndicator : public QProgressBar {
  Q_OBJECT

 public:
  explicit QXJobProgressIndicator(QWidget* parent = nullptr);

  // The three pieces of a bar of the rectangle r; the right piece lies at the right end of this bar.
  QRect leftRectForBounds(const QRect& r) const;
  QRect midRectForBounds(const QRect& r) const;
  QRect rightRectForBounds(const QRect& r) const;
  // The fill's width for the current value (0 at or below the minimum).
  int fillWidth() const;
  // Sets the value (a percentage); redraws.
  void updateProgressIndicator(double value);

  QSize sizeHint() const override;

  struct Images {
    QImage backgroundLeft, backgroundMiddle, backgroundRight, fillLeft, fillMiddle, fillRight;
  };
  static const Images& images();

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace quova
