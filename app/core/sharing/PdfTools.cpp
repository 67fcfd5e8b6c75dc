// libqpdf reads pages, copies them, lays layers over them and checks what was written.
#include "core/sharing/PdfTools.h"

#include <fcntl.h>
#include <qpdf/JSON.hh>
#include <qpdf/Pl_Discard.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>
#include <unistd.h>

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QPdfWriter>
#include <QRandomGenerator>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

#include "core/sharing/PictureDensity.h"

namespace quova {

namespace {

void setError(QString* error, const QString& text) {
  if (error) *error = text;
}

std::string local(const QString& path) { return QFile::encodeName(path).toStdString(); }

// A page's crop box (inherited, else its media box) and its rotation, a quarter turn at a time.
PdfTools::Page pageOf(QPDFPageObjectHelper& page) {
  const QPDFObjectHandle::Rectangle box = page.getCropBox(true).getArrayAsRectangle();
  PdfTools::Page p;
  p.cropBox = QRectF(QPointF(std::min(box.llx, box.urx), std::min(box.lly, box.ury)),
                     QPointF(std::max(box.llx, box.urx), std::max(box.lly, box.ury)));
  QPDFObjectHandle rotate = page.getAttribute("/Rotate", false);
  // Brought into 0 to 359: -90 becomes 270 and 450 becomes 90. A value that is no quarter turn,
  // such as 45, counts as 0.
  int r = rotate.isInteger() ? int(rotate.getIntValue() % 360) : 0;
  if (r < 0) r += 360;
  p.rotate = (r % 90 == 0) ? r : 0;
  return p;
}

}  // namespace

// A quarter turn swaps the sides: a 200 by 300 crop box turned by 90 is shown 300 by 200.
QSizeF PdfTools::Page::shownSize() const {
  const QSizeF s = cropBox.size();
  return (rotate == 90 || rotate == 270) ? s.transposed() : s;
}

// Tells a file's state by opening it and walking its pages. libqpdf repairs much damage and only
// warns of it, so a warning counts as damage here, and so does a document without pages. `pages`
// is filled only when the answer is Readable.
PdfTools::State PdfTools::inspect(const QString& path, QList<Page>* pages, QString* error) {
  try {
    QPDF pdf;
    // Only keeps the warnings off the error output; they are still collected for anyWarnings().
    pdf.setSuppressWarnings(true);
    pdf.processFile(local(path).c_str());
    std::vector<QPDFPageObjectHelper> all = QPDFPageDocumentHelper(pdf).getAllPages();
    QList<Page> out;
    for (QPDFPageObjectHelper& page : all) out << pageOf(page);
    if (pdf.anyWarnings() || all.empty()) {
      setError(error, QStringLiteral("the file is damaged"));
      return State::Damaged;
    }
    if (pages) *pages = out;
    return State::Readable;
  } catch (const QPDFExc& e) {
    setError(error, QString::fromStdString(e.getMessageDetail()));
    // A file that needs a password is told apart by its error code. The handler for QPDFExc has to
    // stand before the general one, which would catch it too.
    return e.getErrorCode() == qpdf_e_password ? State::Locked : State::Damaged;
  } catch (const std::exception& e) {
    setError(error, QString::fromStdString(e.what()));
    return State::Damaged;
  }
}

QSizeF PdfTools::pageSizeForImage(const QImage& image, bool declared) {
  const int dpmX = image.dotsPerMeterX(), dpmY = image.dotsPerMeterY();
  // QImage carries a default density even when the file states none, so its numbers count only if
  // the caller found a declared one; otherwise a pixel is a point.
  const bool stored = declared && dpmX > 0 && dpmY > 0;
  // Dots per metre are whole numbers: 300 dpi is kept as 11811, which a near whole dpi is snapped back from.
  auto dpi = [](int dpm) {
    // 11811 gives 299.9994 and becomes 300, so 3000 pixels make 720 points. 1000 gives 25.4, too
    // far from a whole number, and stays.
    const double d = dpm * 0.0254;
    return std::abs(d - std::round(d)) < 0.05 ? std::round(d) : d;
  };
  const double dpiX = stored ? dpi(dpmX) : 72.0, dpiY = stored ? dpi(dpmY) : 72.0;
  return {image.width() * 72.0 / dpiX, image.height() * 72.0 / dpiY};
}

bool PdfTools::writeImagePdf(const QImage& image, bool declared, const QString& path, QString* error) {
  if (image.isNull()) {
    setError(error, QStringLiteral("There is no picture"));
    return false;
  }
  const QSizeF points = pageSizeForImage(image, declared);
  {
    QPdfWriter writer(path);
    writer.setResolution(72);
    writer.setPageSize(QPageSize(points, QPageSize::Point, QString(), QPageSize::ExactMatch));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter;
    if (!painter.begin(&writer)) {
      setError(error, QStringLiteral("the PDF file could not be made"));
      return false;
    }
    // Without this hint Qt's PDF output may store the picture as lossy JPEG.
    painter.setRenderHint(QPainter::LosslessImageRendering);
    painter.drawImage(QRectF(QPointF(0, 0), points), image);
    painter.end();
  }
  // The writer's scope has ended, so its file is closed and the size can be judged; the drawing
  // calls themselves return no error.
  if (QFileInfo(path).size() <= 0) {
    setError(error, QStringLiteral("the PDF file could not be written"));
    return false;
  }
  return true;
}

// Decides whether a JPEG can go into the PDF as it stands. It walks the markers to the frame
// header and accepts 8-bit pictures of one or three components, which is what the dictionary in
// writeJpegPdf() can describe; the others are drawn from their pixels.
bool PdfTools::jpegKeepsItsBytes(const QByteArray& jpeg) {
  const auto* d = reinterpret_cast<const unsigned char*>(jpeg.constData());
  const qsizetype n = jpeg.size();
  if (n < 4 || d[0] != 0xFF || d[1] != 0xD8) return false;
  // The markers up to the frame header: its precision and component count decide.
  qsizetype i = 2;
  while (i + 4 <= n) {
    if (d[i] != 0xFF) return false;
    const unsigned char marker = d[i + 1];
    if (marker == 0xFF) {
      ++i;
      continue;
    }
    // The length counts its own two bytes but not the marker's, hence the minimum of 2 here and
    // the step of 2 + length below.
    const qsizetype length = (qsizetype(d[i + 2]) << 8) | d[i + 3];
    if (length < 2 || i + 2 + length > n) return false;
    if (marker == 0xC0 || marker == 0xC1 || marker == 0xC2) {
      // With a length of 8 or more, the bytes up to i + 9 lie inside the segment already checked
      // against the end, so the precision (i + 4) and the component count (i + 9) can be read.
      if (length < 8) return false;
      const int precision = d[i + 4], components = d[i + 9];
      if (precision != 8 || (components != 1 && components != 3)) return false;
      break;
    }
    // Any other frame type (lossless, arithmetic, hierarchical) is drawn from its pixels.
    if ((marker >= 0xC3 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) || marker == 0xDA)
      return false;
    i += 2 + length;
  }
  if (i + 4 > n) return false;
  QBuffer buffer;
  buffer.setData(jpeg);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, "jpeg");
  // The PDF would show the bytes without the orientation stored beside them, so a picture that
  // needs turning is not kept as it is.
  return reader.canRead() && reader.transformation() == QImageIOHandler::TransformationNone;
}

