// The kind of a file is taken from its extension first and its content second (QMimeDatabase), so a
// text file without an extension is still drawn. Images are decoded at the scaled size, which keeps a
// large photo from being decoded whole (not two-colour ones, whose palette that loses). A PDF is rendered at its first page's aspect ratio.
#include "platform/Thumbnailer.h"

#include <QFileInfo>
#include <QFile>
#include <QFontDatabase>
#include <QImageReader>
#include <QMimeDatabase>
#include <QPainter>
#include <QPdfDocument>

namespace quova::Thumbnailer {

namespace {

bool isPdf(const QMimeType& type) { return type.inherits("application/pdf"); }
bool isImage(const QMimeType& type) { return type.name().startsWith("image/"); }
bool isText(const QMimeType& type) { return type.inherits("text/plain"); }

QImage imageThumbnail(const QString& path, int size) {
  QImageReader reader(path);
  reader.setAutoTransform(true);
  if (!reader.canRead()) return {};
  const QSize full = reader.size();
  // A two-colour picture read at a smaller size comes out in black and white, its palette lost: it is
  // read whole (one bit a pixel) and scaled after.
  const bool twoColour = reader.imageFormat() == QImage::Format_Mono || reader.imageFormat() == QImage::Format_MonoLSB;
  if (!twoColour && full.isValid() && (full.width() > size || full.height() > size))
    reader.setScaledSize(full.scaled(size, size, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
  QImage image = reader.read();
  if (image.isNull()) return {};
  // Scaling keeps the one-bit format, dithering the colours to black and white.
  if (twoColour) image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  if (image.width() > size || image.height() > size)
    image = image.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  return image;
}

QImage pdfThumbnail(const QString& path, int size) {
  QPdfDocument document;
  if (document.load(path) != QPdfDocument::Error::None || document.pageCount() < 1) return {};
  const QSizeF points = document.pagePointSize(0);
  if (points.isEmpty()) return {};
  const QSize pixels = points.toSize().scaled(size, size, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
  QImage page = document.render(0, pixels);
  if (page.isNull()) return {};
  // Pages are transparent where nothing is drawn; a thumbnail shows paper.
  QImage paper(page.size(), QImage::Format_ARGB32_Premultiplied);
  paper.fill(Qt::white);
  QPainter p(&paper);
  p.drawImage(0, 0, page);
  return paper;
}

QImage textThumbnail(const QString& path, int size) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QByteArray head = file.read(4096);
  if (head.isEmpty()) return {};
  const QStringList lines = QString::fromUtf8(head).split('\n');
  const int width = size * 3 / 4;
  QImage page(width, size, QImage::Format_ARGB32_Premultiplied);
  page.fill(Qt::white);
  QPainter p(&page);
  p.setPen(QColor(190, 190, 190));
  p.drawRect(page.rect().adjusted(0, 0, -1, -1));
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  font.setPixelSize(std::max(6, size / 24));
  p.setFont(font);
  p.setPen(Qt::black);
  const int step = font.pixelSize() + 2;
  const int margin = std::max(3, size / 32);
  int y = margin;
  for (const QString& line : lines) {
    if (y + step > size - margin) break;
    p.drawText(QRect(margin, y, width - 2 * margin, step), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               QString(line).replace('\t', "    "));
    y += step;
  }
  return page;
}

}  // namespace

bool isImageOrPdf(const QString& path) {
  const QMimeType type = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension);
  return isImage(type) || isPdf(type);
}

QImage thumbnail(const QString& path, int size) {
  const QFileInfo info(path);
  if (size <= 0 || !info.isFile() || info.size() == 0) return {};
  const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
  if (isPdf(type)) return pdfThumbnail(path, size);
  if (isImage(type)) return imageThumbnail(path, size);
  if (isText(type)) return textThumbnail(path, size);
  return {};
}

QImage imageWithPreview(const QString& path) {
  for (const int size : {512, 128, 64, 32}) {
    const QImage made = thumbnail(path, size);
    if (made.isNull()) continue;
    QImage canvas(512, 512, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter p(&canvas);
    const QImage fitted = made.scaled(512, 512, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    p.drawImage((512 - fitted.width()) / 2, (512 - fitted.height()) / 2, fitted);
    return canvas;
  }
  return {};
}

}  // namespace quova::Thumbnailer
