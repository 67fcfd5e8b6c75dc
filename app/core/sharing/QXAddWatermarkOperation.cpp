// The watermark run: pictures decoded once (orientation applied), marked, encoded once in their own
// type with the writer's defaults; PDF files through the PDF helper.
#include "core/sharing/QXAddWatermarkOperation.h"

#include <QFileInfo>

#include "core/documents/DocumentStrings.h"
#include "core/sharing/PDFWaterMarkHelper.h"
#include "core/sharing/PictureDensity.h"
#include "core/sharing/PictureFiles.h"

namespace quova {

// Puts one text mark on each picture and PDF file that eachFile hands over. The constructor fixes
// the mark for the life of the operation, and work() passes a callback that chooses the PDF or the
// picture path by the file's name. What neither path marks falls through to a plain copy, or to
// nothing when working in place.
QXAddWatermarkOperation::QXAddWatermarkOperation(QXZipArchive* archive, QStringList files, int placement,
                                                 int direction, QString text, QColor color, QFont font)
    : PictureOperation(archive, std::move(files)),
      mark_{std::move(text), std::move(color), std::move(font), placement, direction} {}

QString QXAddWatermarkOperation::caption() const { return localizedString("Adding watermark"); }

QStringList QXAddWatermarkOperation::imageAndPdfFilesInFiles(const QStringList& files) {
  return pictures::imageAndPdfFilesInFiles(files);
}

bool QXAddWatermarkOperation::work() {
  reportStarted();
  const bool overwrite = overwriteFiles();
  const bool done = eachFile([&](const QString& path, const QString& target, const WorkFolder& folder) -> QString {
    QString error;
    if (pictures::isPdfPath(path)) {
      // The helper writes the target itself and not through the folder's save, so the folder is
      // asked first.
      if (!folder.mayWrite(target, &error)) return pictures::writeFailure(target, error);
      const PDFWaterMarkHelper::Result r = PDFWaterMarkHelper::addWaterMarkToPdf(path, target, mark_, &error);
      if (r == PDFWaterMarkHelper::Result::Failed) return pictures::writeFailure(target, error);
      // Any result other than Failed and Marked falls through to the copy below, so a new folder
      // still receives the file.
      if (r == PDFWaterMarkHelper::Result::Marked) return {};
    } else if (pictures::isImagePath(path)) {
      const QByteArray bytes = pictures::readFile(path);
      const QImage image = ImageCodec::decode(bytes);
      // A picture that cannot be decoded is no failure: it is left as it is or copied, and the run
      // goes on.
      if (!image.isNull()) {
        const QImage marked = WatermarkPainter::imageWatermark(image, mark_);
        const QByteArray data = PictureDensity::keptFrom(
            bytes, ImageCodec::encode(marked, pictures::imageFileTypeForExtension(QFileInfo(path).suffix()), -1, &error));
        // Empty data means the encoding gave nothing; stopping here keeps an empty file from
        // replacing the picture.
        if (data.isEmpty() || !folder.save(target, data, &error)) return pictures::writeFailure(target, error);
        return {};
      }
    }
    // Left as it is: in place nothing to do, into a new folder a plain copy.
    if (!overwrite && !folder.copyIn(path, target, &error)) return pictures::writeFailure(target, error);
    return {};
  });
  // A failed or cancelled run is not counted.
  if (done) trackFeatureConversion("watermark");
  return done;
}

}  // namespace quova
