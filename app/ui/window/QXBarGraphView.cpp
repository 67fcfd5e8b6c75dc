// The painter works in the graph's y-up coordinates (flipped once at the start). A gradient "at an
// angle" is a linear gradient across the face's bounding box in that direction; the floor shadow is
// its polygon alone, blurred by a radius of 4 and moved (-3, +1), drawn under the polygon's own fill.
#include "ui/window/QXBarGraphView.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace quova {

namespace {

QPainterPath openPath(const QList<QPointF>& points) {
  QPainterPath path;
  path.moveTo(points.value(0));
  for (qsizetype i = 1; i < points.size(); ++i) path.lineTo(points[i]);
  return path;
}

QColor rgb(int r, int g, int b, double alpha = 1) {
  QColor c(r, g, b);
  c.setAlphaF(float(alpha));
  return c;
}

QColor white(double alpha) { return rgb(255, 255, 255, alpha); }

void fillGradient(QPainter& p, const QPainterPath& path, const QList<std::pair<double, QColor>>& stops, double angle) {
  const QRectF box = path.boundingRect();
  const double rad = angle * M_PI / 180.0, dx = std::cos(rad), dy = std::sin(rad);
  const double half = (std::abs(box.width() * dx) + std::abs(box.height() * dy)) / 2;
  const QPointF c = box.center(), d(dx * half, dy * half);
  QLinearGradient g(c - d, c + d);
  for (const auto& [at, colour] : stops) g.setColorAt(at, colour);
  p.fillPath(path, g);
}

// A box blur run three times over the alpha of a premultiplied image comes close to a Gaussian.
void blurAlpha(QImage& image, int radius) {
  const int w = image.width(), h = image.height();
  std::vector<int> line(size_t(std::max(w, h)));
  auto pass = [&](bool horizontal) {
    const int n = horizontal ? w : h, lines = horizontal ? h : w;
    for (int l = 0; l < lines; ++l) {
      auto at = [&](int i) -> QRgb& {
        return reinterpret_cast<QRgb*>(image.scanLine(horizontal ? l : i))[horizontal ? i : l];
      };
      for (int i = 0; i < n; ++i) line[size_t(i)] = qAlpha(at(i));
      int sum = 0;
      for (int i = -radius; i <= radius; ++i) sum += (i >= 0 && i < n) ? line[size_t(i)] : 0;
      for (int i = 0; i < n; ++i) {
        const int a = sum / (2 * radius + 1);
        at(i) = qRgba(0, 0, 0, a);
        const int out = i - radius, in = i + radius + 1;
        if (out >= 0) sum -= line[size_t(out)];
        if (in < n) sum += line[size_t(in)];
      }
    }
  };
  for (int k = 0; k < 3; ++k) {
    pass(true);
    pass(false);
  }
}

}  // namespace

QXBarGraphView::QXBarGraphView(QWidget* parent) : QWidget(parent) {
  setObjectName("statBars");
  setMinimumWidth(136);
}

void QXBarGraphView::setUnzippedSize(uint64_t size) {
  geometry_.setUnzippedSize(size, height());
  update();
}

void QXBarGraphView::setZippedSize(uint64_t size) {
  geometry_.setZippedSize(size);
  update();
}

void QXBarGraphView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QTransform yUp(1, 0, 0, -1, 0, height());
  const BarGraphGeometry& g = geometry_;
  using G = BarGraphGeometry;

  // 1. The floor shadow: the polygon's fill casts a blurred shadow (-3, +1) of its own colour.
  {
    const QPainterPath floor = openPath(g.shadowPolygon());
    const int radius = 4;
    QImage shadow(size() + QSize(4 * radius, 4 * radius), QImage::Format_ARGB32_Premultiplied);
    shadow.fill(Qt::transparent);
    {
      QPainter sp(&shadow);
      sp.setRenderHint(QPainter::Antialiasing);
      sp.setTransform(yUp * QTransform::fromTranslate(2 * radius, 2 * radius));
      sp.translate(-3, 1);
      sp.fillPath(floor, QColor(0, 0, 0, 51));
    }
    blurAlpha(shadow, radius / 2);
    p.drawImage(QPoint(-2 * radius, -2 * radius), shadow);
    p.setTransform(yUp);
    p.fillPath(floor, QColor(0, 0, 0, 51));
  }
  p.setTransform(yUp);
  p.setBrush(Qt::NoBrush);

  // 2. The green bar (compressed).
  const double zh = g.zippedHeight();
  const QPainterPath gFront = openPath(G::frontFace(QRectF(G::kGreenX, 0, G::kGreenWidth, zh), 2));
  const QPainterPath gTop = openPath(G::topFace(QRectF(G::kGreenX, 2, G::kGreenWidth, zh)));
  const QPainterPath gLeft = openPath(G::leftFace(QRectF(G::kGreenX, 2, 0, zh)));
  fillGradient(p, gFront, {{0, rgb(100, 170, 73)}, {0.5, rgb(92, 157, 67)}, {1, rgb(83, 139, 62)}}, 290);
  fillGradient(p, gTop, {{0, rgb(66, 109, 50)}, {1, rgb(63, 106, 49, 0.9)}}, 290);
  fillGradient(p, gLeft, {{0, rgb(48, 75, 40)}, {1, rgb(62, 100, 47)}}, 270);
  QPen pen(rgb(66, 109, 50), 1);
  p.setPen(pen);
  p.drawPath(gTop);
  fillGradient(p, openPath(G::topHighlight(QRectF(G::kGreenX, zh + 2, G::kGreenWidth, 0))),
               {{0, white(0.35)}, {1, white(0.15)}}, 290);

  // 3. The blue bar (uncompressed), drawn over the green bar's left face; its front face is stroked
  // first, in the colour still set.
  const double uh = g.unzippedHeight();
  const QPainterPath bFront = openPath(G::frontFace(QRectF(G::kBlueX, 0, G::kBlueWidth, uh), 0));
  p.drawPath(bFront);
  const QPainterPath bTop = openPath(G::topFace(QRectF(G::kBlueX, 0, G::kBlueWidth, uh)));
  const QPainterPath bLeft = openPath(G::leftFace(QRectF(G::kBlueX, 0, 0, uh)));
  fillGradient(p, bFront, {{0, rgb(61, 111, 191)}, {0.5, rgb(47, 85, 147)}, {1, rgb(44, 77, 130)}}, 350);
  fillGradient(p, bTop, {{0, rgb(36, 60, 99)}, {1, rgb(38, 63, 103, 0.9)}}, 290);
  fillGradient(p, bLeft, {{0, rgb(26, 41, 65)}, {1, rgb(29, 41, 60)}}, 290);
  p.setPen(QPen(rgb(36, 60, 99), 1));
  p.drawPath(bTop);
  fillGradient(p, openPath(G::topHighlight(QRectF(G::kBlueX, uh, G::kBlueWidth, 0))),
               {{0, white(0.15)}, {1, white(0.05)}}, 290);
}

}  // namespace quova
