// The stand-ins' behaviour of their own: the in-place editing calls go to the window's own, the beep is the desktop's, Save a Copy's panel is the convert
// panel's save-a-copy panel; the toolbar's place commands, apply to all and the upload are not in this
// build and say so.
#include "window/WindowCollaborators.h"

#include <QApplication>
#include <QUrl>

#include "cloud/QXPickerItem.h"
#include "cloud/QXSingletonCloudServiceDictionary.h"
#include "documents/QXConvertPanel.h"
#include "documents/QXZipArchive.h"
#include "platform/Prompter.h"
#include "platform/SystemLog.h"
#include "platform/Workspace.h"
#include "shell/PanelFolders.h"
#include "shell/Reachability.h"
#include "window/InPlaceEditing.h"

namespace quova {

namespace {
void notAvailable(const QString& what) {
  Prompter::shared().runAlert({what + " is not available in this build.", {}, {}, AlertRequest::Style::Informational});
}
}  // namespace

void WindowCollaborators::beginBurnSheet(std::function<void(int)> done) {
  notAvailable("Burning to disc");
  if (done) done(0);
}

void WindowCollaborators::showDeletionScheduleDialog(const DeletionNode& node) {
  notAvailable("The deletion schedule");
  SystemLog::shared().write("Not scheduled: " + QXScheduleForDeletionHelper::getFullPathWithNode(node));
}

void WindowCollaborators::downloadAndOpenCloudItem(const std::shared_ptr<QXBaseNode>&) {
  notAvailable("Opening an archive from the cloud");
}

void WindowCollaborators::openDocumentInNewWindow(const QString& path) {
  notAvailable("Opening an archive in a new window");
  SystemLog::shared().write("Not opened: " + path);
}

void WindowCollaborators::newDocument() { notAvailable("A new archive from this window"); }

void WindowCollaborators::revealInFileManager(const QStringList& paths) { Workspace::revealInFileManager(paths); }

void WindowCollaborators::openFolder(const QString& path) { Workspace::openUrl(QUrl::fromLocalFile(path)); }

void WindowCollaborators::beep() { QApplication::beep(); }

void WindowCollaborators::runConvertPanel(QXZipArchive* archive, bool cloudDrive,
                                          std::function<void(int, const QString&, const QString&, const QString&)> done) {
  auto panel = std::make_shared<QXConvertPanel>(archive);
  if (cloudDrive) panel->setCustomDirPath(PanelFolders::kCloudDriveBasePath);
  panel->runModalSaveToMyMacForWindow(archive ? archive->windowForSheet() : nullptr, [panel, done](int result) {
    if (done) done(result, panel->archivePath(), panel->directoryURL(), panel->saveAsArchiveType());
  });
}

bool WindowCollaborators::checkInternetConnect() {
  if (Reachability::reachabilityForInternetConnection()->currentReachabilityStatus() != 0) return true;
  Prompter::shared().runAlert({"No network connection.", {}, {}, AlertRequest::Style::Warning});
  return false;
}

void WindowCollaborators::toolbarMenuCommand(const QString&, const QString& title) {
  QString what = title;
  if (what.endsWith("...")) what.chop(3);
  notAvailable(QString("\u201C%1\u201D").arg(what));
}

bool WindowCollaborators::openFilesHaveChanged() const {
  const auto editing = inPlaceEditing.lock();
  return editing && editing->hasFilesChanged();
}

void WindowCollaborators::scanForChanges(std::function<void()> done) {
  if (const auto editing = inPlaceEditing.lock()) editing->triggerScanForChanges(std::move(done));
  else if (done) done();
}

void WindowCollaborators::cleanFileList() {
  if (const auto editing = inPlaceEditing.lock()) editing->cleanFileList();
}

void WindowCollaborators::extractFilesToCloudFolderItem(const EntryList&, const QXPickerItem&) {
  notAvailable("Unzipping into a cloud folder");
}

void RecordingCollaborators::extractFilesToCloudFolderItem(const EntryList& entries, const QXPickerItem& folder) {
  const QString service = QXSingletonCloudServiceDictionary::getCloudServiceName(folder.cloudService());
  calls << QString("extractToCloudFolder %1 %2 %3").arg(pathsOf(entries), service, folder.isRoot() ? "/" : folder.name());
}

void WindowCollaborators::uploadArchiveToCloud(std::function<void(bool, bool)> done) {
  notAvailable("Uploading to the cloud");
  if (done) done(false, false);
}

}  // namespace quova
