// The conversion runs: image targets encode each picture once; the PDF target writes one page per
// picture through a new file beside the output, checked before it takes its name.
#include "core/sharing/QXImageConvertOperation.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include "core/documents/DocumentStrings.h"
#include "core/sharing/PdfTools.h"
#include "core/sharing/PictureDensity.h"
#include "core/sharing/PictureFiles.h"

namespace quova {

// Turns the listed pictures into another image type or into one-page PDF files. work() clears the
// previous run's record, settles the target extension and the work folder, then either loops over
// the list itself or hands it to convertToPdf. Both loops pick a free name with outputPathFor,
// write, and only then record the pair through made(). The record is guarded by a mutex so that it
// can be read from outside during a run.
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

// Compares by name only, without opening the file. Both spellings of JPEG and TIFF count, so
// "a.JPEG" is left alone for option 2. An unknown option matches nothing.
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
  // The folders are compared as path text with links unresolved, so two routes to one folder count
  // as different.
  const QString folder = QFileInfo(paths.first()).absolutePath();
  for (const QString& p : paths)
    if (QFileInfo(p).absolutePath() != folder) return false;
  return true;
}

QStringList QXImageConvertOperation::writtenFiles() const {
  std::lock_guard lock(writtenMutex_);
  return written_;
}

QHash<QString, QString> QXImageConvertOperation::madeFrom() const {
  std::lock_guard lock(writtenMutex_);
  return madeFrom_;
}

// Both records change under one lock, so a file is never in one and absent from the other.
void QXImageConvertOperation::made(const QString& file, const QString& source) {
  std::lock_guard lock(writtenMutex_);
  written_ << file;
  madeFrom_.insert(file, source);
}

QString QXImageConvertOperation::outputPathFor(const QString& source, const QString& extension,
                                               QSet<QString>& taken) const {
  const QFileInfo info(source);
  const QString stem = info.path() + "/" + info.completeBaseName();
  QString candidate = stem + "." + extension;
  // A name is refused if this run knows it in any letter case or if it is on disk. With "a.png"
  // and "a.gif" going to jpg, the first gets "a.jpg" and the second "a 2.jpg".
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
    madeFrom_.clear();
  }
  const QStringList list = pictures::preprocessPaths(paths());
  const int option = convertOption();
  const QString extension = targetExtension(option);
  // An unknown option ends the run as a success with nothing written and no event sent.
  if (extension.isEmpty()) return true;
  const WorkFolder folder(basePath());
  if (!folder.isValid()) {
    setUntouched(list);
    return fail(pictures::writeFailure(basePath(), QStringLiteral("there is no work folder to write in")));
  }
  if (option == 5) return convertToPdf(list, folder);
  QSet<QString> taken;
  // The sources' own names are reserved first. With "Pic.JPG" and "pic.png" listed, the second
  // becomes "pic 2.jpg" even where the file system tells letter cases apart.
  for (const QString& p : list) taken.insert(p.toLower());
  for (qsizetype i = 0; i < list.size(); ++i) {
    if (isCancelled()) return false;
    const QString& path = list[i];
    if (hasTargetType(path, option)) continue;
    if (pictures::isImagePath(path) && !pictures::isLink(path)) {
      const QByteArray bytes = pictures::readFile(path);
      const QImage image = ImageCodec::decode(bytes);
      QString error;
      // The source's bytes are kept after decoding because keptFrom needs them beside the new
      // encoding.
      const QByteArray data =
          image.isNull() ? QByteArray() : PictureDensity::keptFrom(bytes, representationForImage(image, extension, &error));
      // A picture that gives no data is passed over and the run goes on; a failed save ends it.
      if (!data.isEmpty()) {
        const QString out = outputPathFor(path, extension, taken);
        if (!folder.save(out, data, &error)) {
          // The failing picture counts as untouched too: a failure at index 2 of 5 reports 2, 3
          // and 4.
          setUntouched(list.mid(i));
          return fail(pictures::writeFailure(out, error));
        }
        made(out, path);
      }
    }
    reportProgress(i, list.size());
  }
  trackFeatureConversion("convert");
  return true;
}

bool QXImageConvertOperation::convertToPdf(const QStringList& list, const WorkFolder& folder) {
  QSet<QString> taken;
  for (const QString& p : list) taken.insert(p.toLower());
  for (qsizetype i = 0; i < list.size(); ++i) {
    if (isCancelled()) return false;
    const QString& path = list[i];
    if (pictures::isPdfPath(path) || pictures::isLink(path)) continue;
    const QByteArray bytes = pictures::isImagePath(path) ? pictures::readFile(path) : QByteArray();
    const QImage image = bytes.isEmpty() ? QImage() : ImageCodec::decode(bytes);
    // Leaving here also skips the removal below, so a source that gave no PDF is kept.
    if (image.isNull()) continue;
    const QString out = outputPathFor(path, "pdf", taken);
    QString error;
    // The lambda refers to error and reads it when called, so it reports the text of whichever
    // step failed last.
    auto failed = [&](const QString& file) {
      setUntouched(list.mid(i));
      return fail(pictures::writeFailure(file, error));
    };
    // Asked before anything is written, because the PDF is written by path through PdfTools and
    // not through folder.save.
    if (!folder.mayWrite(out, &error)) return failed(out);
    const QString written = PdfTools::newFileBeside(out, &error);
    // The order matters: the output name is taken only after the new file has been written and
    // checked. A failure at any step stops the chain, and the partial file is removed below.
    if (written.isEmpty() || !PdfTools::writePicturePdf(bytes, image, written, &error) || !PdfTools::check(written, &error) ||
        !PdfTools::replace(written, out, &error)) {
      if (!written.isEmpty()) QFile::remove(written);
      return failed(out);
    }
    made(out, path);
    // The source goes last, once its PDF is in place and recorded. If the removal fails, the PDF
    // stays listed as written and the source is reported as untouched.
    if (removeOriginFiles() && !folder.remove(path, &error)) return failed(path);
    reportProgress(i, list.size());
  }
  trackFeatureConversion("convert-to-pdf");
  return true;
}

}  // namespace quova
