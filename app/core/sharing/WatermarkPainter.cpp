// Measuring happens on the surface drawn on, at 72 dots per inch, so that the layout's points are the
// picture's pixels and the PDF page's points.
#include "core/sharing/WatermarkPainter.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>
#include <cmath>

#include "core/documents/WatermarkComposer.h"
#include "core/sharing/WatermarkLayout.h"

namespace quova {

namespace {

// Draws a text mark on pictures and PDF pages through one shared path: place() measures, fits and
// positions the text for a device, and drawMark() turns the result into painter calls. The device
// must be at 72 dots per inch before place() runs, because font metrics depend on its resolution.
// For images that is 72 / 0.0254, rounded to 2835 dots per metre.
constexpr int k72DpiDotsPerMeter = 2835;

double startSizeOf(const QFont& font) {
  // A font set in pixels reports no positive point size; its pixel size serves instead, as both
  // units are equal at 72 dots per inch.
  if (font.pointSizeF() > 0) return font.pointSizeF();
  return font.pixelSize() > 0 ? font.pixelSize() : 25.0;
}

QFont fontAt(const QFont& callerFont, double size, bool callerOwn) {
  QFont f = callerOwn ? callerFont : WatermarkComposer::systemFont(size);
  f.setPointSizeF(size);
  return f;
}

struct Placed {
  WatermarkLayout::Fit fit;
  QFont font;
  QPointF origin;  // y up
  double descent = 0;
};

Placed place(QSizeF surface, const WatermarkText& mark, QPaintDevice* device) {
  Placed p;
  auto measure = [&](double size, bool own) {
    const QFontMetricsF metrics(fontAt(mark.font, size, own), device);
    return QSizeF(metrics.horizontalAdvance(mark.text), metrics.height());
  };
  p.fit = WatermarkLayout::fit(surface, mark.placement, mark.direction, startSizeOf(mark.font), measure);
  // Rebuilds the font of the last measurement: the caller's if the first size fitted, else the
  // system font. Another font here would not match the measured box.
  p.font = fontAt(mark.font, p.fit.pointSize, !p.fit.shrunk);
  p.origin = WatermarkLayout::origin(surface, p.fit.text, mark.placement, mark.direction);
  p.descent = QFontMetricsF(p.font, device).descent();
  return p;
}

void drawMark(QPainter& painter, QSizeF surface, const WatermarkText& mark, const Placed& p, bool fromLineBox) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  // The layout counts y upwards and the painter downwards: on a height of 800, y = 20 becomes 780.
  // The angle changes sign for the same reason, so direction 2 is drawn at -45 degrees.
  painter.translate(p.origin.x(), surface.height() - p.origin.y());
  painter.rotate(-double(WatermarkLayout::angle(mark.direction)) * 180.0 / M_PI);
  painter.setFont(p.font);
  painter.setPen(mark.color);
  // Text is drawn from its baseline; raising it by the descent puts the bottom of the line box on
  // the origin instead.
  painter.drawText(QPointF(0, fromLineBox ? -p.descent : 0), mark.text);
  painter.restore();
}

}  // namespace

QRectF WatermarkPainter::layoutOnImage(QSizeF surface, const WatermarkText& mark, QSizeF* textSize) {
  // Nothing is drawn on this pixel; it lends the metrics the same resolution imageWatermark()
  // uses.
  QImage probe(1, 1, QImage::Format_ARGB32_Premultiplied);
  probe.setDotsPerMeterX(k72DpiDotsPerMeter);
  probe.setDotsPerMeterY(k72DpiDotsPerMeter);
  const Placed p = place(surface, mark, &probe);
  if (textSize) *textSize = p.fit.text;
  return QRectF(p.origin, p.fit.text);
}

QImage WatermarkPainter::imageWatermark(const QImage& image, const WatermarkText& mark) {
  QImage canvas = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  if (canvas.isNull()) return {};
  // Kept so that the result has the picture's own resolution again once the painter has ended.
  const int dpmX = image.dotsPerMeterX(), dpmY = image.dotsPerMeterY();
  canvas.setDotsPerMeterX(k72DpiDotsPerMeter);
  canvas.setDotsPerMeterY(k72DpiDotsPerMeter);
  const QSizeF surface(canvas.width(), canvas.height());
  {
    QPainter painter(&canvas);
    const Placed p = place(surface, mark, &canvas);
    drawMark(painter, surface, mark, p, true);
  }
  canvas.setDotsPerMeterX(dpmX);
  canvas.setDotsPerMeterY(dpmY);
  return canvas;
}

QByteArray WatermarkPainter::pdfLayer(const QList<QSizeF>& pageSizes, const WatermarkText& mark, QString* error) {
  if (pageSizes.isEmpty()) {
    if (error) *error = QStringLiteral("the document has no pages");
    return {};
  }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QPdfWriter writer(&buffer);
  writer.setResolution(72);
  writer.setPageMargins(QMarginsF(0, 0, 0, 0));
  // Set before begin(), which opens the first page. ExactMatch keeps the given size rather than
  // taking a near standard one.
  writer.setPageSize(QPageSize(pageSizes.first(), QPageSize::Point, QString(), QPageSize::ExactMatch));
  QPainter painter;
  if (!painter.begin(&writer)) {
    if (error) *error = QStringLiteral("the watermark layer could not be made");
    return {};
  }
  for (qsizetype i = 0; i < pageSizes.size(); ++i) {
    if (i > 0) {
      // The new size takes effect with the next page, so it must come before newPage().
      writer.setPageSize(QPageSize(pageSizes[i], QPageSize::Point, QString(), QPageSize::ExactMatch));
      writer.newPage();
    }
    // Fitted anew for each page, so a small page may get smaller text than a large one.
    const Placed p = place(pageSizes[i], mark, &writer);
    drawMark(painter, pageSizes[i], mark, p, false);
  }
  // Ending the painter writes the rest of the PDF into the buffer, so bytes is complete only after
  // this.
  painter.end();
  buffer.close();
  if (bytes.isEmpty() && error) *error = QStringLiteral("the watermark layer could not be made");
  return bytes;
}

}  // namespace quova
