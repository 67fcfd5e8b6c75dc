// What the archive window asks of the parts around it that are built elsewhere: the document controller
// (for the sidebar: open and recent documents, opening in a new window, cloud roots and downloads), the files
// pane and its bars (and its cloud locations), the action pane, the window's actions (opening entries,
// previews, package contents, combining to PDF, the burn sheet, Save a Copy's convert panel, the
// archive file's cloud side), revealing an unzip's result, the cloud registry and the usage
// analytics. The base class answers the files pane's part through the calls the window sets on it
// (filesPaneCalls and the providers), and is the stand-in for the rest until those parts exist (it does
// nothing and answers "none"); RecordingCollaborators keeps every call in order, with settable answers,
// for the tests.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

#include "backup/QXScheduleForDeletionHelper.h"
#include "cloud/QXPickerItem.h"
#include "documents/QXZipEntry.h"

namespace Stratoline {
class CloudService;
}

namespace quova {

class InPlaceEditing;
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

class WindowCollaborators {
 public:
  virtual ~WindowCollaborators() = default;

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
  // encryption and filter go to the view controller itself), and the save's password (empty: no
  // encryption) and filter (-1: none).
  struct CloudPickRequest {
    QString cloudName, accountIdentifier;
    int mode = 0;
    bool extractSelectedEnabled = true;
  };
  struct CloudPickAnswer {
    int code = 0;
    QList<QXPickerItemRef> selected;
    std::optional<QXPickerItemRef> shownFolder;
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
  virtual bool openUploadedCloudArchive(const QString& path, const QXPickerItemRef& folder, const QXPickerItemRef& file,
                                        const std::optional<QDateTime>& date);
  // The cloud item a files-pane node stands for (none: no cloud item).
  virtual std::optional<QXPickerItemRef> cloudItemOfNode(const std::shared_ptr<QXBaseNode>& node) const {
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
  virtual std::optional<QXPickerItemRef> archiveCloudFile() const { return cloudFile_; }
  virtual void setArchiveCloudFile(const QXPickerItemRef& file, const QDateTime& modificationDateWhenOpen) {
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
  std::optional<QXPickerItemRef> cloudFile_;
};

class RecordingCollaborators : public WindowCollaborators {
 public:
  QStringList calls;
  QString destination;
  QString defaultService;
  int burnAnswer = 0;
  QString pdfPath, pdfError;
  bool filesChanged = false;
  bool holdScan = false;  // the scan's end waits in pendingScan
  std::function<void()> pendingScan;
  QString cloudServiceName;
  bool uploadSucceeds = true, uploadCancelled = false;
  bool holdUpload = false;  // the upload's end waits in pendingUpload
  std::function<void(bool, bool)> pendingUpload;

  void sidebarSetMaximizeButton(const QString& image) override { calls << "sidebar.maximizeButton " + image; }
  void sidebarSetMaximizeButtonAccessibleName(const QString& name) override { calls << "sidebar.accessibleName " + name; }
  void filesPaneClearSelection() override { calls << "filesPane.clearSelection"; }
  void filesPaneUpdateViewSelectionControl() override { calls << "filesPane.updateViewSelectionControl"; }
  void filesPaneSetShowExpandedBar(bool show) override { calls << QString("filesPane.showExpandedBar %1").arg(show); }
  void expandedBarShowSelectedBackground(bool s) override { calls << QString("expandedBar.selected %1").arg(s); }
  void expandedBarChangeState(bool e) override { calls << QString("expandedBar.state %1").arg(e); }
  QString filesPaneDestination() const override { return destination; }
  void convertAndProtectForArchive(QXZipArchive*, const QString& password) override {
    calls << "convertAndProtect " + password;
  }
  // The picker's answers in turn (none left: cancelled), and what the uploaded copy's open answers.
  std::deque<CloudPickAnswer> pickAnswers;
  void runCloudPicker(QXZipArchive*, const CloudPickRequest& request, std::function<void(const CloudPickAnswer&)> done) override;
  bool openUploadedAnswer = true;
  // The cloud items of files-pane nodes (unset: none).
  std::function<std::optional<QXPickerItemRef>(const std::shared_ptr<QXBaseNode>&)> cloudItems;
  std::optional<QXPickerItemRef> cloudItemOfNode(const std::shared_ptr<QXBaseNode>& node) const override {
    return cloudItems ? cloudItems(node) : std::nullopt;
  }
  struct OpenedUpload {
    QString path, folderId, fileName;
    std::optional<QDateTime> date;
  };
  QList<OpenedUpload> openedUploads;
  bool openUploadedCloudArchive(const QString& path, const QXPickerItemRef& folder, const QXPickerItemRef& file,
                                const std::optional<QDateTime>& date) override;
  bool cloud = false;
  bool filesPaneShown = false;
  QString selectedCloudPath;
  bool filesPaneIsCloud() const override { return cloud; }
  void extractFilesToCloudFolder(const EntryList& entries) override { calls << "extractToCloud " + pathsOf(entries); }
  void filesPaneSelectFilesAfterUnzip(const EntryList& entries) override {
    calls << "filesPane.selectAfterUnzip " + pathsOf(entries);
  }
  bool filesPaneViewDidShow() const override { return filesPaneShown; }
  void filesPaneRefreshAfterMoveToZip(const QStringList& sources) override {
    calls << "filesPane.refreshAfterMove " + sources.join(',');
  }
  QString filesPaneSelectedCloudPath() const override { return selectedCloudPath; }
  void filesPaneOpenSelectionInExpanded() override { calls << "filesPane.openSelectionInExpanded"; }
  void filesPaneAddToZipFromLocal(const QStringList& paths) override { calls << "filesPane.addToZipFromLocal " + paths.join(','); }
  void noteRecentDocument(const QString& path) override { calls << "noteRecent " + path; }
  QString cloudDeleteError, cloudRenameError;
  void deleteArchiveCloudCopy(const QString& path, std::function<void(const QString&)> done) override {
    calls << "cloudDelete " + path;
    if (done) done(cloudDeleteError);
  }
  void renameArchiveCloudCopy(const QString& oldPath, const QString& newPath,
                              std::function<void(const QString&)> done) override {
    calls << "cloudRename " + oldPath + " -> " + newPath;
    if (done) done(cloudRenameError);
  }
  bool convertsToPdf = false;
  bool supportConvertToPdf(const QStringList&) const override { return convertsToPdf; }
  QStringList openDocuments, recentDocuments;
  QString keyWindowArchive;
  QStringList openDocumentPaths() const override { return openDocuments; }
  QString keyWindowArchivePath() const override { return keyWindowArchive; }
  QStringList recentDocumentPaths() const override { return recentDocuments; }
  // Makes the cloud roots the files pane shows (unset: none).
  std::function<std::shared_ptr<QXBaseNode>(const std::shared_ptr<Stratoline::CloudService>&)> makeCloudRoot;
  std::shared_ptr<QXBaseNode> cloudRootNode(const std::shared_ptr<Stratoline::CloudService>& service) override {
    return makeCloudRoot ? makeCloudRoot(service) : nullptr;
  }
  void openDocumentInNewWindow(const QString& path) override { calls << "openInNewWindow " + path; }
  void newDocument() override { calls << "newDocument"; }
  void revealInFileManager(const QStringList& paths) override { calls << "reveal " + paths.join(','); }
  void openFolder(const QString& path) override { calls << "openFolder " + path; }
  static QString pathsOf(const EntryList& entries) {
    QStringList names;
    for (const auto& e : entries) names << e->path();
    return names.join(',');
  }
  void updateFilePreviews() override { calls << "updateFilePreviews"; }
  void forceLoadChildren(const QString& path, std::function<void()> done) override {
    calls << "forceLoadChildren " + path;
    if (done) done();
  }
  void combineToPdf(const EntryList& entries, std::function<void(const QString&, const QString&)> done) override {
    calls << QString("combineToPdf %1").arg(entries.size());
    if (done) done(pdfPath, pdfError);
  }
  void beginBurnSheet(std::function<void(int)> done) override {
    calls << "burnSheet";
    if (done) done(burnAnswer);
  }
  QString defaultCloudServiceName() const override { return defaultService; }
  // The window's own in-place editing answers the three calls (recorded all the same).
  bool useWindowsEditing = false;
  bool openFilesHaveChanged() const override {
    return useWindowsEditing ? WindowCollaborators::openFilesHaveChanged() : filesChanged;
  }
  void scanForChanges(std::function<void()> done) override {
    calls << "scanForChanges";
    if (useWindowsEditing) WindowCollaborators::scanForChanges(std::move(done));
    else if (holdScan) pendingScan = std::move(done);
    else if (done) done();
  }
  void cleanFileList() override {
    calls << "cleanFileList";
    if (useWindowsEditing) WindowCollaborators::cleanFileList();
  }
  void dropGetInfoWindows() override { calls << "getInfo.drop"; }
  // The convert panel's answer: result, path, folder, type.
  int convertResult = 0;
  QString convertPath, convertDirectory, convertType;
  bool online = true;
  void runConvertPanel(QXZipArchive*, bool cloudDrive,
                       std::function<void(int, const QString&, const QString&, const QString&)> done) override {
    calls << QString("convertPanel cloud %1").arg(cloudDrive);
    if (done) done(convertResult, convertPath, convertDirectory, convertType);
  }
  bool checkInternetConnect() override { return online; }
  void toolbarMenuCommand(const QString& action, const QString&) override { calls << "command " + action; }
  QString archiveCloudServiceName() const override { return cloudServiceName; }
  void uploadArchiveToCloud(std::function<void(bool, bool)> done) override {
    calls << "uploadToCloud";
    if (holdUpload) pendingUpload = std::move(done);
    else if (done) done(uploadSucceeds, uploadCancelled);
  }
  void abandonQuitAfterSave() override { calls << "abandonQuitAfterSave"; }
  void trackEvent(const QString& event, const QVariantMap& data) override {
    QStringList pairs;
    for (auto it = data.begin(); it != data.end(); ++it) pairs << it.key() + "=" + it.value().toString();
    calls << "track " + event + " " + pairs.join(',');
  }
  void beep() override { calls << "beep"; }
  int count(const QString& prefix) const {
    int n = 0;
    for (const QString& c : calls) n += c.startsWith(prefix);
    return n;
  }
};

}  // namespace quova
