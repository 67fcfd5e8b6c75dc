// The conversion runs: image targets encode each picture once; the PDF target writes one page per
// picture through a new file beside the output, checked before it takes its name.
#include "sharing/QXImageConvertOperation.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include "documents/DocumentStrings.h"
#include "sharing/PdfTools.h"
#include "sharing/PictureFiles.h"

namespace quova {

QXImageConvertOperation::QXImageConvertOperation(QXZipArchive* archive, QStringList files)
    : PictureOperation(archive, std::move(files)) {}

QString QXImageConvertOperation::caption() const { return localizedString("Converting image"); }

QStringList QXImageConvertOperation::imageFilesInFiles(const QStringList& files) {
  return pictures::imageFilesInFiles(files);
}

QString QXImageConvertOperation::targetExtension(int option) {
  static const char* const names[] = {"bmp", "gif", "jpg", "png", "tif", "pdf"};
  return option >= 0 && option < 6 ? QString::fromLatin1(names[option]) : QString();
}

bool QXImageConvertOperation::hasTargetType(const QString& path, int option) {
  const QString e = QFileInfo(path).suffix().toLower();
  if (option == 2) return e == "jpg" || e == "jpeg";
  if (option == 4) return e == "tif" || e == "tiff";
  const QString target = targetExtension(option);
  return !target.isEmpty() && e == target;
}

QByteArray QXImageConvertOperation::representationForImage(const QImage& image, const QString& extension,
                                                           QString* error) {
  const ImageCodec::Type type = pictures::imageFileTypeForExtension(extension);
  const bool lossy = type == ImageCodec::Jpeg || type == ImageCodec::Jpeg2000;
  return ImageCodec::encode(image, type, lossy ? 50 : -1, error);
}

bool QXImageConvertOperation::supportConvertToPdfWithFiles(const QStringList& paths) {
  if (paths.isEmpty()) return true;
  for (const QString& p : paths)
    if (!pictures::isImagePath(p)) return false;
  const QString folder = QFileInfo(paths.first()).absolutePath();
  for (const QString& p : paths)
    if (QFileInfo(p).absolutePath() != folder) return false;
  return true;
}

QStringList QXImageConvertOperation::writtenFiles() const {
  std::lock_guard lock(writtenMutex_);
  return written_;
}

QString QXImageConvertOperation::outputPathFor(const QString& source, const QString& extension,
                                               QSet<QString>& taken) const {
  const QFileInfo info(source);
  const QString stem = info.path() + "/" + info.completeBaseName();
  QString candidate = stem + "." + extension;
  for (int n = 2; taken.contains(candidate.toLower()) || QFileInfo::exists(candidate); ++n)
    candidate = QString("%1 %2.%3").arg(stem).arg(n).arg(extension);
  taken.insert(candidate.toLower());
  return candidate;
}

bool QXImageConvertOperation::work() {
  reportStarted();
  {
    std::lock_guard lock(writtenMutex_);
    written_.clear();
  }
  const QStringList list = pictures::preprocessPaths(paths());
  const int option = convertOption();
  if (option == 5) return convertToPdf(list);
  const QString extension = targetExtension(option);
  if (extension.isEmpty()) return true;
  QSet<QString> taken;
  for (const QString& p : list) taken.insert(p.toLower());
  for (qsizetype i = 0; i < list.size(); ++i) {
    if (isCancelled()) return false;
    const QString& path = list[i];
    if (hasTargetType(path, option)) continue;
    if (pictures::isImagePath(path)) {
      const QImage image = ImageCodec::read(path);
      QString error;
      const QByteArray data = image.isNull() ? QByteArray() : representationForImage(image, extension, &error);
      if (!data.isEmpty()) {
        const QString out = outputPathFor(path, extension, taken);
        if (!pictures::saveAtomically(out, data, &error)) return fail(pictures::writeFailure(out, error));
        std::lock_guard lock(writtenMutex_);
        written_ << out;
      }
    }
    reportProgress(i, list.size());
  }
  return true;
}

bool QXImageConvertOperation::convertToPdf(const QStringList& list) {
  QSet<QString> taken;
  for (const QString& p : list) taken.insert(p.toLower());
  for (qsizetype i = 0; i < list.size(); ++i) {
    if (isCancelled()) return false;
    const QString& path = list[i];
    if (pictures::isPdfPath(path)) continue;
    QFile file(path);
    const QByteArray bytes = pictures::isImagePath(path) && file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    const QImage image = bytes.isEmpty() ? QImage() : ImageCodec::decode(bytes);
    if (image.isNull()) continue;
    const QString out = outputPathFor(path, "pdf", taken);
    QString error;
    const QString made = PdfTools::newFileBeside(out, &error);
    if (made.isEmpty() || !PdfTools::writePicturePdf(bytes, image, made, &error) || !PdfTools::check(made, &error) ||
        !PdfTools::replace(made, out, &error)) {
      if (!made.isEmpty()) QFile::remove(made);
      return fail(pictures::writeFailure(out, error));
    }
    {
      std::lock_guard lock(writtenMutex_);
      written_ << out;
    }
    if (removeOriginFiles() && !QFile::remove(path)) return fail(pictures::writeFailure(path, QStringLiteral("the picture could not be removed")));
    reportProgress(i, list.size());
  }
  return true;
}

}  // namespace quova
