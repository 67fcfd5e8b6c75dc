// The zip bar's disc-usage ring in burn mode: the empty-disc picture with a ring over it that grows
// clockwise from twelve o'clock as the archive fills the disc, blue up to 100 % and red past it. A
// capacity of 0 shows an empty ring.
#pragma once

#include <QColor>
#include <QPainterPath>
#include <QPixmap>
#include <QWidget>

namespace quova {

class QXDiscView : public QWidget {
  Q_OBJECT
 public:
  explicit QXDiscView(QWidget* parent = nullptr);

  qint64 percentage() const { return percentage_; }
  qint64 discSize() const { return discSize_; }
  qint64 usedDiscSize() const { return usedDiscSize_; }
  // Each setter redraws; the two sizes also recompute the percentage.
  void setPercentage(qint64 percentage);
  void setDiscSize(qint64 bytes);
  void setUsedDiscSize(qint64 bytes);

  // used × 100 ÷ size, truncated (0 for a size of 0).
  static qint64 percentageFor(qint64 used, qint64 size);
  // The ring's end in whole degrees, counter-clockwise from three o'clock (90 is twelve o'clock).
  static int endAngle(qint64 percentage);
  static QColor fillColor(qint64 percentage);
  // The ring filled for the percentage in a view of that size with a disc picture that high.
  static QPainterPath ringPath(const QSizeF& view, qreal imageHeight, qint64 percentage);

  QSize sizeHint() const override { return QSize(44, 44); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QPixmap disc_;
  qint64 percentage_ = 0;
  qint64 discSize_ = 700000000;
  qint64 usedDiscSize_ = 0;
};

}  // namespace quova
