// The conversion and the e-mail run on the document's own queue, after this operation: the queue holds
// the document while they run. Both hold this operation as their delegate.
#include "core/sharing/QXConvertAndEmailOperation.h"

#include <QFileInfo>

#include "base/shell/QXLogger.h"
#include "base/shell/TemporaryFolders.h"
#include "core/documents/DocumentStrings.h"
#include "core/documents/MainHop.h"
#include "core/documents/QXConvertOperation.h"
#include "core/documents/QXReplaceWindowController.h"
#include "core/documents/QXZipArchive.h"
#include "core/sharing/QXEmailOperation.h"

namespace quova {

// Queues a conversion of the chosen members and, when that reports success, an e-mail of the new
// file. operateOnArchive takes a copy of the settings, so the setters have to be called before it
// runs. It is the delegate of both queued operations: their messages arrive here, the progress is
// passed on to the outer delegate, and the finish of the conversion starts the e-mail. The mutex
// guards the settings, the path and the e-mail operation.
void QXConvertAndEmailOperation::setSelectedFiles(const EntryList& files) {
  std::lock_guard lock(mutex_);
  selectedFiles_ = files;
}

void QXConvertAndEmailOperation::setSelectedArchiveType(const QString& type) {
  std::lock_guard lock(mutex_);
  type_ = type;
}

void QXConvertAndEmailOperation::setSelectedArchiveTypeExtension(const QString& extension) {
  std::lock_guard lock(mutex_);
  extension_ = extension.toLower();
}

QString QXConvertAndEmailOperation::archivePath() const {
  std::lock_guard lock(mutex_);
  return archivePath_;
}

std::shared_ptr<QXEmailOperation> QXConvertAndEmailOperation::emailOperation() const {
  std::lock_guard lock(mutex_);
  return email_;
}

void QXConvertAndEmailOperation::operateOnArchive(QXZipArchive* archive) {
  EntryList files;
  QString type, extension;
  {
    std::lock_guard lock(mutex_);
    files = selectedFiles_;
    type = type_;
    extension = extension_;
  }
  const QString path = TemporaryFolders::pathForTemporaryFileWithName(localizedString("Zipped Attachments"), extension,
                                                                      "QuovaMacConvertNEmail.XXXXXX");
  // Leaving here keeps success unset and queues no conversion, so no mail follows.
  if (path.isEmpty()) {
    QXLog_("The folder for the converted e-mail archive could not be made.");
    return;
  }
  {
    std::lock_guard lock(mutex_);
    archivePath_ = path;
  }
  auto convert = std::make_shared<QXConvertOperation>(archive);
  convert->setSelectedArchiveTypeExtension(extension);
  convert->setSelectedArchiveType(type);
  convert->setSelectedResizeOption(resizeOption_.load());
  convert->setArchivePath(path);
  convert->setTheNewPassword(password());
  convert->setSelectedFiles(files);
  // The new archive is mailed, not shown.
  convert->setOpenNewArchive([](const QString&) {});
  auto self = std::static_pointer_cast<QXConvertAndEmailOperation>(shared_from_this());
  // The pointer shares ownership with self while it points at the delegate base, so this operation
  // stays alive for as long as the conversion holds its delegate.
  convert->setDelegate(std::shared_ptr<QXZipOperationDelegate>(self, static_cast<QXZipOperationDelegate*>(this)));
  archive->performOperation(convert);
  // Success here means that the conversion was queued; its own result is looked at in
  // archivingOperationFinished.
  setSuccess(true);
}

void QXConvertAndEmailOperation::archivingOperationStartedArchivingFileCount(QXZipOperation* op, int64_t count) {
  // Messages about this operation itself stop here; those of the conversion and the e-mail are
  // passed on.
  if (op == this) return;
  if (auto d = delegate()) d->archivingOperationStartedArchivingFileCount(op, count);
}

void QXConvertAndEmailOperation::archivingOperationHasRemainingFileCount(QXZipOperation* op, int64_t remaining,
                                                                         int64_t progress) {
  if (op == this) return;
  if (auto d = delegate()) d->archivingOperationHasRemainingFileCount(op, remaining, progress);
}

void QXConvertAndEmailOperation::archivingOperationFinished(QXZipOperation* op) {
  auto* convert = dynamic_cast<QXConvertOperation*>(op);
  // The e-mail operation reports its finish here too. The cast drops it, so the mail's end does
  // not start another mail.
  if (convert == nullptr) return;
  const auto d = delegate();
  // Stops the zip bar's monitoring of the conversion.
  if (d) d->archivingOperationFinished(op);
  if (!convert->success() || convert->isCancelled()) return;
  QXZipArchive* archive = zipArchive();
  if (archive == nullptr) return;
  auto self = std::static_pointer_cast<QXConvertAndEmailOperation>(shared_from_this());
  // The option 0 turns resizing off, as the conversion was already given the resize option. The
  // last argument makes the mail attach the converted file and not the open archive.
  auto email = std::make_shared<QXEmailOperation>(
      archive, std::shared_ptr<QXZipOperationDelegate>(self, static_cast<QXZipOperationDelegate*>(this)), 0,
      convert->archivePath());
  {
    std::lock_guard lock(mutex_);
    email_ = email;
  }
  archive->performOperation(email);
  if (d) d->archivingOperationFinished(this);
}

std::optional<int> QXConvertAndEmailOperation::replacePromptForOperation(QXZipOperation*, const QString& fileName) {
  std::optional<int> answer;
  // The lambda may write to the local answer by reference because the call waits for it to end.
  hopAndWait([&] {
    QXReplaceWindowController window;
    window.setDetail(formatString(
        localizedString("An item named \"%@\" already exists in this location. Do you want to replace it with the one "
                        "you're unzipping?"),
        {QFileInfo(fileName).fileName()}));
    const int code = window.showModal();
    // Codes 0 and 1 pass through and any other code becomes 5, so a window that ends in an
    // unexpected way stops the work and replaces nothing.
    answer = code == 0 ? 0 : code == 1 ? 1 : 5;
  });
  return answer;
}

}  // namespace quova
