// The picture steps are the installed ones (PictureSteps); a file the conversion makes from an
// encrypted picture joins that picture's password group, and a step that fails ends the operation with
// the archive as it was.
#include "core/documents/QXConvertAndProtectArchiveOperation.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include "base/shell/TemporaryFolders.h"
#include "core/documents/DocumentLog.h"
#include "core/documents/ExtractionTree.h"
#include "core/documents/MainHop.h"
#include "core/documents/PendingArchiveFile.h"
#include "core/documents/PictureSteps.h"
#include "core/documents/QXZipArchive.h"
#include "core/documents/QXZipEntry.h"
#include "core/documents/WatermarkComposer.h"

namespace quova {

namespace {
bool isPicture(const QString& path, bool includePdfs) {
  static const QStringList types{"bmp", "jpg", "jpeg", "png", "tiff", "tif", "jpeg2000", "gif"};
  const QString ext = QFileInfo(path).suffix().toLower();
  return types.contains(ext) || (includePdfs && ext == "pdf");
}
}  // namespace

int64_t QXConvertAndProtectArchiveOperation::operationPercentageForPartialPercentage(int64_t percent) const {
  const int s = stage_.load();
  return int64_t(double(percent) / 3 + (s == 1 ? 33 : s == 2 ? 66 : 0));
}

void QXConvertAndProtectArchiveOperation::clearApplyAll() {
  if (QXZipArchive* a = zipArchive()) a->isInApplyAll.store(false);
}

void QXConvertAndProtectArchiveOperation::cancel() {
  // An operation cancelled while it waits in the queue never runs: its end is here.
  if (!isExecuting()) clearApplyAll();
  QXZipOperation::cancel();
}

void QXConvertAndProtectArchiveOperation::main() {
  struct ClearOnExit {
    QXConvertAndProtectArchiveOperation* op;
    ~ClearOnExit() { op->clearApplyAll(); }
  } clear{this};
  // An operation cancelled in the queue is never run by it; one cancelled just as it starts ends here.
  if (isCancelled()) return;
  QXZipArchive* archive = zipArchive();
  if (!archive || !archive->alreadyExists()) {
    setSuccess(false);
    auto self = std::static_pointer_cast<QXZipOperation>(shared_from_this());
    hopLater([self] { self->performDelegateSelectorWithArguments({"archivingOperationFinished:"}); });
    return;
  }
  QXZipOperation::main();
}

QStringList QXConvertAndProtectArchiveOperation::listImages(const QString& folder, bool includePdfs) const {
  QStringList out;
  for (const QString& rel : ExtractionTree::relativeFiles(folder)) {
    if (isCancelled()) return {};
    if (pathIsInBundle(rel)) continue;
    if (isPicture(rel, includePdfs)) out << folder + '/' + rel;
  }
  return out;
}

bool QXConvertAndProtectArchiveOperation::runPictureSteps(const QString& folder) {
  const PictureSteps steps = PictureSteps::current();
  QXZipArchive* archive = zipArchive();
  // A step that fails has told the user which file and why; the archive then stays as it was.
  if ((flags_ & ResizePhotos) && steps.resize) {
    const QStringList images = listImages(folder, false);
    if (!images.isEmpty() && !steps.resize(archive, images, resizeOption_, folder)) return false;
  }
  if ((flags_ & AddWatermark) && steps.watermark && !isCancelled()) {
    const QStringList files = listImages(folder, true);
    if (!files.isEmpty()) {
      const WatermarkSettings settings = steps.watermarkSettings ? steps.watermarkSettings() : WatermarkSettings{};
      const ComposedWatermark mark =
          WatermarkComposer::compose(settings, QDateTime::currentDateTime(), QColor(Qt::black));
      if (!steps.watermark(archive, files, settings.placement, settings.direction, mark.text, mark.color, mark.font, folder))
        return false;
    }
  }
  if ((flags_ & ConvertImages) && steps.convert && !isCancelled()) {
    const QStringList images = listImages(folder, false);
    if (!images.isEmpty()) {
      const ConvertedPictures converted = steps.convert(archive, images, needConvertImage_, convertOption_, folder);
      if (!converted) return false;
      // A converted file joins the password group of the picture it was made from.
      for (auto it = converted.madeFrom.cbegin(); it != converted.madeFrom.cend(); ++it)
        groups_.join(QDir(folder).relativeFilePath(it.key()), QDir(folder).relativeFilePath(it.value()));
    }
  }
  return true;
}

void QXConvertAndProtectArchiveOperation::operateOnArchive(QXZipArchive* archive) {
  setSuccess(false);
  hopAndWait([this] { performDelegateSelectorWithArguments({"archivingOperation:startedArchivingFileCount:", 0}); });
  // A format the engine writes gets a new archive beside the old one, renamed over it after the last
  // add (adding the tree back into the old archive replaced its members one by one, a third slower);
  // until then the old file stays as it was.
  const QString kind = archive->type();
  const bool writesNewFile = kind == "zip" || kind == "zipx" || kind == "lha";
  PendingArchiveFile pending;
  QString temp;
  if (writesNewFile) {
    if (!prepareNewArchive(pending, archive->filePath(), kind, "qvCPA.XXXXXX", &temp)) return;
  } else {
    temp = TemporaryFolders::pathForTemporaryFolderWithTemplate("qvCPA.XXXXXX");
    if (temp.isEmpty()) return;
  }
  ExtractionTree::Removal cleanup{temp};
  stage_.store(0);
  if (QvErrorRef error = extractAll(temp)) {
    if (error->code() != 8) setLastError(error);
    if (error->code() == 5003) archive->setPassword(QString());
    return;
  }
  stage_.store(1);
  if (!runPictureSteps(temp) || isCancelled()) return;
  stage_.store(2);
  const QString newPassword = (flags_ & Encrypt) ? encryptPassword_ : QString();
  if (writesNewFile) {
    if (!writeNewArchive(pending, kind, temp, newPassword, "qvCPARemoveEncrypt.XXXXXX", archive)) return;
    // The file is the new archive now: the document reads it afresh.
    if (QvArchive* engine = archive->qvArchive()) engine->unload();
    setSuccess(true);
    if (!newPassword.isEmpty()) archive->setPassword(newPassword);
  } else if (QvErrorRef error = addTree(archive, temp, newPassword, "qvCPARemoveEncrypt.XXXXXX")) {
    if (error->code() != 8) setLastError(writeFailure(error, archive->filePath()));
  } else {
    setSuccess(true);
    if (!newPassword.isEmpty()) archive->setPassword(newPassword);
  }
  if (archive->alreadyExists()) {
    QStringList top;
    for (const QString& name :
         QDir(temp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name))
      top << (QFileInfo(temp + '/' + name).isDir() ? name + '/' : name);
    archive->updateChildrenOf(top, false);
  }
  // The archive's new state need not wait for its extraction to go.
  cleanup.later = success();
}

}  // namespace quova
