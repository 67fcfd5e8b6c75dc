// The run, on the source's queue: question, pending file, extraction, adds into a private document
// on the pending file, rename; the window work follows on the main thread.
#include "core/documents/QXSaveAsOperation.h"

#include <QFileInfo>

#include "core/documents/DocumentStrings.h"
#include "core/documents/ExtractionTree.h"
#include "core/documents/MainHop.h"
#include "core/documents/PendingArchiveFile.h"
#include "core/documents/QXZipArchive.h"
#include "platform/DocumentController.h"

namespace quova {

QString QXSaveAsOperation::formatName(const QString& extension) {
  return extension == "lha" ? QStringLiteral("LHA") : extension.toUpper();
}

AlertRequest QXSaveAsOperation::withoutEncryptionQuestion(const QString& archiveName, const QString& formatName) {
  AlertRequest alert;
  alert.message = localizedString("\u201C%@\u201D holds encrypted items, and %@ archives cannot be encrypted.");
  alert.message = formatString(alert.message, {archiveName, formatName});
  alert.buttons = {localizedString("Cancel"), localizedString("Save Without Encryption")};
  return alert;
}

int64_t QXSaveAsOperation::scaledProgress(int64_t percent) const {
  return stage_.load() == 0 ? percent / 2 : 50 + percent / 2;
}

void QXSaveAsOperation::operateOnArchive(QXZipArchive* archive) {
  setSuccess(false);
  if (!archive || archivePath_.isEmpty()) return;
  const QString ext = targetExtension();
  bool keepEncryption = true;
  if (!formatHasEncryption(ext) && archive->hasEncryptFile()) {
    if (!askToSaveWithoutEncryption(ext)) return;
    keepEncryption = false;
  }
  PendingArchiveFile pending;
  if (!prepareNewArchive(pending, archivePath_, ext, "qvSaveAs.XXXXXX", &extractTo_)) return;
  ExtractionTree::Removal cleanup{extractTo_};
  if (QvErrorRef error = extractAll(extractTo_)) {
    // A cancelled run ends silently; any other failure is the extraction's alert, and nothing is written.
    if (error->code() != 8) setLastError(error);
    return;
  }
  if (!keepEncryption) groups_ = PasswordGroups();
  stage_.store(1);
  setSuccess(writeNewArchive(pending, ext, extractTo_, QString(), "qvSaveAsRemoveEncrypt.XXXXXX"));
  // The new archive need not wait for its extraction to go.
  cleanup.later = success();
}

void QXSaveAsOperation::afterOperateOnArchive(QXZipArchive* archive) {
  if (!success()) return;
  auto self = std::static_pointer_cast<QXSaveAsOperation>(shared_from_this());
  QPointer<QXZipArchive> source(archive);
  hopLater([self, source] {
    if (self->saveOnly_) {
      if (self->onComplete_) self->onComplete_();
      return;
    }
    auto* controller = source ? qobject_cast<DocumentController*>(source->parent()) : nullptr;
    if (!controller) return;
    QString error;
    if (!controller->openDocumentWithFile(self->archivePath_, true, &error)) return;
    controller->noteNewRecentDocument(self->archivePath_);
    if (self->onComplete_) self->onComplete_();
    if (source) source->close();
  });
}

}  // namespace quova
