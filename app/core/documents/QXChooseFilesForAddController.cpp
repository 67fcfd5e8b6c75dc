// The panel goes through the shared Panels with QXOpenPanel's accessory request, so tests script it
// and the real dialog refuses unconfirmed passwords with a beep while it stays open.
#include "core/documents/QXChooseFilesForAddController.h"

#include <QDir>
#include <QFileInfo>

#include "base/shell/PanelFolders.h"
#include "base/shell/PathUtilities.h"
#include "core/documents/QXOpenPanel.h"
#include "core/documents/QXZipArchive.h"
#include "platform/Panels.h"

namespace quova {

// Primes one reused accessory from the delegate and the archive, shows it in a sheet or a modal
// panel, and hands the outcome to the delegate. Both ways end in panelEnded, which gives the
// delegate the encryption choice, remembers the folder and passes the paths on. The delegate and
// the script flag are read during the run, so they must be set before it.
bool QXChooseFilesForAddDelegate::canAddFilesToArchive(QXZipArchive* archive) {
  const auto info = archive ? archive->supportInfo() : nullptr;
  return archive && (archive->isNewArchive() || (info && info->supportsAddFiles()));
}

QXChooseFilesForAddController::QXChooseFilesForAddController(QObject* parent)
    : QObject(parent), accessory_(new QXEncryptAccessoryViewController(this)) {
  accessory_->view();
}

void QXChooseFilesForAddController::chooseFilesToAddForArchive(QXZipArchive* archive, QWidget* window) {
  if (!archive) return;
  const bool view = delegate_ && delegate_->isArchiveView();
  accessory_->selectAddWay(0);
  accessory_->setSelectFilterIndex(delegate_ ? delegate_->selectFilterIndex() : 0);
  QPointer<QXChooseFilesForAddController> self(this);
  accessory_->filterSelectBlock = [self](int index) {
    if (self && self->delegate_) self->delegate_->selectFilterForActionPaneAtIndex(index);
  };
  if (callFromScript_) accessory_->showMultiOptions(false, true);
  else accessory_->showMultiOptions(true, archive->itemCount() == 0);
  const auto info = archive->supportInfo();
  // A new archive is one of the formats Quova writes with a password (Zip, Zipx) unless it is LHA.
  accessory_->setUseEncryption(info ? info->supportsAddEncryptionPassword() : archive->isNewArchive() && archive->type() != "lha");
  const QString preset = view ? delegate_->encryptPassword() : QString();
  if (view) accessory_->setEncryptAddFiles(delegate_->needEncrypt());
  // The switch was set just above, so it decides whether the preset shows. Otherwise both fields
  // are emptied, or a password typed in an earlier run would still stand in the reused accessory.
  const bool presetShown = accessory_->encryptAddFiles() && !preset.isEmpty();
  accessory_->setPassword(presetShown ? preset : QString());
  accessory_->setVerifyPassword(presetShown ? preset : QString());

  PanelRequest request;
  request.kind = PanelRequest::Kind::Open;
  request.title = "Select file(s) to add";
  request.prompt = tr("Zip");
  request.multiple = true;
  request.folders = true;
  request.directory = PanelFolders::defaultDirctoryURLWithBasePath(customDirPath_).toLocalFile();
  request = QXOpenPanel::withAccessory(request, accessory_);
  // The sheet ends after this call has returned. If the archive is deleted meanwhile, target turns
  // null and panelEnded stops after its cleanup.
  QPointer<QXZipArchive> target(archive);
  if (window) {
    Panels::shared().beginSheet(window, request, [self, target](PanelResult r) {
      if (self) self->panelEnded(target, true, r.accepted, r.paths, r.directory);
    });
  } else {
    const PanelResult r = Panels::shared().runModal(request);
    panelEnded(target, false, r.accepted, r.paths, r.directory);
  }
}

void QXChooseFilesForAddController::panelEnded(QXZipArchive* archive, bool sheet, bool accepted, const QStringList& chosen,
                                               const QString& directory) {
  // Copied before clearing: the next run must start without it even after a cancel, while the
  // folder is still saved under it below.
  const QString custom = customDirPath_;
  customDirPath_.clear();
  // A Qt parent deletes its children, so the view is detached before the panel goes; the next run
  // shows it again.
  if (QWidget* v = accessory_->view(); v && v->parent()) v->setParent(nullptr);
  if (!accepted || !archive || !delegate_) return;
  const bool view = delegate_->isArchiveView();
  if (view) delegate_->setNeedEncrypt(accessory_->encryptAddFiles());
  // With the switch off, the delegate keeps the password it had.
  if (accessory_->encryptAddFiles() && view) delegate_->setEncryptPassword(accessory_->password());
  if (!directory.isEmpty()) PanelFolders::saveDefaultDirctoryURL(QUrl::fromLocalFile(directory), custom);
  const QString password = accessory_->encryptAddFiles() ? accessory_->password() : QString();
  QStringList paths = chosen;
  if (sheet) {
    // The checks run left to right, so a refused format is never followed by the burned-disc
    // check.
    if (paths.isEmpty() || !delegate_->canAddFilesToArchive(archive) || !delegate_->archiveWasntBurned()) return;
    delegate_->setSourceFiles(paths);
    delegate_->setAddFromCloud(false);
    delegate_->addFilesToArchive(archive, paths, PathUtilities::commonPathForFilenames(paths), password, accessory_->addWay());
    if (view) delegate_->trackAddOperationWithAddSource("Ribbon");
    return;
  }
  // OK inside a folder with nothing selected: the folder's visible contents.
  if (paths.size() == 1 && !directory.isEmpty() && QDir(paths.first()) == QDir(directory) && QFileInfo(directory).isDir()) {
    // With "/a/docs" both chosen and current, the paths become "/a/docs/x.txt" and its siblings,
    // without hidden entries. An empty folder leaves no paths, and nothing is added.
    paths.clear();
    for (const QFileInfo& child : QDir(directory).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name))
      paths << child.absoluteFilePath();
  }
  if (paths.isEmpty()) return;
  delegate_->addFilesToArchive(archive, paths, PathUtilities::commonPathForFilenames(paths), password, accessory_->addWay());
}

}  // namespace quova
