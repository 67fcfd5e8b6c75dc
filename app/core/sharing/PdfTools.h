// The PDF work of the picture tools over libqpdf: a file's pages with their shown boxes and rotation,
// whether a file is locked or damaged, one-page PDF files of pictures (QPdfWriter, pages of the
// picture's size in points, pixels stored losslessly), page copies of several files into one, a layer
// laid over every page, and the check of a written file. Every output is written to a new file beside
// its target (O_EXCL), checked, and renamed over the target.
#pragma once

#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace quova {

class PdfTools {
 public:
  struct Page {
    QRectF cropBox;  // in PDF points, y up
    int rotate = 0;  // 0, 90, 180 or 270
    // The page's size as it is shown (the crop box, sides swapped when turned a quarter).
    QSizeF shownSize() const;
  };
  enum class State { Readable, Locked, Damaged };

  // Opens the file without a password: readable (with its pages), locked, or damaged (any warning).
  static State inspect(const QString& path, QList<Page>* pages, QString* error);
  // The picture's page size in points: pixels x 72 / its resolution where its file declared one
  // (PictureDensity), else 72 dpi.
  static QSizeF pageSizeForImage(const QImage& image, bool declared);
  // A one-page PDF of the picture at `path` (written directly: the caller owns the path).
  static bool writeImagePdf(const QImage& image, bool declared, const QString& path, QString* error);
  // Whether a JPEG file's bytes can stand in a PDF page as they are: 8-bit grey or RGB, stored upright.
  static bool jpegKeepsItsBytes(const QByteArray& jpeg);
  // A one-page PDF holding the JPEG's own bytes (DCTDecode), the page of the decoded picture's size.
  static bool writeJpegPdf(const QByteArray& jpeg, const QImage& decoded, const QString& path, QString* error);
  // A picture file's bytes and their decoded picture as a one-page PDF: the JPEG bytes where they can
  // stay, else the pixels.
  static bool writePicturePdf(const QByteArray& bytes, const QImage& decoded, const QString& path, QString* error);
  // Every page of the sources, in order, into `target` (replaced atomically once checked and once the
  // written file holds every page). A source that is not readable as inspect() tells it stops the
  // combine before anything is written, its index in `unreadable`.
  static bool combine(const QStringList& pdfSources, const QString& target, QString* error, int* unreadable = nullptr);
  // Makes the layer: a PDF file's bytes with one page for each of the sizes, in their order ("" on
  // failure, with the reason in the error).
  using LayerMaker = std::function<QByteArray(const QList<QSizeF>& shownSizes, QString* error)>;
  enum class Overlaid { Done, NotReadable, Failed };
  // The source read once; a layer made for its distinct shown page sizes, each layer page laid over
  // every page of its size, fitted into the page's crop box upright as shown; the result into `target`
  // (may be the source itself). A locked or damaged source is not readable and nothing is written.
  static Overlaid overlay(const QString& source, const QString& target, const LayerMaker& makeLayer, QString* error);
  // The checks of `qpdf --check`, in this process: the file parses, every stream decodes, every page's
  // contents parse, and none of it gives a warning. `pages`, when given, is the file's page count.
  static bool check(const QString& path, QString* error, int* pages = nullptr);
  // A new empty file beside `target` for its replacement ("" on failure).
  static QString newFileBeside(const QString& target, QString* error);
  // Renames `made` over `target`.
  static bool replace(const QString& made, const QString& target, QString* error);
  static int pageCount(const QString& path);
};

}  // namespace quova
