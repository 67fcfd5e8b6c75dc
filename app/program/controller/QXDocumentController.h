// The application's one document controller: every file the application is asked to open passes
// through openDocumentWithContentsOfURL, which defers it while the launch has not finished, runs a job
// file, sends a file that is not an archive to the drop batch, fetches a reopened cloud copy again, and
// opens an archive as a document. It also makes every new archive (untitled ones, a job's, the sharing
// wizard's, the one to e-mail), tells whether the application is busy, closes the windows for the quit,
// and is the entry point of the tools (jobs, the deletion schedule, the duplicate finder, the sharing
// wizard). Archive documents are the program's own, reached directly with their windows' view
// controllers; the tools through ToolHost.
#pragma once

#include <QPointer>
#include <QSet>
#include <functional>
#include <memory>

#include "platform/DocumentController.h"
#include "platform/OperationQueue.h"
#include "program/controller/ToolHost.h"

class QWidget;

namespace quova {

class BackupWidgetWindows;
class CloudArchives;
class ProgramBackupRunnerHost;
class QXBackupManager;

class QXDocumentController : public DocumentController {
  Q_OBJECT

 public:
  enum class DocumentClass { Archive, DraggedFile };
  // Where a job run was started from; reaches the job runner as its source tag.
  static constexpr const char* kSourceToolsMenu = "ToolsMenu";
  static constexpr const char* kSourceRibbon = "Ribbon";
  static constexpr const char* kSourceContextMenu = "QvContextMenu";
  static constexpr int kMaxRecentBackups = 8;

  explicit QXDocumentController(QObject* parent = nullptr);
  ~QXDocumentController() override;
  static QXDocumentController* shared();

  bool readyToHandleArchives() const { return ready_; }
  void setReadyToHandleArchives(bool ready) { ready_ = ready; }

  // ---- opening ----
  // The routing of every open. A dragged-file answer is handed back to the caller to drop; a job file
  // and a reopened cloud copy answer an unregistered, windowless archive document the caller owns.
  Document* openDocumentWithContentsOfURL(const QString& path, bool display, QString* error);
  // The same, for an archive just downloaded or uploaded (it is not fetched again).
  Document* openDocumentAfterUploadWithContentsOfURL(const QString& path, bool display, QString* error);
  Document* documentForURL(const QString& path) const { return documentForPath(path); }
  QString typeForContentsOfURL(const QString& path) const { return typeForContentsOfFile(path); }
  DocumentClass documentClassForType(const QString& type) const;
  // Registers the document, except a QXDraggedFile, which is never registered.
  void addDocument(Document* document) override;
  Document* makeDocument(const QString& type) override;
  // The Open panel over the 22 archive types, starting in the folder remembered for the base path.
  void openDocument() { openDocumentFromPanel(QString()); }
  void openDocumentFromICloudDrive();
  void openDocumentFromPanel(const QString& basePath);
  // The Open panel's allowed types, as extensions.
  static QStringList openPanelExtensions();

  // ---- making archives ----
  // A new untitled archive of the default format in its own temporary folder; shown in its window
  // when display is true. Null (after an alert) when its folder cannot be made.
  Document* newDocument(bool display = true);
  // Makes the folder (milliseconds since 1970, the next number when taken) in
  // "QuovaNewZipTempSubFolder" and the empty "Untitled" file; empty with an error text on failure.
  static QString createTempFilePathAccordingToTimeWithArchiveType(const QString& extension, QString* error);
  // The archive document of a job, registered; null when it cannot be made or opened (the runner then
  // stops). A new archive (type 0) is made only where nothing is: the runner builds it at a fresh path
  // and puts it in place itself, so no archive is ever removed here.
  Document* newDocumentWithBackup(const BackupJob& job, bool showWindow);
  // The job runner (made on first use); the delegate gives it its quit and whether the instance was
  // started for work.
  QXBackupManager& backupManager();
  void setBackupQuit(std::function<void()> quit, std::function<bool()> launchedForWork);
  // The secure-sharing wizard's temporary archive: not registered, no window.
  Document* newDocumentForVaultsend(const QString& name);
  static QString pathForTemporaryArchiveWithName(const QString& name, const QString& extension);
  void newArchiveAndEmail();
  // A new, unregistered archive document at the path, of the extension's format (no window yet).
  Document* newArchiveAt(const QString& path, const QString& extension) { return makeNewArchive(path, extension); }
  // With a filter index (of the user default "Filter") only the files that pass it are mailed; -1
  // keeps the window's own filter choice.
  void emailArchive(Document* document, const QStringList& files, const QString& baseURL, const QString& password,
                    int imageQuality, qint64 filterIndex = -1);

