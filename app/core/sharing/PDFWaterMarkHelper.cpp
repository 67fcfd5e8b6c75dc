// The layer is drawn in memory, one page for each shown page size; the source is only read until the
// new file takes its place.
#include "core/sharing/PDFWaterMarkHelper.h"

#include "core/sharing/PdfTools.h"

namespace quova {

PDFWaterMarkHelper::Result PDFWaterMarkHelper::addWaterMarkToPdf(const QString& source, const QString& target,
                                                                 const WatermarkText& mark, QString* error) {
  QString why;
  const PdfTools::Overlaid r = PdfTools::overlay(
      source, target, [&](const QList<QSizeF>& sizes, QString* e) { return WatermarkPainter::pdfLayer(sizes, mark, e); },
      &why);
  switch (r) {
    case PdfTools::Overlaid::Done: return Result::Marked;
    case PdfTools::Overlaid::NotReadable: return Result::LeftAlone;
    case PdfTools::Overlaid::Failed: break;
  }
  if (error) *error = why;
  return Result::Failed;
}

}  // namespace quova
