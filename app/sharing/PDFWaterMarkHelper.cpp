// The layer is a private temporary file; the source is only read until the new file takes its place.
#include "sharing/PDFWaterMarkHelper.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "sharing/PdfTools.h"
#include "shell/TemporaryFolders.h"

namespace quova {

// Reads the page sizes of the source, paints a layer with one page for each, and has that layer
// laid over the source into the target. The layer's temporary folder is removed on every return. A
// source that cannot be read ends as LeftAlone with `error` untouched.
PDFWaterMarkHelper::Result PDFWaterMarkHelper::addWaterMarkToPdf(const QString& source, const QString& target,
                                                                 const WatermarkText& mark, QString* error) {
  QList<PdfTools::Page> pages;
  QString why;
  if (PdfTools::inspect(source, &pages, &why) != PdfTools::State::Readable) return Result::LeftAlone;
  QList<QSizeF> sizes;
  // The sizes keep the page order, which pairs each layer page with its source page.
  for (const PdfTools::Page& p : pages) sizes << p.shownSize();
  const QString root = TemporaryFolders::directory();
  QTemporaryDir work((root.isEmpty() ? QDir::tempPath() : root) + "/qvWM.XXXXXX");
  if (!work.isValid()) {
    if (error) *error = QStringLiteral("no temporary folder could be made");
    return Result::Failed;
  }
  const QString layer = work.filePath("layer.pdf");
  if (!WatermarkPainter::writePdfLayer(sizes, mark, layer, error)) return Result::Failed;
  if (!PdfTools::overlay(source, layer, target, error)) return Result::Failed;
  return Result::Marked;
}

}  // namespace quova
