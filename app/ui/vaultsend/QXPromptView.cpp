// Corners are tangent arcs, each from the current point towards a corner and on towards the next
// point; painting flips the y-up outline into the widget's y-down space (y' = H - y).
#include "ui/vaultsend/QXPromptView.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace quova {

namespace {

// A zero-length vector comes back as (0, 0), so a point that coincides with the corner causes no
// division by zero.
QPointF unit(QPointF v) {
  const double n = std::hypot(v.x(), v.y());
  return n > 0 ? v / n : QPointF();
}

// A circular arc of radius r tangent to the lines current→corner and corner→toward.
void arcFrom(QPainterPath& path, QPointF corner, QPointF toward, double r) {
  const QPointF p0 = path.currentPosition();
  const QPointF v1 = unit(p0 - corner), v2 = unit(toward - corner);
  // Rounding can push the dot product of two unit vectors just past 1 or -1, where acos returns
  // NaN; the clamp prevents that.
  const double cosTheta = std::clamp(v1.x() * v2.x() + v1.y() * v2.y(), -1.0, 1.0);
  const double theta = std::acos(cosTheta);
  // Parallel lines have no tangent arc: at an angle of 0 the tangent below would be 0 and d
  // infinite, so the path runs straight to the corner.
  if (theta < 1e-6 || std::abs(theta - M_PI) < 1e-6) return path.lineTo(corner);
  // Distance from the corner to both tangent points. At a right angle tan(45°) is 1, so d equals
  // r.
  const double d = r / std::tan(theta / 2);
  const QPointF t1 = corner + v1 * d, t2 = corner + v2 * d;
  // Bézier handle length for an arc sweeping π - theta; a right angle gives about 0.552 * r.
  const double handle = 4.0 / 3.0 * std::tan((M_PI - theta) / 4) * r;
  path.lineTo(t1);
  path.cubicTo(t1 - v1 * handle, t2 - v2 * handle, t2);
}

}  // namespace

QXPromptView::QXPromptView(const QRect& frame, double cornerRadius, double triangleWidth, double triangleHeight,
                           const QString& message, double fontSize, QWidget* parent)
    : QWidget(parent),
      cornerRadius_(cornerRadius),
      triangleWidth_(triangleWidth),
      triangleHeight_(triangleHeight),
      message_(message),
      fontSize_(fontSize) {
  setGeometry(frame);
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

QPainterPath QXPromptView::bubblePath(double W, double H, double r, double tw, double th) {
  QPainterPath p;
  p.moveTo(1, th + r - 1);
  p.lineTo(1, H - r - 1);
  arcFrom(p, {1, H - 1}, {r - 1, H - 1}, r);
  p.lineTo(W - r - 1, H - 1);
  arcFrom(p, {W - 1, H - 1}, {W - 1, H - r - 1}, r);
  p.lineTo(W - 1, th + r - 1);
  arcFrom(p, {W - 1, th - 1}, {W - r - 1, th - 1}, r);
  // With W = 200, tw = 20 and th = 12 the pointer leaves the body's edge at (109, 11), reaches its
  // tip at (99, 0) and returns at (89, 11).
  p.lineTo((W + tw) / 2 - 1, th - 1);
  p.lineTo(W / 2 - 1, 0);
  p.lineTo((W - tw) / 2 - 1, th - 1);
  p.lineTo(r - 1, th - 1);
  arcFrom(p, {1, th - 1}, {1, th + r - 1}, r);
  p.closeSubpath();
  return p;
}

QRectF QXPromptView::textBox(double W, double H, double th, QSizeF text) {
  const double w = std::ceil(text.width()), h = std::ceil(text.height());
  // The pointer's height is left out of the centring: H = 46, th = 12 and h = 18 give y = 8 + 12 =
  // 20.
  return QRectF((W - w) / 2, (H - th - h) / 2 + th, w, h);
}

QFont QXPromptView::messageFont() const {
  QFont f = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  // Qt accepts only pixel sizes above zero, hence the floor of 1.
  f.setPixelSize(std::max(1, int(std::lround(fontSize_))));
  f.setWeight(QFont::Light);
  return f;
}

void QXPromptView::paintEvent(QPaintEvent*) {
  const double W = width(), H = height();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QTransform flip(1, 0, 0, -1, 0, H);
  const QPainterPath path = flip.map(bubblePath(W, H, cornerRadius_, triangleWidth_, triangleHeight_));
  painter.setPen(QPen(QColor(197, 197, 197), 1));
  painter.drawPath(path);
  // Filling after the stroke covers the inner half of the outline.
  painter.fillPath(path, palette().color(QPalette::Button));
  const QFont font = messageFont();
  const QFontMetricsF metrics(font);
  const QRectF box = textBox(W, H, triangleHeight_, QSizeF(metrics.horizontalAdvance(message_), metrics.height()));
  // A y-up box starts at its lower edge, so its height is subtracted too: y = 20, h = 18, H = 46
  // gives a top of 8.
  const QRectF flipped(box.x(), H - box.y() - box.height(), box.width(), box.height());
  painter.setFont(font);
  painter.setPen(palette().color(QPalette::Text));
  painter.drawText(flipped, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, message_);
}

}  // namespace quova
