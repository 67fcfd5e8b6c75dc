// The watermark run: pictures decoded once (orientation applied), marked, encoded once in their own
// type with the writer's defaults; PDF files through the PDF helper.
#include "sharing/QXAddWatermarkOperation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "documents/DocumentStrings.h"
#include "sharing/PDFWaterMarkHelper.h"
#include "sharing/PictureFiles.h"
#include "shell/TemporaryFolders.h"

namespace quova {

QXAddWatermarkOperation::QXAddWatermarkOperation(QXZipArchive* archive, QStringList files, int placement,
                                                 int direction, QString text, QColor color, QFont font)
    : PictureOperation(archive),
      filePaths_(std::move(files)),
      mark_{std::move(text), std::move(color), std::move(font), placement, direction} {}

QString QXAddWatermarkOperation::caption() const { return localizedString("Adding watermark"); }

QStringList QXAddWatermarkOperation::imageAndPdfFilesInFiles(const QStringList& files) {
  return pictures::imageAndPdfFilesInFiles(files);
}

QStringList QXAddWatermarkOperation::filePaths() const {
  std::lock_guard lock(mutex_);
  return filePaths_;
}
QString QXAddWatermarkOperation::basePath() const {
  std::lock_guard lock(mutex_);
  return basePath_;
}
void QXAddWatermarkOperation::setBasePath(const QString& basePath) {
  std::lock_guard lock(mutex_);
  basePath_ = basePath;
}

bool QXAddWatermarkOperation::work() {
  reportStarted();
  const bool overwrite = overwriteFiles();
  const QString base = basePath();
  QString output;
  if (!overwrite) {
    output = TemporaryFolders::pathForTemporaryFolderWithTemplate("qvRO.XXXXXX");
    if (output.isEmpty()) return fail(pictures::writeFailure("qvRO", QStringLiteral("no temporary folder could be made")));
  }
  auto abandon = [&](const QString& text) {
    if (!output.isEmpty()) QDir(output).removeRecursively();
    return text.isEmpty() ? false : fail(text);
  };
  const QStringList list = pictures::preprocessPaths(filePaths());
  for (qsizetype i = 0; i < list.size(); ++i) {
    if (isCancelled()) return abandon({});
    const QString& path = list[i];
    const QString target = overwrite ? path : pictures::reroot(path, base, output);
    if (!overwrite) {
      const QString parent = QFileInfo(target).path();
      if (!QDir().mkpath(parent)) return abandon(pictures::writeFailure(parent, QStringLiteral("the folder could not be made")));
    }
    bool copy = !overwrite;
    QString error;
    if (pictures::isPdfPath(path)) {
      const PDFWaterMarkHelper::Result r = PDFWaterMarkHelper::addWaterMarkToPdf(path, target, mark_, &error);
      if (r == PDFWaterMarkHelper::Result::Failed) return abandon(pictures::writeFailure(target, error));
      if (r == PDFWaterMarkHelper::Result::Marked) copy = false;
    } else if (pictures::isImagePath(path)) {
      const QImage image = ImageCodec::read(path);
      if (!image.isNull()) {
        const QImage marked = WatermarkPainter::imageWatermark(image, mark_);
        const QByteArray data =
            ImageCodec::encode(marked, pictures::imageFileTypeForExtension(QFileInfo(path).suffix()), -1, &error);
        if (data.isEmpty() || !pictures::saveAtomically(target, data, &error))
          return abandon(pictures::writeFailure(target, error));
        copy = false;
      }
    }
    if (copy && !QFile::copy(path, target)) return abandon(pictures::writeFailure(target, QStringLiteral("the copy failed")));
    reportProgress(i, list.size());
  }
  if (!overwrite) {
    std::lock_guard lock(mutex_);
    for (QString& f : filePaths_) f = pictures::reroot(f, base, output);
    basePath_ = output;
  }
  return true;
}

}  // namespace quova