// Wraps the JPEG bytes unchanged in a PDF of one page. `decoded` supplies the size, density and
// colour kind, so it must be the picture of these same bytes, and they must have passed
// jpegKeepsItsBytes(), because the dictionary states 8 bits and grey or RGB.
bool PdfTools::writeJpegPdf(const QByteArray& jpeg, const QImage& decoded, const QString& path, QString* error) {
  const QSizeF points = pageSizeForImage(decoded, PictureDensity::declared(jpeg));
  const bool grey = decoded.format() == QImage::Format_Grayscale8;  // how Qt gives one-component JPEGs
  try {
    QPDF pdf;
    pdf.emptyPDF();
    QPDFObjectHandle image = QPDFObjectHandle::newStream(&pdf);
    image.replaceDict(QPDFObjectHandle::parse(QString("<< /Type /XObject /Subtype /Image /Width %1 /Height %2 "
                                                      "/ColorSpace /%3 /BitsPerComponent 8 >>")
                                                  .arg(decoded.width())
                                                  .arg(decoded.height())
                                                  .arg(grey ? "DeviceGray" : "DeviceRGB")
                                                  .toStdString()));
    image.replaceStreamData(jpeg.toStdString(), QPDFObjectHandle::newName("/DCTDecode"), QPDFObjectHandle::newNull());
    // An image is drawn in a unit square, which the matrix scales to the page: 720 by 480 points
    // give "q 720.0000 0 0 480.0000 0 0 cm". Fixed notation is needed because PDF numbers have no
    // exponent form.
    const std::string draw = QString("q %1 0 0 %2 0 0 cm /Im0 Do Q")
                                 .arg(points.width(), 0, 'f', 4)
                                 .arg(points.height(), 0, 'f', 4)
                                 .toStdString();
    QPDFObjectHandle contents = QPDFObjectHandle::newStream(&pdf, draw);
    QPDFObjectHandle page = QPDFObjectHandle::parse(QString("<< /Type /Page /MediaBox [0 0 %1 %2] >>")
                                                        .arg(points.width(), 0, 'f', 4)
                                                        .arg(points.height(), 0, 'f', 4)
                                                        .toStdString());
    QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
    QPDFObjectHandle xobjects = QPDFObjectHandle::newDictionary();
    xobjects.replaceKey("/Im0", image);
    resources.replaceKey("/XObject", xobjects);
    page.replaceKey("/Resources", resources);
    page.replaceKey("/Contents", contents);
    QPDFPageDocumentHelper(pdf).addPage(QPDFPageObjectHelper(pdf.makeIndirectObject(page)), false);
    const std::string name = local(path);
    QPDFWriter writer(pdf, name.c_str());
    writer.write();
  } catch (const std::exception& e) {
    setError(error, QString::fromStdString(e.what()));
    return false;
  }
  return true;
}

