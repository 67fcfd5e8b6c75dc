// Times the picture tools on files made by the run script:
//   qv_pictures_bench resize DIR          every picture of DIR resized in place at size 3 (1280 x 1024)
//   qv_pictures_bench combine OUT PDF...  the PDF files combined into OUT
//   qv_pictures_bench watermark PDF OUT   PDF with a centred mark on every page, into OUT
//   qv_pictures_bench layer PDF OUT       the peer's ready layer: one page holding the mark for each
//                                         page of PDF, at its shown size
// Prints "<what>: <ms> ms".
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <cstdio>

#include "core/documents/WatermarkComposer.h"
#include "core/sharing/PDFWaterMarkHelper.h"
#include "core/sharing/PdfTools.h"
#include "core/sharing/QXCombineToPdfOperation.h"
#include "core/sharing/QXResizeOperation.h"
#include "core/sharing/WatermarkPainter.h"

using namespace quova;

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const QStringList args = app.arguments().mid(1);
  if (args.size() < 2) {
    std::fprintf(stderr, "usage: qv_pictures_bench resize DIR | combine OUT PDF... | watermark PDF OUT | layer PDF OUT\n");
    return 2;
  }
  const WatermarkText mark{"Quova benchmark", QColor(0, 0, 0, 128), WatermarkComposer::systemFont(25), 4, 2};
  QElapsedTimer timer;
  timer.start();
  bool ok = false;
  if (args[0] == "resize") {
    auto op = std::make_shared<QXResizeOperation>(nullptr, QStringList{args[1]}, 3);
    op->setBasePath(args[1]);
    op->setOverwriteFiles(true);
    op->setDisplayAlertOnError(false);
    ok = op->runHere();
  } else if (args[0] == "combine") {
    QString damaged, error;
    ok = QXCombineToPdfOperation::combineFiles(args.mid(2), args[1], &damaged, &error);
    if (!ok) std::fprintf(stderr, "%s\n", qPrintable(error));
  } else if (args[0] == "watermark" && args.size() == 3) {
    QString error;
    ok = PDFWaterMarkHelper::addWaterMarkToPdf(args[1], args[2], mark, &error) == PDFWaterMarkHelper::Result::Marked;
    if (!ok) std::fprintf(stderr, "%s\n", qPrintable(error));
  } else if (args[0] == "layer" && args.size() == 3) {
    QList<PdfTools::Page> pages;
    QString error;
    QList<QSizeF> sizes;
    if (PdfTools::inspect(args[1], &pages, &error) == PdfTools::State::Readable)
      for (const PdfTools::Page& p : pages) sizes << p.shownSize();
    const QByteArray layer = WatermarkPainter::pdfLayer(sizes, mark, &error);
    QFile out(args[2]);
    ok = !layer.isEmpty() && out.open(QIODevice::WriteOnly) && out.write(layer) == layer.size();
    if (!ok) std::fprintf(stderr, "no layer: %s\n", qPrintable(error));
  }
  std::printf("%s: %.1f ms\n", qPrintable(args[0]), timer.nsecsElapsed() / 1e6);
  return ok ? 0 : 1;
}
