// What the archive window asks of the program above it: the document controller (for the sidebar: open
// and recent documents, opening in a new window, cloud roots and downloads), the files pane and its bars
// (and its cloud locations), the action pane, the window's actions (opening entries, previews, package
// contents, combining to PDF, the burn sheet, Save a Copy's convert panel, the archive file's cloud side),
// revealing an unzip's result, the cloud registry and the usage analytics. The program's host is
// ProgramWindowHost. The base class answers the files pane's part through the calls the window sets on
// it (filesPaneCalls and the providers), and answers the rest as a window with no program around it
// does: it does nothing and answers "none".
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

#include "core/cloud/QXPickerItem.h"
#include "core/deletion/QXScheduleForDeletionHelper.h"
#include "core/documents/QXZipEntry.h"

namespace Stratoline {
class CloudService;
}

namespace quova {

class InPlaceEditing;
class PickerEncryptionChoice;
class QXBaseNode;
class QXZipArchive;

// The action pane's switches and availability, as the view controller sets and reads them.
struct ActionPaneState {
  bool supportEncrypt = false, supportResizePhotos = false, supportApplyAll = false, supportEmail = false,
       supportShareViaClipboard = false, supportAddWatermark = false;
  bool needShareOrSave = false, needInstallFromZip = false;
  bool needEncrypt = false, needResizePhotos = false, needAddWatermark = false, needConvertImage = false;
  qint64 resizePhotosSelected = 0, convertImageTypeSelected = 0;
  qint64 selectFilterIndex = 0;
};

class WindowHost {
 public:
  virtual ~WindowHost() = default;