bool PdfTools::writePicturePdf(const QByteArray& bytes, const QImage& decoded, const QString& path, QString* error) {
  if (jpegKeepsItsBytes(bytes)) return writeJpegPdf(bytes, decoded, path, error);
  return writeImagePdf(decoded, PictureDensity::declared(bytes), path, error);
}

// Makes an empty file in the target's own folder, so that replace() can rename it there. O_EXCL
// makes the open fail on an existing name, which leads to another random number, up to 100 tries;
// any other error ends the search. The caller owns the file and removes it on failure.
QString PdfTools::newFileBeside(const QString& target, QString* error) {
  const QFileInfo info(target);
  for (int attempt = 0; attempt < 100; ++attempt) {
    const QString candidate = QString("%1/.%2.%3.%4.part").arg(info.path(), info.fileName()).arg(getpid()).arg(QRandomGenerator::global()->generate());
    const int fd = ::open(local(candidate).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
      ::close(fd);
      return candidate;
    }
    if (errno != EEXIST) {
      setError(error, QString::fromLocal8Bit(strerror(errno)));
      return {};
    }
  }
  setError(error, QStringLiteral("no new file could be made"));
  return {};
}

// rename() puts the new file in place in one step, so the target is either the old file or the
// whole new one. On failure `made` is removed here, and callers need not do it.
bool PdfTools::replace(const QString& made, const QString& target, QString* error) {
  if (::rename(local(made).c_str(), local(target).c_str()) != 0) {
    // The error text is read before the file is removed, as the removal may change errno.
    setError(error, QString::fromLocal8Bit(strerror(errno)));
    QFile::remove(made);
    return false;
  }
  return true;
}

namespace {
// Content-stream tokens, parsed and dropped.
struct DiscardContents : QPDFObjectHandle::ParserCallbacks {
  void handleObject(QPDFObjectHandle) override {}
  void handleEOF() override {}
};
}  // namespace

// Reads a written file back in full: its linearization if it has one, its streams through a
// writing that goes nowhere, and each page's content tokens. Warnings are looked at last, so those
// raised by any of these steps fail the check.
bool PdfTools::check(const QString& path, QString* error, int* pages) {
  try {
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    pdf.processFile(local(path).c_str());
    if (pdf.isLinearized() && !pdf.checkLinearization()) {
      setError(error, QStringLiteral("the written PDF file's linearization does not pass its check"));
      return false;
    }
    QPDFWriter writer(pdf);
    Pl_Discard discard;
    writer.setOutputPipeline(&discard);
    // Makes the writer decode the streams it can instead of copying them, which is what brings
    // broken data to light.
    writer.setDecodeLevel(qpdf_dl_all);
    writer.write();
    std::vector<QPDFPageObjectHelper> all = QPDFPageDocumentHelper(pdf).getAllPages();
    DiscardContents contents;
    for (QPDFPageObjectHelper& page : all) page.parseContents(&contents);
    if (pdf.anyWarnings()) {
      setError(error, QString::fromStdString(pdf.getWarnings().front().what()));
      return false;
    }
    if (pages) *pages = int(all.size());
    return true;
  } catch (const std::exception& e) {
    setError(error, QString::fromStdString(e.what()));
    return false;
  }
}

