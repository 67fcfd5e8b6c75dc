// Mailing from the window: the archive as an attachment (photos offered to be shrunk first, on a copy),
// the selected entries converted into a new archive that is mailed, and files zipped to be mailed (their
// photos shrunk into copies first, which are then added). The photo-size sheet comes from the widgets;
// the work runs as the e-mail, convert-and-e-mail and resize operations.
#include <QDir>
#include <QUrl>

#include "base/shell/PathUtilities.h"
#include "core/documents/QXZipArchive.h"
#include "core/sharing/QXConvertAndEmailOperation.h"
#include "core/sharing/QXEmailOperation.h"
#include "core/sharing/QXResizeOperation.h"
#include "core/window/QXZipArchiveViewController.h"
#include "core/window/WindowHost.h"
#include "platform/UserDefaults.h"

namespace quova {

QString QXZipArchiveViewController::shareSourceForSender(ShareSender sender) {
  switch (sender) {
    case ShareSender::ToolbarGroup: return QStringLiteral("Ribbon");
    case ShareSender::MenuItem: return QStringLiteral("ActionsMenu");
    case ShareSender::Button: return QStringLiteral("ActionsPane");
    case ShareSender::Other: break;
  }
  return {};
}

int QXZipArchiveViewController::photoSizeIndex() const {
  const ActionPaneState& pane = collaborators_->actionPane;
  return pane.needResizePhotos ? int(pane.resizePhotosSelected) + 1 : 0;
}

void QXZipArchiveViewController::composeMailAndOrderFront(ShareSender sender) {
  if (!collaborators_->checkInternetConnect() || unsupportSplitFileCheck()) return;
  const QString source = shareSourceForSender(sender);
  if (archive_->hasImages() && !archive_->isReadOnly() && emailSheets.beginPhotoSizeSheet) {
    QPointer<QXZipArchiveViewController> self(this);
    emailSheets.beginPhotoSizeSheet(photoSizeIndex(), [self, source](int code, int size) {
      if (self) self->resizeImagesSheetDismissed(code, size, source, QStringLiteral("Mail"));
    });
    return;
  }
  QXEmailOperation::scheduledEmailOperationWithArchive(archive_, archive_->delegate(), 0, source, QStringLiteral("Mail"));
}

void QXZipArchiveViewController::resizeImagesSheetDismissed(int returnCode, int size, const QString& shareSource,
                                                            const QString& shareType) {
  if (returnCode != 1) return;
  QXEmailOperation::scheduledEmailOperationWithArchive(archive_, archive_->delegate(), size, shareSource, shareType);
}

void QXZipArchiveViewController::presentPanelToConvertAndMailFiles() {
  if (unsupportSplitFileCheck()) return;
  EntryList selected;
  for (QXZipEntry* e : selectedObjects())
    if (e) selected << e->shared_from_this();
  if (selected.isEmpty()) return;
  if (QXZipArchive::containImageInFiles(selected) && emailSheets.beginPhotoSizeSheet) {
    QPointer<QXZipArchiveViewController> self(this);
    // The entries selected when the sheet ends are mailed.
    emailSheets.beginPhotoSizeSheet(photoSizeIndex(), [self](int code, int size) {
      if (!self || code != 1) return;
      EntryList now;
      for (QXZipEntry* e : self->selectedObjects())
        if (e) now << e->shared_from_this();
      if (!now.isEmpty()) self->convertAndEmailFiles(now, size);
    });
    return;
  }
  convertAndEmailFiles(selected, 0);
}

void QXZipArchiveViewController::convertAndEmailFiles(const EntryList& files, int resizeOption) {
  cancelPendingFilePreviews();
  auto op = std::make_shared<QXConvertAndEmailOperation>(archive_);
  // The default format of the preferences; other values keep the operation's own (Zip).
  switch (UserDefaults::standard().integerForKey("prefsDefaultFormat")) {
    case 0: op->setSelectedArchiveType("com.quova.zip-archive"), op->setSelectedArchiveTypeExtension("zip"); break;
    case 1: op->setSelectedArchiveType("com.quova.zipx-archive"), op->setSelectedArchiveTypeExtension("zipx"); break;
    case 2: op->setSelectedArchiveType("public.archive.lha"), op->setSelectedArchiveTypeExtension("lha"); break;
    default: break;
  }
  op->setSelectedResizeOption(resizeOption);
  op->setSelectedFiles(files);
  op->setDelegate(archive_->delegate());
  archive_->performOperation(op);
}

void QXZipArchiveViewController::resizeImagesFromURLs(const QStringList& urls, int imageQuality, const QString& baseURL,
                                                      const QString& password) {
  (void)baseURL;
  QStringList paths;
  for (const QString& u : urls) paths << (u.startsWith(QLatin1String("file:")) ? QUrl(u).toLocalFile() : u);
  resizeImagesFromPath(paths, imageQuality, PathUtilities::commonPathForFilenames(paths), password);
}

void QXZipArchiveViewController::resizeImagesFromPath(const QStringList& paths, int imageQuality,
                                                      const QString& basePath, const QString& password) {
  if (paths.isEmpty()) return;
  auto op = std::make_shared<QXResizeOperation>(archive_, paths, imageQuality);
  op->setDelegate(archive_->delegate());
  op->setPassword(password);
  op->setBasePath(basePath);
  resizeBasePath_ = basePath;
  archive_->performOperation(op);
}

void QXZipArchiveViewController::resizeOperationFinished(QXResizeOperation* op) {
  // A run that shrank pictures answers copies in a folder of its own, which goes once the add's first
  // step has copied them.
  const QString made = op->basePath() != resizeBasePath_ ? op->basePath() : QString();
  const bool succeeded = op->success() && !op->isCancelled();
  if (emailAfterAdd_ && succeeded) addFilesToArchive(op->files(), op->basePath(), op->password(), 0);
  if (!made.isEmpty()) archive_->operationQueue().addBlock([made] { QDir(made).removeRecursively(); });
}

}  // namespace quova
