// The archive window's collaborators of the tests: every call is kept in order, with settable answers.
#pragma once

#include <QStringList>
#include <deque>
#include <functional>

#include "core/window/WindowHost.h"

namespace quova {

// Commands from the window add a line to calls, and queries mostly just return a field, so polling
// them does not fill the record. Completions run inside the call, except for a scan or an upload
// that the test holds back and ends itself. The change-tracking calls can go to the base class
// instead of the fields. Nothing is locked, so the window and the test must share one thread.
class RecordingWindowHost : public WindowHost {
 public:
  QStringList calls;
  QString destination;
  QString defaultService;
  int burnAnswer = 0;
  QString pdfPath, pdfError;
  bool filesChanged = false;
  // Set this to look at the window's state while a scan is under way; calling pendingScan then
  // ends the scan.
  bool holdScan = false;  // the scan's end waits in pendingScan
  // It holds one completion: a second held scan replaces the first, whose end is then lost. It is
  // not cleared after being called.
  std::function<void()> pendingScan;
  QString cloudServiceName;
  // These are handed to the upload's completion in this order, success first and then cancelled.
  bool uploadSucceeds = true, uploadCancelled = false;
  bool holdUpload = false;  // the upload's end waits in pendingUpload
  // The test passes both flags itself when it calls this; uploadSucceeds and uploadCancelled are
  // not consulted for a held upload.
  std::function<void(bool, bool)> pendingUpload;

  void sidebarSetMaximizeButton(const QString& image) override { calls << "sidebar.maximizeButton " + image; }
  void sidebarSetMaximizeButtonAccessibleName(const QString& name) override { calls << "sidebar.accessibleName " + name; }
  void filesPaneClearSelection() override { calls << "filesPane.clearSelection"; }
  void filesPaneUpdateViewSelectionControl() override { calls << "filesPane.updateViewSelectionControl"; }
  // Flags are written as 1 or 0, so showing the bar gives "filesPane.showExpandedBar 1".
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
  std::function<std::optional<PickerItemRef>(const std::shared_ptr<QXBaseNode>&)> cloudItems;
  std::optional<PickerItemRef> cloudItemOfNode(const std::shared_ptr<QXBaseNode>& node) const override {
    // Calling an empty std::function throws, so an unset hook is tested first and answers nothing.
    return cloudItems ? cloudItems(node) : std::nullopt;
  }
  struct OpenedUpload {
    QString path, folderId, fileName;
    std::optional<QDateTime> date;
  };
  // One element for each open of an uploaded copy, in call order, with details that the line in
  // calls leaves out.
  QList<OpenedUpload> openedUploads;
  bool openUploadedCloudArchive(const QString& path, const PickerItemRef& folder, const PickerItemRef& file,
                                const std::optional<QDateTime>& date) override;
  bool cloud = false;
  bool filesPaneShown = false;
  QString selectedCloudPath;
  bool filesPaneIsCloud() const override { return cloud; }
  // The entries' paths are joined by commas, so extracting a.txt and b.txt gives "extractToCloud
  // a.txt,b.txt".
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
    // The completion gets cloudDeleteError as it is at this moment, so set it before the window
    // asks for the deletion.
    if (done) done(cloudDeleteError);
  }
  void renameArchiveCloudCopy(const QString& oldPath, const QString& newPath,
                              std::function<void(const QString&)> done) override {
    calls << "cloudRename " + oldPath + " -> " + newPath;
    // The rename has its own error field, so a test can make one of the two cloud operations
    // report an error and not the other.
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
    // A null root is the answer until a test sets the hook.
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
    // No children are loaded here; the completion runs at once so that the caller can go on.
    if (done) done();
  }
  void combineToPdf(const EntryList& entries, std::function<void(const QString&, const QString&)> done) override {
    // Only the number of entries is recorded: three entries give "combineToPdf 3". The completion
    // gets both pdfPath and pdfError, whichever of them the test has set.
    calls << QString("combineToPdf %1").arg(entries.size());
    if (done) done(pdfPath, pdfError);
  }
  void beginBurnSheet(std::function<void(int)> done) override {
    calls << "burnSheet";
    // The completion gets burnAnswer, which is 0 unless the test changes it.
    if (done) done(burnAnswer);
  }
  QString defaultCloudServiceName() const override { return defaultService; }
  // The window's own in-place editing answers the three calls (recorded all the same).
  bool useWindowsEditing = false;
  bool openFilesHaveChanged() const override {
    // The base class's answer replaces filesChanged here, so setting that field has no effect
    // while useWindowsEditing is on.
    return useWindowsEditing ? WindowHost::openFilesHaveChanged() : filesChanged;
  }
  void scanForChanges(std::function<void()> done) override {
    calls << "scanForChanges";
    // The window's own editing comes first, then holdScan, then an immediate end. With
    // useWindowsEditing on, holdScan is therefore ignored and pendingScan stays as it was. Each
    // branch uses done only once, which matters because the first two move it away.
    if (useWindowsEditing) WindowHost::scanForChanges(std::move(done));
    else if (holdScan) pendingScan = std::move(done);
    else if (done) done();
  }
  void cleanFileList() override {
    calls << "cleanFileList";
    // Without the window's own editing the call is only recorded, and filesChanged keeps its
    // value; a test that expects a clean list afterwards must reset it.
    if (useWindowsEditing) WindowHost::cleanFileList();
  }
  void dropGetInfoWindows() override { calls << "getInfo.drop"; }
  // The convert panel's answer: result, path, folder, type.
  int convertResult = 0;
  QString convertPath, convertDirectory, convertType;
  bool online = true;
  void runConvertPanel(QXZipArchive*, bool cloudDrive,
                       std::function<void(int, const QString&, const QString&, const QString&)> done) override {
    calls << QString("convertPanel cloud %1").arg(cloudDrive);
    // All four values are passed whatever convertResult is, so a test sets the result together
    // with the strings that go with it.
    if (done) done(convertResult, convertPath, convertDirectory, convertType);
  }
  bool checkInternetConnect() override { return online; }
  // Only the action reaches the line; the second argument is dropped.
  void toolbarMenuCommand(const QString& action, const QString&) override { calls << "command " + action; }
  QString archiveCloudServiceName() const override { return cloudServiceName; }
  void uploadArchiveToCloud(std::function<void(bool, bool)> done) override {
    calls << "uploadToCloud";
    // A held upload keeps the completion without calling it, so the window stays in its uploading
    // state until the test calls pendingUpload.
    if (holdUpload) pendingUpload = std::move(done);
    else if (done) done(uploadSucceeds, uploadCancelled);
  }
  void abandonQuitAfterSave() override { calls << "abandonQuitAfterSave"; }
  void trackEvent(const QString& event, const QVariantMap& data) override {
    QStringList pairs;
    // The map is walked in key order, so the same data gives the same line however it was filled.
    for (auto it = data.begin(); it != data.end(); ++it) pairs << it.key() + "=" + it.value().toString();
    calls << "track " + event + " " + pairs.join(',');
  }
  void beep() override { calls << "beep"; }
  int count(const QString& prefix) const {
    int n = 0;
    // The bool adds 1 or 0. With "beep", "reveal /a" and "reveal /b" recorded, count("reveal") is
    // 2. A short prefix can take in several commands: "open" matches both "openFolder" and
    // "openInNewWindow".
    for (const QString& c : calls) n += c.startsWith(prefix);
    return n;
  }
};

}  // namespace quova