int PdfTools::pageCount(const QString& path) {
  try {
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    pdf.processFile(local(path).c_str());
    return int(QPDFPageDocumentHelper(pdf).getAllPages().size());
  } catch (const std::exception&) {
    return -1;
  }
}

bool PdfTools::combine(const QStringList& pdfSources, const QString& target, QString* error, int* unreadable) {
  if (unreadable) *unreadable = -1;
  // Each source is read once: the same reading tells a locked or damaged one, as inspect() does.
  std::vector<std::unique_ptr<QPDF>> sources;
  std::vector<std::vector<QPDFPageObjectHelper>> sourcePages;
  int expectedPages = 0;
  for (qsizetype i = 0; i < pdfSources.size(); ++i) {
    try {
      auto in = std::make_unique<QPDF>();
      in->setSuppressWarnings(true);
      in->processFile(local(pdfSources[i]).c_str());
      std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(*in).getAllPages();
      if (in->anyWarnings() || pages.empty()) throw std::runtime_error("the file is damaged");
      expectedPages += int(pages.size());
      // Kept until the end: the copied pages still read their streams from these documents when
      // `out` is written.
      sources.push_back(std::move(in));
      sourcePages.push_back(std::move(pages));
    } catch (const QPDFExc& e) {
      if (unreadable) *unreadable = int(i);
      setError(error, QString::fromStdString(e.getMessageDetail()));
      return false;
    } catch (const std::exception& e) {
      if (unreadable) *unreadable = int(i);
      setError(error, QString::fromStdString(e.what()));
      return false;
    }
  }
  const QString made = newFileBeside(target, error);
  if (made.isEmpty()) return false;
  try {
    QPDF out;
    out.emptyPDF();
    QPDFPageDocumentHelper outPages(out);
    for (std::vector<QPDFPageObjectHelper>& pages : sourcePages)
      for (QPDFPageObjectHelper& page : pages) outPages.addPage(page, false);
    const std::string madeName = local(made);  // the writer keeps the pointer
    QPDFWriter writer(out, madeName.c_str());
    writer.setStaticID(false);
    writer.write();
  } catch (const std::exception& e) {
    QFile::remove(made);
    setError(error, QString::fromStdString(e.what()));
    return false;
  }
  int pages = -1;
  if (!check(made, error, &pages)) {
    QFile::remove(made);
    return false;
  }
  // check() judges the file by itself; the count shows that no page went missing. Sources of 2 and
  // 3 pages have to give 5.
  if (pages != expectedPages) {
    QFile::remove(made);
    setError(error, QString("The written PDF file does not hold all %1 pages").arg(expectedPages));
    return false;
  }
  return replace(made, target, error);
}

