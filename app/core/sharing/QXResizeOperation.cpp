// The photo resizing run: the box, the fit, one decode, one smooth draw into a premultiplied bitmap
// and one encode per picture; files that need no change are copied byte for byte, never decoded.
#include "core/sharing/QXResizeOperation.h"

#include <QFileInfo>
#include <QPainter>
#include <cmath>

#include "core/documents/DocumentStrings.h"
#include "core/sharing/PictureDensity.h"
#include "core/sharing/PictureFiles.h"

namespace quova {

// Scales pictures down to a size box and writes them through the base class's file loop. work()
// turns the size index into a box and hands eachFile a callback that settles one file: read,
// decode, compare with the box, then save a smaller encoding or pass the file through. The
// callback answers with an empty string on success and a failure text otherwise.
QXResizeOperation::QXResizeOperation(QXZipArchive* archive, QStringList files, int imageQuality)
    : PictureOperation(archive, std::move(files)), imageQuality_(imageQuality) {}

QString QXResizeOperation::caption() const { return localizedString("Resizing image"); }

QStringList QXResizeOperation::imageFilesInFiles(const QStringList& files) { return pictures::imageFilesInFiles(files); }

QSize QXResizeOperation::getResizeRect(int imageQuality) {
  switch (imageQuality) {
    case 1: return {2880, 2304};
    case 2: return {1920, 1536};
    case 3: return {1280, 1024};
    case 4: return {1024, 768};
    case 5: return {800, 600};
    case 6: return {640, 480};
    default: return {};
  }
}

QSize QXResizeOperation::getProportionalRectForImageRect(QSize image, QSize box) {
  // A side that fits its box counts as 0, so r stays 0 when both fit and the picture keeps its
  // size. Otherwise the larger ratio rules: 4000 x 3000 in 1280 x 1024 gives 3.125 and about 2.93,
  // so both sides are divided by 3.125 to 1280 x 960.
  const float wr = image.width() > box.width() ? float(double(image.width()) / box.width()) : 0.f;
  const float hr = image.height() > box.height() ? float(double(image.height()) / box.height()) : 0.f;
  const double r = double(std::max(wr, hr));
  if (r <= 0) return image;
  return {int(std::round(image.width() / r)), int(std::round(image.height() / r))};
}

QByteArray QXResizeOperation::imageDataForImage(const QImage& image, const QString& extension, QSize box,
                                                QString* error) {
  const QSize target = getProportionalRectForImageRect(image.size(), box);
  QImage canvas(target, QImage::Format_ARGB32_Premultiplied);
  if (canvas.isNull()) {
    if (error) *error = QStringLiteral("Out of memory");
    return {};
  }
  // The source's resolution, not Qt's default one (kept or taken out again by PictureDensity).
  canvas.setDotsPerMeterX(image.dotsPerMeterX());
  canvas.setDotsPerMeterY(image.dotsPerMeterY());
  canvas.fill(Qt::transparent);
  {
    // The block ends the painter before the canvas is encoded. Source mode writes the picture's
    // pixels, alpha included, in place of the transparent fill instead of blending with it.
    QPainter p(&canvas);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRect(QPoint(0, 0), target), image);
  }
  return ImageCodec::encode(canvas, pictures::imageFileTypeForExtension(extension), -1, error);
}

bool QXResizeOperation::work() {
  const QSize box = getResizeRect(imageQuality_);
  // An index outside 1 to 6 has an empty box: the run succeeds before anything is reported or
  // touched.
  if (box.isEmpty()) return true;
  reportStarted();
  const bool overwrite = overwriteFiles();
  const bool done = eachFile([&](const QString& path, const QString& target, const WorkFolder& folder) -> QString {
    QString error;
    QByteArray bytes;
    QImage image;
    if (pictures::isImagePath(path)) {
      bytes = pictures::readFile(path);
      image = ImageCodec::decode(bytes);
    }
    // A null image means either no picture by extension or one that could not be decoded; both
    // pass through like a picture that fits. In place that means doing nothing, otherwise a plain
    // copy keeps the new folder complete.
    if (image.isNull() || (image.width() <= box.width() && image.height() <= box.height())) {
      if (!overwrite && !folder.copyIn(path, target, &error)) return pictures::writeFailure(target, error);
      return {};
    }
    const QByteArray data = PictureDensity::keptFrom(
        bytes, imageDataForImage(image, QFileInfo(path).suffix(), box, &error));
    if (data.isEmpty() || !folder.save(target, data, &error)) return pictures::writeFailure(target, error);
    return {};
  });
  if (done) trackFeatureConversion("resize");
  return done;
}

}  // namespace quova