  // ---- state for the rest of the application ----
  bool isBusy() const;
  // The archive windows shown on screen (visible and not minimised).
  QList<QWidget*> displayedArchiveWindows() const;
  // Asks each document's window whether it may close; false as soon as one refuses.
  bool tryCloseAllWindows();
  static bool isSplitFileOrExistSplitFile(const QString& path);
  void addScriptedArchive(Document* document);
  void removeScriptedArchive(Document* document);
  QList<Document*> scriptedArchives() const;

  // The controller's own serial queue (cloud downloads); isBusy counts it.
  OperationQueue& operationQueue() { return downloads_; }
  // One-shot: false keeps the next loaded archive from opening its single member at once.
  bool needAutoOpenSingleZipContent() const { return needAutoOpen_; }
  void setNeedAutoOpenSingleZipContent(bool need) { needAutoOpen_ = need; }
  // Makes the archive documents (unset: the program's, each in its archive window; a server without
  // windows makes plain archive documents).
  void setArchiveDocumentMaker(std::function<Document*()> maker) { makeArchive_ = std::move(maker); }

  // ---- the tools' entry points ----
  void runBackup(const QString& jobPath, bool showWindow, const QString& source);
  // The sender decides the source: a button is the ribbon, a menu item the Tools menu.
  enum class Sender { Button, MenuItem, Other };
  void presentPanelToCreateBackupJob(Sender sender);
  void presentPanelToRunBackupJob(Sender sender);
  void presentPanelToEditBackupJob(Sender sender);
  // Leaves full screen first (and waits half a second) when the main window is in full screen.
  void leaveFullScreenThen(std::function<void()> then);
  void addRecentBackup(const QString& jobPath);
  void removeRecentBackup(const QString& jobPath);
  void clearRecentBackup();
  static QStringList recentBackups();
  void presentPanelToEditScheduleForDeletion();
  void runScheduleForDeletion();
  void presentPanelToDuplicateFileFinder();
  // `ended` (when given) gets the run's failure once it has ended, empty after a success.
  void runDuplicateFileFinder(const QString& taskPath, std::function<void(const QString& failure)> ended = {});
  void presentPanelToRunVaultsend();
  void startVaultsendFromScriptWithFiles(const QStringList& files);
  void resetVaultsendController() { vaultsendOpen_ = false; }
  bool hasVaultsendController() const { return vaultsendOpen_; }

  // ---- recent documents (the cloud copies' rules live in CloudArchives) ----
  using DocumentController::noteNewRecentDocument;
  void noteNewRecentDocument(Document* document);
  void clearRecentDocuments();
  CloudArchives& cloud() { return *cloud_; }

 signals:
  // "RecentBackupFiles" changed; the Run Recent menu is rebuilt.
  void recentBackupsChanged();
  // The recent documents were cleared ("QXClearRecentNotification").
  void recentDocumentsCleared();

 private:
  friend class CloudArchives;
  Document* route(const QString& path, bool display, QString* error);
  Document* makeArchive();
  // An answer the caller may use during this turn of the event loop; nobody registers or keeps it.
  Document* emptyUnregistered();
  Document* makeNewArchive(const QString& path, const QString& extension);
  void closeSingleTempArchive(const Document* except);
  void applyViewType(Document* document, bool forJob);
  void storeRecentBackupsLater(const QStringList& list);
  QWidget* mainWindow() const;

  bool ready_ = false;
  bool needAutoOpen_ = true;
  bool isOpenFromDownload_ = false;
  bool vaultsendOpen_ = false;
  int deletionAlertsDue_ = 0;  // a deletion run's failure alert is still to come (the controller is busy)
  OperationQueue downloads_{1};
  std::function<Document*()> makeArchive_;
  QList<QPointer<Document>> scripted_;
  std::unique_ptr<ProgramBackupRunnerHost> backupHost_;
  std::unique_ptr<BackupWidgetWindows> backupWindows_;
  std::unique_ptr<QXBackupManager> backups_;
  std::unique_ptr<CloudArchives> cloud_;
};

}  // namespace quova
