// The prompt bubble: its outline for 80 x 56 with radius 5 and a 20 x 12 triangle (the tip at
// (39, 0), y up), the text centred in the body above the triangle, a wide message clipped by the view;
// screens of both of the wizard's bubbles.
#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QImage>

#include "testsupport/Screens.h"
#include "ui/vaultsend/QXPromptView.h"

using namespace quova;

namespace {

QList<QPointF> corners(const QPainterPath& path) {
  QList<QPointF> out;
  for (int i = 0; i < path.elementCount(); ++i) {
    const QPainterPath::Element e = path.elementAt(i);
    if (e.type == QPainterPath::MoveToElement || e.type == QPainterPath::LineToElement) out << QPointF(e.x, e.y);
    // An arc's end, where it meets the next line.
    if (e.type == QPainterPath::CurveToElement && i + 2 < path.elementCount())
      out << QPointF(path.elementAt(i + 2).x, path.elementAt(i + 2).y);
  }
  return out;
}

}  // namespace

TEST(PromptView, TheOutlineRunsAroundTheBodyAndThePointer) {
  const QPainterPath path = QXPromptView::bubblePath(80, 56, 5, 20, 12);
  const QList<QPointF> points = corners(path);
  // Start, left side, the tangent points of the arcs, the bottom with the pointer.
  for (QPointF p : {QPointF(1, 16), QPointF(1, 50), QPointF(6, 55), QPointF(74, 55), QPointF(79, 50), QPointF(79, 16),
                    QPointF(74, 11), QPointF(49, 11), QPointF(39, 0), QPointF(29, 11), QPointF(4, 11), QPointF(6, 11)})
    EXPECT_TRUE(std::any_of(points.begin(), points.end(), [&](QPointF q) { return (q - p).manhattanLength() < 0.01; }))
        << p.x() << "," << p.y();
  // The tip is the lowest point and the top edge runs at H - 1.
  const QRectF box = path.boundingRect();
  EXPECT_DOUBLE_EQ(box.top(), 0.0);
  EXPECT_NEAR(box.bottom(), 55.0, 0.01);
  EXPECT_NEAR(box.left(), 1.0, 0.01);
  EXPECT_NEAR(box.right(), 79.0, 0.01);
}

TEST(PromptView, TheTextIsCentredInTheBodyAndAWideOneIsClipped) {
  const QRectF text = QXPromptView::textBox(80, 56, 12, QSizeF(43.2, 17.6));
  EXPECT_DOUBLE_EQ(text.width(), 44);
  EXPECT_DOUBLE_EQ(text.height(), 18);
  EXPECT_DOUBLE_EQ(text.x(), 18);
  // Centred in the 44 points above the pointer: (56 - 12 - 18) / 2 + 12.
  EXPECT_DOUBLE_EQ(text.y(), 25);
  EXPECT_DOUBLE_EQ(text.center().y(), 12 + 44 / 2.0);
  const QRectF wide = QXPromptView::textBox(80, 56, 12, QSizeF(300, 18));
  EXPECT_LT(wide.x(), 0);

  QXPromptView bubble(QRect(0, 0, 80, 56), 5, 20, 12, "A message far wider than the bubble", 15);
  QImage image(80, 56, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  bubble.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  // Drawn inside the view only: the corners outside the outline stay clear.
  EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
  EXPECT_EQ(qAlpha(image.pixel(0, 55)), 0);
  EXPECT_GT(qAlpha(image.pixel(40, 20)), 0);
}

TEST(PromptView, Screens) {
  QXPromptView copied(QRect(0, 0, 80, 56), 5, 20, 12, "Copied", 15);
  qvtest::SaveScreens(&copied, "vaultsend-bubble-copied");
  QXPromptView empty(QRect(0, 0, 200, 46), 5, 20, 12, "Filename cannot be empty", 15);
  qvtest::SaveScreens(&empty, "vaultsend-bubble-filename");
  EXPECT_EQ(copied.message(), "Copied");
  EXPECT_EQ(empty.size(), QSize(200, 46));
}
