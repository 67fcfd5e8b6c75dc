// The base host's answers of its own: the in-place editing calls go to the window's own, the beep is the
// desktop's, Save a Copy's panel is the convert panel's save-a-copy panel; the toolbar's place commands,
// apply to all, the cloud picker and the upload answer that they are not in this build.
#include "core/window/WindowHost.h"

#include <QApplication>
#include <QFileInfo>
#include <QUrl>

#include "base/shell/PanelFolders.h"
#include "base/shell/Reachability.h"
#include "core/cloud/QXPickerItem.h"
#include "core/cloud/QXSingletonCloudServiceDictionary.h"
#include "core/documents/QXConvertPanel.h"
#include "core/documents/QXZipArchive.h"
#include "core/window/InPlaceEditing.h"
#include "platform/Prompter.h"
#include "platform/SystemLog.h"
#include "platform/Workspace.h"

namespace quova {

namespace {
// Supplies the base host's behaviour for calls that need more than a one-line default. Commands it
// cannot carry out go through notAvailable, and those with a completion callback still run it with
// a neutral result, so a caller waiting for the answer can go on. The editing calls reach the
// in-place editing object through a weak pointer and fall back to an answer of "nothing changed"
// once it is gone.
void notAvailable(const QString& what) {
  Prompter::shared().runAlert({what + " is not available in this build.", {}, {}, AlertRequest::Style::Informational});
}
}  // namespace

void WindowHost::beginBurnSheet(std::function<void(int)> done) {
  notAvailable("Burning to disc");
  // The alert is requested first, then the caller gets 0 as the sheet's return code.
  if (done) done(0);
}

void WindowHost::combineCloudItemsToPdf(const QList<std::shared_ptr<QXBaseNode>>&, const std::shared_ptr<QXBaseNode>&) {
  notAvailable("Combining cloud files into one PDF");
}

void WindowHost::showDeletionScheduleDialog(const QList<DeletionNode>& nodes) {
  notAvailable("The deletion schedule");
  for (const DeletionNode& node : nodes)
    SystemLog::shared().write("Not scheduled: " + QXScheduleForDeletionHelper::getFullPathWithNode(node));
}

void WindowHost::openDocumentInNewWindow(const QString& path) {
  notAvailable("Opening an archive in a new window");
  SystemLog::shared().write("Not opened: " + path);
}

void WindowHost::newDocument() { notAvailable("A new archive from this window"); }

void WindowHost::revealInFileManager(const QStringList& paths) { Workspace::revealInFileManager(paths); }

void WindowHost::openFolder(const QString& path) { Workspace::openUrl(QUrl::fromLocalFile(path)); }

void WindowHost::beep() { QApplication::beep(); }

void WindowHost::runConvertPanel(QXZipArchive* archive, bool cloudDrive,
                                          std::function<void(int, const QString&, const QString&, const QString&)> done) {
  // The completion lambda holds a copy of this shared pointer, which keeps the panel alive after
  // this method returns; the lambda still reads the path, folder and type from it.
  auto panel = std::make_shared<QXConvertPanel>(archive);
  if (cloudDrive) panel->setCustomDirPath(PanelFolders::kCloudDriveBasePath);
  panel->runModalSaveToMyMacForWindow(archive ? archive->windowForSheet() : nullptr, [panel, done](int result) {
    if (done) done(result, panel->archivePath(), panel->directoryURL(), panel->saveAsArchiveType());
  });
}

bool WindowHost::checkInternetConnect() {
  // Any status other than 0 counts as connected, whatever kind of connection it stands for.
  if (Reachability::reachabilityForInternetConnection()->currentReachabilityStatus() != 0) return true;
  Prompter::shared().runAlert({"No network connection.", {}, {}, AlertRequest::Style::Warning});
  return false;
}

void WindowHost::toolbarMenuCommand(const QString&, const QString& title) {
  QString what = title;
  // A title such as "Add Files..." loses its three dots, so the alert names the command as “Add
  // Files”.
  if (what.endsWith("...")) what.chop(3);
  notAvailable(QString("\u201C%1\u201D").arg(what));
}

bool WindowHost::openFilesHaveChanged() const {
  // The lock gives a strong reference that keeps the editing object alive for the length of the
  // call.
  const auto editing = inPlaceEditing.lock();
  return editing && editing->hasFilesChanged();
}

void WindowHost::scanForChanges(std::function<void()> done) {
  // The callback is moved only into the branch that has an editing object; in the other it is
  // still intact and is run at once, so done is not lost when there is nothing to scan.
  if (const auto editing = inPlaceEditing.lock()) editing->triggerScanForChanges(std::move(done));
  else if (done) done();
}

void WindowHost::cleanFileList() {
  if (const auto editing = inPlaceEditing.lock()) editing->cleanFileList();
}

void WindowHost::runCloudPicker(QXZipArchive*, const CloudPickRequest&, std::function<void(const CloudPickAnswer&)> done) {
  notAvailable("The cloud picker");
  // The default answer has code 0, no picked items, no shown folder and filter -1.
  if (done) done({});
}

bool WindowHost::openUploadedCloudArchive(const QString&, const PickerItemRef&, const PickerItemRef&,
                                                   const std::optional<QDateTime>&) {
  notAvailable("Opening the uploaded archive");
  return false;
}

void WindowHost::uploadArchiveToCloud(std::function<void(bool, bool)> done) {
  notAvailable("Uploading to the cloud");
  // The two values say that the upload did not succeed and that the user did not cancel it.
  if (done) done(false, false);
}

}  // namespace quova
