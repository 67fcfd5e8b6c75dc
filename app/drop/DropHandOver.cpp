// The operation's end comes back to the main thread through the event loop; the archive may be gone
// by then, which ends the follow-up.
#include "drop/DropHandOver.h"

#include <QPointer>

#include "controller/QXDocumentController.h"
#include "documents/DocumentStrings.h"
#include "documents/QXAddFilesOperation.h"
#include "documents/QXZipArchive.h"
#include "platform/MainThread.h"
#include "platform/Prompter.h"
#include "window/QXZipArchiveViewController.h"
#include "window/widgets/QXAddCompleteController.h"

namespace quova {

void addCopiesToArchive(QXDocumentController* controller, QXZipArchiveViewController* vc, const QStringList& files,
                        const QString& basePath, const QString& password, int addWay) {
  QXZipArchive* archive = vc ? vc->zipArchive() : nullptr;
  if (archive == nullptr) return;
  const auto info = archive->supportInfo();
  if (!archive->isNewArchive() && !(info && info->supportsAddFiles())) {
    Prompter::shared().runAlert({localizedString("Add Fail"),
                                 localizedString("Quova cannot add to 7Z, Rar, Tar, GZip, Z, XZ, Bzip and Vdisk files."),
                                 {}, AlertRequest::Style::Warning});
    return;
  }
  if (files.isEmpty()) {
    Prompter::shared().runAlert({localizedString("No files were found for this operation - Nothing to do."),
                                 " (" + archive->archiveName() + ").", {}, AlertRequest::Style::Warning});
    return;
  }
  auto add = std::make_shared<QXAddFilesOperation>(archive, files);
  add->setBasePath(basePath);
  add->setFolder("/");
  add->setAddWay(QXAddFilesOperation::AddWay(addWay));
  add->setPassword(!password.isEmpty() ? password : archive->password());
  add->setDisplayAlertOnError(true);
  add->setDelegate(archive->delegate());
  std::weak_ptr<QXAddFilesOperation> weak = add;
  QPointer<QXZipArchive> guarded(archive);
  QPointer<QXZipArchiveViewController> view(vc);
  QPointer<QXDocumentController> docs(controller);
  add->setCompletionBlock([weak, guarded, view, docs] {
    const auto op = weak.lock();
    const bool ok = op && op->success() && !op->isCancelled();
    MainThread::post([ok, guarded, view, docs] {
      if (!guarded || !ok) return;
      if (view && view->isFromDragNDropController()) {
        view->setIsFromDragNDropController(false);
        if (docs) docs->noteNewRecentDocument(guarded.data());
      }
      if ((!view || !view->emailAfterSuccessfulAdd()) && QXAddCompleteController::shouldShowAfterAdd(guarded)) {
        QXAddCompleteController summary(guarded);
        summary.runModal();
      }
    });
  });
  archive->performOperation(add);
}

}  // namespace quova