  // The sidebar's maximise button.
  virtual void sidebarSetMaximizeButton(const QString& image) { (void)image; }
  virtual void sidebarSetMaximizeButtonAccessibleName(const QString& name) { (void)name; }
  // The files pane and its bar: by default the window's own pane, through the calls it sets below.
  virtual void filesPaneClearSelection() { if (filesPaneCalls.clearSelection) filesPaneCalls.clearSelection(); }
  virtual void filesPaneUpdateViewSelectionControl() {
    if (filesPaneCalls.updateViewSelectionControl) filesPaneCalls.updateViewSelectionControl();
  }
  virtual void filesPaneSetShowExpandedBar(bool show) { if (filesPaneCalls.setShowExpandedBar) filesPaneCalls.setShowExpandedBar(show); }
  virtual void expandedBarShowSelectedBackground(bool selected) {
    if (filesPaneCalls.showSelectedBackground) filesPaneCalls.showSelectedBackground(selected);
  }
  // ChangeExpandedBarState: the max-mode image hidden (true) or the go-to-max button hidden (false).
  virtual void expandedBarChangeState(bool expanded) { if (filesPaneCalls.changeState) filesPaneCalls.changeState(expanded); }
  struct FilesPaneCalls {
    std::function<void()> clearSelection, updateViewSelectionControl;
    std::function<void(bool)> setShowExpandedBar, showSelectedBackground, changeState;
    // What an unzip into the pane, and a drop while it shows a cloud location, ask of it.
    std::function<bool()> isCloud;
    std::function<void(const EntryList&)> extractToCloudFolder, selectAfterUnzip;
    std::function<void()> refreshDestination, openSelection, addSelection;
    std::function<QString()> selectedCloudPath;
  } filesPaneCalls;
  // The folder an unzip in the files pane goes to ("" without one).
  virtual QString filesPaneDestination() const { return filesPaneDestinationProvider ? filesPaneDestinationProvider() : QString(); }
  // The window's own files pane answers filesPaneDestination where no part of its own does.
  std::function<QString()> filesPaneDestinationProvider;
  // Whether the files pane shows a cloud location; an unzip there goes to its cloud folder (nothing
  // when its account is signed out, after its alert).
  virtual bool filesPaneIsCloud() const { return filesPaneCalls.isCloud && filesPaneCalls.isCloud(); }
  virtual void extractFilesToCloudFolder(const EntryList& entries) {
    if (filesPaneCalls.extractToCloudFolder) filesPaneCalls.extractToCloudFolder(entries);
  }
  // After an unzip into the files pane: the folder that received it is listed again, and the unzipped
  // items are selected once it is.
  virtual void filesPaneRefreshDestination() { if (filesPaneCalls.refreshDestination) filesPaneCalls.refreshDestination(); }
  virtual void filesPaneSelectFilesAfterUnzip(const EntryList& entries) {
    if (filesPaneCalls.selectAfterUnzip) filesPaneCalls.selectAfterUnzip(entries);
  }
  // After a move-add: whether the files pane is in view, and its refresh without the moved sources.
  virtual bool filesPaneViewDidShow() const { return filesPaneShownProvider && filesPaneShownProvider(); }
  virtual void filesPaneRefreshAfterMoveToZip(const QStringList& sources) {
    if (filesPaneRefreshHandler) filesPaneRefreshHandler(sources);
  }
  // The window's own files pane answers these two where no part of its own does.
  std::function<bool()> filesPaneShownProvider;
  std::function<void(const QStringList&)> filesPaneRefreshHandler;
  // The deletion schedule dialog of the files pane's selected items (local or cloud), run modally.
  virtual void showDeletionScheduleDialog(const QList<DeletionNode>& nodes);
  // A drop while the files pane shows a cloud location: the selected cloud archive opened there, or
  // local files handed to its add.
  virtual QString filesPaneSelectedCloudPath() const {
    return filesPaneCalls.selectedCloudPath ? filesPaneCalls.selectedCloudPath() : QString();
  }
  virtual void filesPaneOpenSelectionInExpanded() { if (filesPaneCalls.openSelection) filesPaneCalls.openSelection(); }
  // The pane adds its own selection (cloud items downloaded first).
  virtual void filesPaneAddToZipFromLocal(const QStringList& paths) {
    (void)paths;
    if (filesPaneCalls.addSelection) filesPaneCalls.addSelection();
  }
  // An archive loaded into the window is noted as a recent document; a renamed one keeps its place in
  // the list under its new name.
  virtual void noteRecentDocument(const QString& path) { (void)path; }
  virtual void renameRecentDocument(const QString& oldPath, const QString& newPath) { (void)oldPath, (void)newPath; }
  // The archive file's cloud side, after its local file was trashed or renamed: the cloud file and its
  // recent entry are deleted or follow the new name (nothing for a local archive); done gets the
  // cloud's error ("" when it went well), on the main thread.
  virtual void deleteArchiveCloudCopy(const QString& path, std::function<void(const QString& error)> done) {
    (void)path;
    if (done) done({});
  }
  virtual void renameArchiveCloudCopy(const QString& oldPath, const QString& newPath,
                                      std::function<void(const QString& error)> done) {
    (void)oldPath, (void)newPath;
    if (done) done({});
  }
  // Whether the entries can be combined into one PDF (pictures of one folder).
  virtual bool supportConvertToPdf(const QStringList& paths) const { (void)paths; return false; }
  // What the sidebar reads of the document controller: the open documents' files (in its order), the
  // key window's archive, the recent documents (most recent first).
  virtual QStringList openDocumentPaths() const { return {}; }
  virtual QString keyWindowArchivePath() const { return {}; }
  virtual QStringList recentDocumentPaths() const { return {}; }
  // The files pane's root item of a cloud account (null: not in this build).
  virtual std::shared_ptr<QXBaseNode> cloudRootNode(const std::shared_ptr<Stratoline::CloudService>& service) {
    (void)service;
    return nullptr;
  }
  // Opens the file in a window of its own.
  virtual void openDocumentInNewWindow(const QString& path);
  // The document controller's New command (the touch bar's "New Zip").
  virtual void newDocument();
  // Revealing an unzip's result: the file selected in the file manager, or the folder opened.
  virtual void revealInFileManager(const QStringList& paths);
  // A backup-job file opened out of the archive (its extracted copy): asked about, then run.
  virtual void runJobFileFromArchive(const QString& path) { (void)path; }
  virtual void openFolder(const QString& path);
  // The action pane's mirror, and the action it starts that is built elsewhere: apply to all (every
  // member rewritten with the options that are on; the archive's isInApplyAll stays set until it
  // ends).
  ActionPaneState actionPane;
  // The options are being applied to the whole archive (the view controller queues the work; tests
  // record that it started).
  virtual void convertAndProtectForArchive(QXZipArchive* archive, const QString& password) { (void)archive, (void)password; }
  // The cloud picker of a cloud's account over the archive's window, in add files (0), save (3) or unzip
  // (4) mode: done with the code it ended with, the picked items, the folder shown, the typed save name
  // with the chosen extension, the unzip choice (0 all, 1 the selection), the add way (the add's
  // encryption and filter go to the request's encryption choice itself), and the save's password
  // (empty: no encryption) and filter (-1: none).
  struct CloudPickRequest {
    QString cloudName, accountIdentifier;
    int mode = 0;
    bool extractSelectedEnabled = true;
    std::weak_ptr<PickerEncryptionChoice> encryption;  // the add mode's
  };
  struct CloudPickAnswer {
    int code = 0;
    QList<PickerItemRef> selected;
    std::optional<PickerItemRef> shownFolder;
    QString saveName;
    int unzipSelectionIndex = 0;
    int addWay = 0;
    QString password;
    qint64 filterIndex = -1;
  };
  virtual void runCloudPicker(QXZipArchive* archive, const CloudPickRequest& request,
                              std::function<void(const CloudPickAnswer& answer)> done);
  // Opens the uploaded copy as a cloud archive of the folder and file in a new window (its opening date
  // when known); false, after its alert, when it did not open.
  virtual bool openUploadedCloudArchive(const QString& path, const PickerItemRef& folder, const PickerItemRef& file,
                                        const std::optional<QDateTime>& date);
  // The cloud item a files-pane node stands for (none: no cloud item).
  virtual std::optional<PickerItemRef> cloudItemOfNode(const std::shared_ptr<QXBaseNode>& node) const {
    (void)node;
    return std::nullopt;
  }
  // The window's actions.
  virtual void updateFilePreviews() {}
  // Loads every member below the path, then runs done on the main thread.
  virtual void forceLoadChildren(const QString& path, std::function<void()> done) {
    (void)path;
    if (done) done();
  }
  // Writes one PDF of the entries into a folder of the archive; done gets the PDF's path or an error.
  virtual void combineToPdf(const EntryList& entries, std::function<void(const QString& pdf, const QString& error)> done) {
    (void)entries;
    if (done) done({}, QStringLiteral("Combining into a PDF is not available."));
  }
  // One PDF of cloud items of the files pane, in their order, uploaded into the folder they were listed
  // under.
  virtual void combineCloudItemsToPdf(const QList<std::shared_ptr<QXBaseNode>>& items,
                                      const std::shared_ptr<QXBaseNode>& folder);
  // The burn sheet for the window's archive; done gets its return code.
  virtual void beginBurnSheet(std::function<void(int)> done);
  // The cloud registry: the display name of the default share service ("" when none).
  virtual QString defaultCloudServiceName() const { return {}; }
  // Editing opened entries in place: whether the open-file monitor saw a copy change; the scan of the
  // copies, run away from the main thread with its prompts (done on the main thread once it ended);
  // forgetting every copy the monitor watches.
  // The window's own in-place editing answers them where no part of its own does.
  virtual bool openFilesHaveChanged() const;
  virtual void scanForChanges(std::function<void()> done);
  virtual void cleanFileList();
  std::weak_ptr<InPlaceEditing> inPlaceEditing;
  // The Get Info windows of the entries, dropped when the window closes.
  virtual void dropGetInfoWindows() {}
  // Save a Copy: the convert panel (window-modal; done with its result, the chosen path, its folder and
  // the type of the chosen format).
  virtual void runConvertPanel(QXZipArchive* archive, bool cloudDrive,
                               std::function<void(int result, const QString& path, const QString& directory,
                                                  const QString& type)> done);
  // Whether the network answers; when not, after the alert saying so.
  virtual bool checkInternetConnect();
  // A command of the toolbar's place menus by its action name ("presentPanelToAddFiles:",
  // "extractFilesToDropbox:", ...), with the menu item's title.
  virtual void toolbarMenuCommand(const QString& action, const QString& title);
  // The cloud archive: the name of the service it came from ("" when none) and the upload of the
  // archive file back to its folder (replacing the one there; done on any thread with whether it
  // succeeded and whether the user cancelled it).
  virtual QString archiveCloudServiceName() const { return {}; }
  // The cloud file the archive stands for (none for a local archive) and its recording once the window
  // loaded it from the cloud; kept here unless a part of its own keeps it.
  virtual std::optional<PickerItemRef> archiveCloudFile() const { return cloudFile_; }
  virtual void setArchiveCloudFile(const PickerItemRef& file, const QDateTime& modificationDateWhenOpen) {
    (void)modificationDateWhenOpen;
    cloudFile_ = file;
  }
  virtual void uploadArchiveToCloud(std::function<void(bool success, bool cancelledByUser)> done);
  // A quit that waits for the upload of a closing window is given up (its observation removed).
  virtual void abandonQuitAfterSave() {}
  // Usage analytics.
  virtual void trackEvent(const QString& event, const QVariantMap& data) { (void)event, (void)data; }
  // The system beep.
  virtual void beep();

 private:
  std::optional<PickerItemRef> cloudFile_;
};

}  // namespace quova