PdfTools::Overlaid PdfTools::overlay(const QString& source, const QString& target, const LayerMaker& makeLayer,
                                     QString* error) {
  // Declared outside the try, so the handlers can remove a half-written file. `readable` lets them
  // tell an error in reading the source from one in marking it.
  QString made;
  bool readable = false;
  try {
    // The layer outlives the source's document: its copied pages are read from it when the result is written.
    QByteArray layerBytes;
    QPDF layer;
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    pdf.processFile(local(source).c_str());
    std::vector<QPDFPageObjectHelper> all = QPDFPageDocumentHelper(pdf).getAllPages();
    QList<Page> pages;
    for (QPDFPageObjectHelper& page : all) pages << pageOf(page);
    if (pdf.anyWarnings() || all.empty()) {
      setError(error, QStringLiteral("the file is damaged"));
      return Overlaid::NotReadable;
    }
    readable = true;
    // Pages of one shown size share one layer page, drawn once and stored once.
    QList<QSizeF> sizes;
    std::vector<qsizetype> layerPageOf(all.size());
    std::map<std::pair<double, double>, qsizetype> sizeIndex;
    for (size_t i = 0; i < all.size(); ++i) {
      const QSizeF shown = pages[qsizetype(i)].shownSize();
      // Three pages shown as 595 by 842, 842 by 595 and 595 by 842 give two sizes and the layer
      // pages 0, 1, 0. try_emplace() leaves the index of a known size as it is.
      const auto [at, added] = sizeIndex.try_emplace({shown.width(), shown.height()}, sizes.size());
      if (added) sizes << shown;
      layerPageOf[i] = at->second;
    }
    layerBytes = makeLayer(sizes, error);
    if (layerBytes.isEmpty()) return Overlaid::Failed;
    layer.setSuppressWarnings(true);
    // The bytes are not copied, so `layerBytes` is declared ahead of `layer` and outlives it.
    layer.processMemoryFile("watermark layer", layerBytes.constData(), size_t(layerBytes.size()));
    std::vector<QPDFPageObjectHelper> layerPages = QPDFPageDocumentHelper(layer).getAllPages();
    if (layerPages.size() != size_t(sizes.size())) {
      setError(error, QStringLiteral("the watermark layer lacks pages"));
      return Overlaid::Failed;
    }
    std::vector<QPDFObjectHandle> forms(layerPages.size());
    for (size_t i = 0; i < all.size(); ++i) {
      QPDFObjectHandle& form = forms[size_t(layerPageOf[i])];
      // An uninitialized handle marks a layer page not used yet; each is copied into the document
      // on first use and shared from then on.
      if (!form.isInitialized()) form = pdf.copyForeignObject(layerPages[size_t(layerPageOf[i])].getFormXObjectForPage());
      QPDFPageObjectHelper& page = all[i];
      // The true asks for a copy of resources shared with other pages, so the new name is added to
      // this page alone.
      QPDFObjectHandle resources = page.getAttribute("/Resources", true);
      if (!resources.isDictionary()) {
        resources = QPDFObjectHandle::newDictionary();
        page.getObjectHandle().replaceKey("/Resources", resources);
      }
      int suffix = 1;
      const std::string name = resources.getUniqueResourceName("/Fx", suffix);
      // Fitted into the crop box the layer page was drawn for, turned with the page so it reads upright.
      const QRectF& crop = pages[qsizetype(i)].cropBox;
      // The three flags undo the page's rotation, allow shrinking and forbid enlarging.
      const std::string placed = page.placeFormXObject(
          form, name, QPDFObjectHandle::Rectangle(crop.left(), crop.top(), crop.right(), crop.bottom()), true, true, false);
      if (placed.empty()) continue;
      resources.mergeResources(QPDFObjectHandle::parse("<< /XObject << >> >>"));
      QPDFObjectHandle xobjects = resources.getKey("/XObject");
      if (!xobjects.isDictionary()) continue;
      xobjects.replaceKey(name, form);
      // The page's own drawing in a saved state, so none of its state leaks into the mark.
      page.addPageContents(QPDFObjectHandle::newStream(&pdf, "q\n"), true);
      // The content becomes q, the page's own drawing, Q, then the mark. The first line break
      // keeps Q apart from the drawing's last token.
      page.addPageContents(QPDFObjectHandle::newStream(&pdf, "\nQ\n" + placed), false);
    }
    made = newFileBeside(target, error);
    if (made.isEmpty()) return Overlaid::Failed;
    const std::string madeName = local(made);  // the writer keeps the pointer
    QPDFWriter writer(pdf, madeName.c_str());
    writer.write();
  } catch (const QPDFExc& e) {
    if (!made.isEmpty()) QFile::remove(made);
    setError(error, QString::fromStdString(e.getMessageDetail()));
    return readable ? Overlaid::Failed : Overlaid::NotReadable;
  } catch (const std::exception& e) {
    if (!made.isEmpty()) QFile::remove(made);
    setError(error, QString::fromStdString(e.what()));
    return readable ? Overlaid::Failed : Overlaid::NotReadable;
  }
  // By now the writer and the documents are gone and the new file is complete. The source may be
  // the target too, so it is replaced only after this check.
  if (!check(made, error)) {
    QFile::remove(made);
    return Overlaid::Failed;
  }
  return replace(made, target, error) ? Overlaid::Done : Overlaid::Failed;
}

}  // namespace quova
