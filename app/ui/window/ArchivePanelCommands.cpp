// A panel dialog takes its accessory and deletes it with itself; the scripted panels of the tests take
// nothing, so an accessory left without a parent at the end is deleted here.
#include "ui/window/ArchivePanelCommands.h"

#include <QDir>

#include "base/shell/PanelFolders.h"
#include "core/documents/QXUnzipAccessoryViewController.h"
#include "core/documents/QXZipArchive.h"
#include "core/window/QXZipArchiveViewController.h"
#include "core/window/WindowHost.h"
#include "platform/Panels.h"

namespace quova {

namespace {
// The archive view as the add panel's delegate.
class ViewAddDelegate final : public QXChooseFilesForAddDelegate {
 public:
  // Runs the panels for adding and extracting and passes their answers to the view controller. For
  // adding, ViewAddDelegate stands between the chooser and the controller: questions and results
  // go through it, with the filter and encryption choices written to the host's action pane. For
  // extracting, the public methods all end in presentPanelToExtractFilesWithDestination, whose
  // callback reads the accessory, remembers the folder and starts the extraction. The base path
  // given at the start decides which remembered folder is used.
  explicit ViewAddDelegate(QXZipArchiveViewController* vc) : vc_(vc) {}
  void addFilesToArchive(QXZipArchive* archive, const QStringList& files, const QString& basePath,
                         const QString& password, int addWay) override {
    vc_->addFilesToArchive(archive, files, basePath, password, addWay);
  }
  bool archiveWasntBurned() const override { return vc_->archiveWasntBurned(); }
  bool canAddFilesToArchive(QXZipArchive* archive) override {
    // The controller can answer only for the archive it shows; for another archive the base class
    // decides.
    return archive == vc_->zipArchive() ? vc_->canAddFilesToArchive() : QXChooseFilesForAddDelegate::canAddFilesToArchive(archive);
  }
  bool isArchiveView() const override { return true; }
  void setSourceFiles(const QStringList& files) override { vc_->sourceFiles = files; }
  void setAddFromCloud(bool fromCloud) override { vc_->addFromCloud = fromCloud; }
  void trackAddOperationWithAddSource(const QString& source) override { vc_->trackAddOperationWithAddSource(source); }
  int selectFilterIndex() const override { return int(vc_->selectFilterIndex()); }
  void selectFilterForActionPaneAtIndex(int index) override { vc_->collaborators()->actionPane.selectFilterIndex = index; }
  bool needEncrypt() const override { return vc_->collaborators()->actionPane.needEncrypt; }
  void setNeedEncrypt(bool on) override { vc_->collaborators()->actionPane.needEncrypt = on; }
  QString encryptPassword() const override { return vc_->encryptPassword(); }
  void setEncryptPassword(const QString& password) override { vc_->setEncryptPassword(password); }

 private:
  QXZipArchiveViewController* vc_;
};
}  // namespace

ArchivePanelCommands::ArchivePanelCommands(QXZipArchiveViewController* controller, QWidget* window)
    : QObject(window),
      controller_(controller),
      window_(window),
      addDelegate_(std::make_unique<ViewAddDelegate>(controller)),
      chooser_(new QXChooseFilesForAddController(this)) {}

void ArchivePanelCommands::presentPanelToAddFiles(const QString& basePath) {
  // An archive that takes no files says so before any file is chosen.
  if (!controller_->canAddFilesToArchive()) return;
  chooser_->setDelegate(addDelegate_.get());
  // Set on each call, also when empty, so that the path of an earlier cloud drive add does not
  // carry over to a local one.
  chooser_->setCustomDirPath(basePath);
  chooser_->chooseFilesToAddForArchive(controller_->zipArchive(), window_);
}

void ArchivePanelCommands::presentPanelToAddFilesFromICloudDrive() {
  // The connection is checked before a panel opens; without one, the command ends here.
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
  // A guarded pointer, so unzipAccessory() gives null once the accessory has been deleted.
  accessory_ = accessory;
  accessory->enableExtractSelected(controller_->canExtractSelected());
  PanelRequest request;
  request.kind = PanelRequest::Kind::ChooseFolder;
  request.prompt = tr("Unzip");
  request.directory = PanelFolders::defaultDirctoryURLWithBasePath(basePath).toLocalFile();
  request.accessory = accessory;
  // The answer arrives in a callback, by which time this object or the accessory may be gone; both
  // are therefore held by guarded pointers and tested there.
  QPointer<ArchivePanelCommands> self(this);
  QPointer<QXUnzipAccessoryViewController> held(accessory);
  Panels::shared().beginSheet(window_, request, [self, held, basePath, source](PanelResult result) {
    // The choices are read before the accessory can be deleted below. If it has gone already,
    // choice 0 and no reveal stand in.
    const int choice = held ? held->unzipSelectionIndex() : 0;
    const bool reveal = held && held->showInFinder();
    // Comes before the test for a cancelled panel, so that an accessory no dialog has adopted is
    // deleted in that case too.
    if (held && !held->parent()) delete held.data();
    if (!self || !result.accepted || result.paths.isEmpty()) return;
    QXZipArchiveViewController* vc = self->controller_;
    // The folder to remember is the panel's directory, or the chosen path when the panel names
    // none. The extraction itself goes to the chosen path in both cases.
    const QString folder = result.directory.isEmpty() ? result.paths.first() : result.directory;
    // Saved under the same base path the panel started from, which keeps the local and the cloud
    // drive folder apart.
    PanelFolders::saveDefaultDirctoryURL(QUrl::fromLocalFile(folder), basePath);
    // Both settings are stored on the controller before extractFiles is called, so that they are
    // in place when the extraction starts.
    vc->unzipSelectionIndex = choice;
    vc->unzipShowInFinder = reveal;
    vc->extractFiles(vc->entriesForUnzipChoice(choice), result.paths.first(), true);
    vc->trackExtractOperationWithExtractSource(source);
  });
}

}  // namespace quova
