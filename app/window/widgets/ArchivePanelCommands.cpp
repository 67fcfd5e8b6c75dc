// A panel dialog takes its accessory and deletes it with itself; the scripted panels of the tests take
// nothing, so an accessory left without a parent at the end is deleted here.
#include "window/widgets/ArchivePanelCommands.h"

#include <QDir>

#include "documents/QXUnzipAccessoryViewController.h"
#include "documents/QXZipArchive.h"
#include "platform/Panels.h"
#include "shell/PanelFolders.h"
#include "shell/PathUtilities.h"
#include "window/QXZipArchiveViewController.h"
#include "window/WindowCollaborators.h"

namespace quova {

// Shows the add and extract panels as sheets on the window and hands an accepted choice to the
// view controller. Each cloud variant first checks the connection, then takes the same path as its
// plain counterpart with the cloud drive's base path. That base path selects the folder a panel
// starts in and is passed again when the chosen folder is saved. Results come back in a callback,
// which holds this object only through a guarded pointer.
ArchivePanelCommands::ArchivePanelCommands(QXZipArchiveViewController* controller, QWidget* window)
    : QObject(window), controller_(controller), window_(window) {}

void ArchivePanelCommands::presentPanelToAddFiles(const QString& basePath) {
  PanelRequest request;
  request.kind = PanelRequest::Kind::Open;
  request.title = "Select file(s) to add";
  request.prompt = tr("Zip");
  request.multiple = true;
  request.directory = PanelFolders::defaultDirctoryURLWithBasePath(basePath).toLocalFile();
  QPointer<ArchivePanelCommands> self(this);
  Panels::shared().beginSheet(window_, request, [self, basePath](PanelResult result) {
    // This object is a child of the window, so it can be destroyed before the sheet answers; self
    // is then null and nothing is touched.
    if (!self || !result.accepted) return;
    QXZipArchiveViewController* vc = self->controller_;
    QXZipArchive* archive = vc->zipArchive();
    // Saved before the checks below, so the folder is remembered even when the add is then
    // refused.
    if (!result.directory.isEmpty()) PanelFolders::saveDefaultDirctoryURL(QUrl::fromLocalFile(result.directory), basePath);
    const auto info = archive->supportInfo();
    // A new archive passes without support info; an existing one needs info that is present and
    // reports that files can be added.
    if (result.paths.isEmpty() || !(archive->isNewArchive() || (info && info->supportsAddFiles())) || !vc->archiveWasntBurned())
      return;
    const bool encrypt = vc->collaborators()->actionPane.needEncrypt;
    vc->sourceFiles = result.paths;
    vc->addFromCloud = false;
    vc->addFilesToArchive(archive, result.paths, PathUtilities::commonPathForFilenames(result.paths),
                          encrypt ? vc->encryptPassword() : QString(), 0);
    vc->trackAddOperationWithAddSource("Ribbon");
  });
}

void ArchivePanelCommands::presentPanelToAddFilesFromICloudDrive() {
  if (!controller_->collaborators()->checkInternetConnect()) return;
  presentPanelToAddFiles(PanelFolders::kCloudDriveBasePath);
}

void ArchivePanelCommands::presentPanelToExtractFiles(const QString& source) {
  presentPanelToExtractFilesWithDestination({}, source);
}

void ArchivePanelCommands::presentPanelToExtractFilesToICloudDrive(const QString& source) {
  if (!controller_->collaborators()->checkInternetConnect()) return;
  presentPanelToExtractFilesWithDestination(PanelFolders::kCloudDriveBasePath, source);
}

void ArchivePanelCommands::presentPanelToExtractFilesWithDestination(const QString& basePath, const QString& source) {
  auto* accessory = new QXUnzipAccessoryViewController;
  accessory_ = accessory;
  accessory->enableExtractSelected(controller_->canExtractSelected());
  PanelRequest request;
  request.kind = PanelRequest::Kind::ChooseFolder;
  request.prompt = tr("Unzip");
  request.directory = PanelFolders::defaultDirctoryURLWithBasePath(basePath).toLocalFile();
  request.accessory = accessory;
  QPointer<ArchivePanelCommands> self(this);
  // The panel may delete the accessory with itself, so the callback needs a pointer that turns
  // null when that happens.
  QPointer<QXUnzipAccessoryViewController> held(accessory);
  Panels::shared().beginSheet(window_, request, [self, held, basePath, source](PanelResult result) {
    // Both options are read before the accessory can be deleted below; if it is already gone they
    // fall back to 0 and false.
    const int choice = held ? held->unzipSelectionIndex() : 0;
    const bool reveal = held && held->showInFinder();
    // Runs before the accepted check, so a cancelled panel or a destroyed window does not leak an
    // accessory without a parent.
    if (held && !held->parent()) delete held.data();
    if (!self || !result.accepted || result.paths.isEmpty()) return;
    QXZipArchiveViewController* vc = self->controller_;
    // Without a reported directory, the first chosen path is the folder remembered; the extraction
    // itself goes to that first path either way.
    const QString folder = result.directory.isEmpty() ? result.paths.first() : result.directory;
    PanelFolders::saveDefaultDirctoryURL(QUrl::fromLocalFile(folder), basePath);
    vc->unzipSelectionIndex = choice;
    vc->unzipShowInFinder = reveal;
    vc->extractFiles(vc->entriesForUnzipChoice(choice), result.paths.first(), true);
    vc->trackExtractOperationWithExtractSource(source);
  });
}

}  // namespace quova
