// The stand-ins' behaviour of their own: the in-place editing calls go to the window's own, the beep is the desktop's, Save a Copy's panel is the convert
// panel's save-a-copy panel; the toolbar's place commands, apply to all, the cloud picker and the
// upload are not in this build and say so.
#include "window/WindowCollaborators.h"

#include <QApplication>
#include <QFileInfo>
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
// Shows the alert and nothing more, so a caller that was handed a completion must still run it
// with an answer that means nothing was done.
void notAvailable(const QString& what) {
  Prompter::shared().runAlert({what + " is not available in this build.", {}, {}, AlertRequest::Style::Informational});
}
}  // namespace

void WindowCollaborators::beginBurnSheet(std::function<void(int)> done) {
  notAvailable("Burning to disc");
  // The sheet's waiting caller still gets a return code, 0, so its flow can end.
  if (done) done(0);
}

void WindowCollaborators::combineCloudItemsToPdf(const QList<std::shared_ptr<QXBaseNode>>&, const std::shared_ptr<QXBaseNode>&) {
  notAvailable("Combining cloud files into one PDF");
}

// One alert covers the whole list, and it appears even when the list is empty; the log then gets a
// line per node with its full path.
void WindowCollaborators::showDeletionScheduleDialog(const QList<DeletionNode>& nodes) {
  notAvailable("The deletion schedule");
  for (const DeletionNode& node : nodes)
    SystemLog::shared().write("Not scheduled: " + QXScheduleForDeletionHelper::getFullPathWithNode(node));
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
  // The completion below holds this shared pointer, which keeps the panel alive after this method
  // returns and lets the chosen path, folder and type be read from it once a result arrives.
  // Capturing it by reference would leave a dangling panel.
  auto panel = std::make_shared<QXConvertPanel>(archive);
  if (cloudDrive) panel->setCustomDirPath(PanelFolders::kCloudDriveBasePath);
  // Without an archive the panel gets no parent window.
  panel->runModalSaveToMyMacForWindow(archive ? archive->windowForSheet() : nullptr, [panel, done](int result) {
    if (done) done(result, panel->archivePath(), panel->directoryURL(), panel->saveAsArchiveType());
  });
}

bool WindowCollaborators::checkInternetConnect() {
  // Status 0 counts as no connection; every other value returns true without an alert.
  if (Reachability::reachabilityForInternetConnection()->currentReachabilityStatus() != 0) return true;
  Prompter::shared().runAlert({"No network connection.", {}, {}, AlertRequest::Style::Warning});
  return false;
}

void WindowCollaborators::toolbarMenuCommand(const QString&, const QString& title) {
  QString what = title;
  // A menu title such as "Add Files..." is named in the alert as “Add Files”. Only three separate
  // dots are cut; a single ellipsis character would stay.
  if (what.endsWith("...")) what.chop(3);
  notAvailable(QString("\u201C%1\u201D").arg(what));
}

bool WindowCollaborators::openFilesHaveChanged() const {
  // The editing object is held weakly, so it may be gone or never set; that reads as no changes.
  // The lock keeps it alive for the call.
  const auto editing = inPlaceEditing.lock();
  return editing && editing->hasFilesChanged();
}

void WindowCollaborators::scanForChanges(std::function<void()> done) {
  // Exactly one branch takes the completion. With no editing object there is nothing to scan, and
  // done runs before this method returns, so callers must not count on it coming later.
  if (const auto editing = inPlaceEditing.lock()) editing->triggerScanForChanges(std::move(done));
  else if (done) done();
}

void WindowCollaborators::cleanFileList() {
  if (const auto editing = inPlaceEditing.lock()) editing->cleanFileList();
}

void WindowCollaborators::runCloudPicker(QXZipArchive*, const CloudPickRequest&, std::function<void(const CloudPickAnswer&)> done) {
  notAvailable("The cloud picker");
  // The default answer carries code 0, no picked items, no shown folder and filter -1.
  if (done) done({});
}

bool WindowCollaborators::openUploadedCloudArchive(const QString&, const QXPickerItemRef&, const QXPickerItemRef&,
                                                   const std::optional<QDateTime>&) {
  notAvailable("Opening the uploaded archive");
  return false;
}

void RecordingCollaborators::runCloudPicker(QXZipArchive*, const CloudPickRequest& request,
                                            std::function<void(const CloudPickAnswer&)> done) {
  // For cloud "Box", account "a1", mode 3 and the selection enabled, the entry reads "cloudPicker
  // Box a1 mode 3 selected 1".
  calls << QString("cloudPicker %1 %2 mode %3 selected %4")
               .arg(request.cloudName, request.accountIdentifier)
               .arg(request.mode)
               .arg(request.extractSelectedEnabled);
  CloudPickAnswer answer;
  // The answer leaves the queue before done runs, so a second picker started from inside done gets
  // the next one. An empty queue gives the default answer, code 0.
  if (!pickAnswers.empty()) {
    answer = pickAnswers.front();
    pickAnswers.pop_front();
  }
  if (done) done(answer);
}

bool RecordingCollaborators::openUploadedCloudArchive(const QString& path, const QXPickerItemRef& folder, const QXPickerItemRef& file,
                                                      const std::optional<QDateTime>& date) {
  // The call list holds just the file name, which keeps it independent of the test's folder; the
  // full path goes into openedUploads.
  calls << "openUploaded " + QFileInfo(path).fileName();
  openedUploads << OpenedUpload{path, folder.entryId(), file.name(), date};
  return openUploadedAnswer;
}

void WindowCollaborators::uploadArchiveToCloud(std::function<void(bool, bool)> done) {
  notAvailable("Uploading to the cloud");
  // Reported as failed but not as cancelled by the user, two outcomes the caller can tell apart.
  if (done) done(false, false);
}

}  // namespace quova
