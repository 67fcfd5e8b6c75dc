// Draws a text watermark with the layout's rules: onto a copy of a picture (one point is one pixel;
// the origin is the lower-left corner of the text's line box), and as a PDF layer of one page per
// shown page size (the origin is the start of the baseline), which the PDF watermark lays over the
// source's pages of that size.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

namespace quova {

struct WatermarkText {
  QString text;
  QColor color;
  QFont font;
  int placement = 0;
  int direction = 0;
};

class WatermarkPainter {
 public:
  // The picture with the watermark drawn on it; the picture's own is left alone.
  static QImage imageWatermark(const QImage& image, const WatermarkText& mark);
  // Where the watermark's unrotated line box lies on a W x H surface, y up (for tests and checks).
  static QRectF layoutOnImage(QSizeF surface, const WatermarkText& mark, QSizeF* textSize = nullptr);
  // A PDF file's bytes with one page for each size, each holding only the watermark ("" on failure).
  static QByteArray pdfLayer(const QList<QSizeF>& pageSizes, const WatermarkText& mark, QString* error);
};

}  // namespace quova
