// The photo resizing run: the box, the fit, one decode, one smooth draw into a premultiplied bitmap
// and one encode per picture; files that need no change are copied byte for byte, never decoded.
#include "sharing/QXResizeOperation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <cmath>

#include "documents/DocumentStrings.h"
#include "shell/TemporaryFolders.h"
#include "sharing/PictureFiles.h"

namespace quova {

QXResizeOperation::QXResizeOperation(QXZipArchive* archive, QStringList files, int imageQuality)
    : PictureOperation(archive), files_(std::move(files)), imageQuality_(imageQuality) {}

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
  canvas.fill(Qt::transparent);
  {
    QPainter p(&canvas);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRect(QPoint(0, 0), target), image);
  }
  return ImageCodec::encode(canvas, pictures::imageFileTypeForExtension(extension), -1, error);
}

QStringList QXResizeOperation::files() const {
  std::lock_guard lock(mutex_);
  return files_;
}
QString QXResizeOperation::basePath() const {
  std::lock_guard lock(mutex_);
  return basePath_;
}
void QXResizeOperation::setBasePath(const QString& basePath) {
  std::lock_guard lock(mutex_);
  basePath_ = basePath;
}

bool QXResizeOperation::work() {
  const QSize box = getResizeRect(imageQuality_);
  if (box.isEmpty()) return true;
  reportStarted();
  const bool overwrite = overwriteFiles();
  const QString base = basePath();
  QString output;
  if (!overwrite) {
    output = TemporaryFolders::pathForTemporaryFolderWithTemplate("qvRO.XXXXXX");
    if (output.isEmpty()) return fail(pictures::writeFailure("qvRO", QStringLiteral("no temporary folder could be made")));
  }
  // A new folder goes again when the run does not end well: no half-made output is left to add.
  auto abandon = [&](const QString& text) {
    if (!output.isEmpty()) QDir(output).removeRecursively();
    return fail(text);
  };
  const QStringList list = pictures::preprocessPaths(files());
  for (qsizetype i = 0; i < list.size(); ++i) {
    if (isCancelled()) {
      if (!output.isEmpty()) QDir(output).removeRecursively();
      return false;
    }
    const QString& path = list[i];
    const QString target = overwrite ? path : pictures::reroot(path, base, output);
    if (!overwrite) {
      const QString parent = QFileInfo(target).path();
      if (!QDir().mkpath(parent)) return abandon(pictures::writeFailure(parent, QStringLiteral("the folder could not be made")));
    }
    const QString extension = QFileInfo(path).suffix();
    QImage image;
    if (pictures::isImagePath(path)) image = ImageCodec::read(path);
    if (image.isNull() || (image.width() <= box.width() && image.height() <= box.height())) {
      if (!overwrite && !QFile::copy(path, target)) {
        QFile probe(path);
        return abandon(pictures::writeFailure(target, probe.exists() ? QStringLiteral("the copy failed")
                                                                     : QStringLiteral("the file is gone")));
      }
    } else {
      QString error;
      const QByteArray data = imageDataForImage(image, extension, box, &error);
      if (data.isEmpty() || !pictures::saveAtomically(target, data, &error)) return abandon(pictures::writeFailure(target, error));
    }
    reportProgress(i, list.size());
  }
  if (!overwrite) {
    std::lock_guard lock(mutex_);
    for (QString& f : files_) f = pictures::reroot(f, base, output);
    basePath_ = output;
  }
  return true;
}

}  // namespace quova
