// Routing, the Open panel and the making of archives. The class choice tests the 22 archive types first
// and then the document packages that are Zip files but never archives. An archive shown to the user
// always has a window, also one that a script had opened without. An untitled archive's folder is
// named by the time and made exclusively, so two archives made in one millisecond never share a file.
// A job's new archive never deletes the archive that was at its path: it is kept under a hidden sibling
// name until the job's first operation has written the new one.
#include "program/controller/QXDocumentController.h"

#include "core/dff/QXDuplicateFileFinderOperation.h"

#include <errno.h>
#include <string.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QWidget>

#include "base/shell/PanelFolders.h"
#include "base/shell/QXLogger.h"
#include "base/shell/TemporaryFolders.h"
#include "core/backup/QXBackupManager.h"
#include "core/cloud/SafeNames.h"
#include "core/deletion/QXScheduleForDeletionOperation.h"
#include "core/documents/QXZipArchive.h"
#include "core/window/QXZipArchiveViewController.h"
#include "platform/Clock.h"
#include "platform/MimeRegistry.h"
#include "platform/Panels.h"
#include "platform/Prompter.h"
#include "platform/StringsTable.h"
#include "platform/UserDefaults.h"
#include "program/controller/ApplicationArchive.h"
#include "program/controller/ArchiveViews.h"
#include "program/controller/CloudArchives.h"
#include "program/controller/ProgramBackupRunnerHost.h"
#include "program/controller/QXAppDelegate.h"
#include "program/controller/QXDraggedFile.h"
#include "ui/backup/BackupWidgetWindows.h"

namespace quova {
namespace {

// Set by the first controller constructed and reset by that same one, so a second controller made
// meanwhile neither replaces it nor clears it. Outside that lifetime shared() answers null.
QXDocumentController* g_shared = nullptr;

// The system's reason when the file cannot be read (empty when it can).
QString unreadableReason(const QString& path) {
  // Opening the file is the test, so the reason is the one the system gives this very process. A
  // folder also opens read-only and therefore passes.
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
  // errno is read at once, before another call can change it; strerror answers in the locale's
  // encoding, hence the conversion.
  if (fd < 0) return QString::fromLocal8Bit(strerror(errno));
  ::close(fd);
  return {};
}

QString newArchivesFolder() { return TemporaryFolders::newArchivesFolder(); }

using ArchiveViews::archive;
using ArchiveViews::viewController;

}  // namespace

QXDocumentController::QXDocumentController(QObject* parent)
    : DocumentController(parent), cloud_(std::make_unique<CloudArchives>(*this)) {
  if (g_shared == nullptr) g_shared = this;
}

QXDocumentController::~QXDocumentController() {
  // The downloads are ended while the controller is still whole. After this body the members go in
  // reverse order of declaration, cloud_ first and downloads_ among the later ones.
  downloads_.cancelAllOperations();
  downloads_.waitUntilAllOperationsAreFinished();
  // Runs still under way end with the runner; their archives were never put in place.
  backups_.reset();
  if (g_shared == this) g_shared = nullptr;
}

QXDocumentController* QXDocumentController::shared() { return g_shared; }

// A maker given to setArchiveDocumentMaker wins over the program's own class. It may make another
// kind of document, so callers go through archive(d) before they use anything of QXZipArchive.
Document* QXDocumentController::makeArchive() { return makeArchive_ ? makeArchive_() : new ApplicationArchive; }

// The non-null answer tells the caller that the open was dealt with, since route uses null for a
// failure. deleteLater only queues the deletion, so the pointer holds until control is back in the
// event loop.
Document* QXDocumentController::emptyUnregistered() {
  Document* d = makeArchive();
  d->deleteLater();
  return d;
}

QXDocumentController::DocumentClass QXDocumentController::documentClassForType(const QString& type) const {
  bool archive = false;
  for (const QString& id : MimeRegistry::archiveTypeIdentifiers()) {
    if (MimeRegistry::conformsTo(type, id)) {
      archive = true;
      break;
    }
  }
  // This list has the last word: a document package that conforms to a Zip type has set archive to
  // true above and still leaves here as DraggedFile. A type in neither list ends as DraggedFile
  // too.
  for (const QString& id : MimeRegistry::neverArchiveTypeIdentifiers())
    if (MimeRegistry::conformsTo(type, id)) return DocumentClass::DraggedFile;
  return archive ? DocumentClass::Archive : DocumentClass::DraggedFile;
}

void QXDocumentController::addDocument(Document* document) {
  // Leaving early for a registered document also keeps the connection below single; connected
  // twice, one duplicate request would make two untitled archives.
  if (qobject_cast<QXDraggedFile*>(document) != nullptr || documents().contains(document)) return;
  DocumentController::addDocument(document);
  // Duplicating an empty untitled archive makes a new untitled one instead.
  if (QXZipArchive* a = archive(document))
    connect(a, &QXZipArchive::newUntitledArchiveRequested, this, [this] { newDocument(); });
}

Document* QXDocumentController::makeDocument(const QString& type) {
  if (documentClassForType(type) != DocumentClass::Archive) return nullptr;
  Document* d = makeArchive();
  // The one-shot flag goes with the next archive opened.
  if (QXZipArchive* a = archive(d); a != nullptr && !needAutoOpen_) {
    // The flag is used up only by a document that is a QXZipArchive. That one archive is told not
    // to open its single member, and the controller's flag goes back to true for those after it.
    a->setNeedAutoOpenOnNextLoad(false);
    needAutoOpen_ = true;
  }
  return d;
}

Document* QXDocumentController::openDocumentWithContentsOfURL(const QString& path, bool display, QString* error) {
  return route(path, display, error);
}

Document* QXDocumentController::openDocumentAfterUploadWithContentsOfURL(const QString& path, bool display,
                                                                         QString* error) {
  // Must be set before route runs, whose cloud test reads it: with the flag the copy in the
  // picker's folder is opened as it stands, without it the file would be fetched once more.
  isOpenFromDownload_ = true;
  return route(path, display, error);
}

Document* QXDocumentController::route(const QString& path, bool display, QString* error) {
  // Only an open meant for display is put off. With display false, as newDocumentWithBackup passes
  // it, the archive is opened even before the launch has finished.
  if (display && !ready_) return QXDraggedFile::initWithURL(path);
  const QString type = typeForContentsOfFile(path);
  // The job test comes before the class choice, so a job file is run whatever documentClassForType
  // would answer for its type. The run started here asks for no window.
  if (MimeRegistry::conformsTo(type, MimeRegistry::jobFileType())) {
    runBackup(path, false, kSourceContextMenu);
    return emptyUnregistered();
  }
  if (documentClassForType(type) != DocumentClass::Archive) return QXDraggedFile::initWithContentsOfURL(path, type);
  const QString temp = TemporaryFolders::directory();
  // The test for an empty temp is needed because every path contains the empty string; without it
  // the folder name alone would decide.
  if (!isOpenFromDownload_ && !temp.isEmpty() && path.contains(temp) &&
      path.contains("PickerDownloadAndUploadSubFolder")) {
    cloud_->reDownloadRecentCloudFile(path);
    return emptyUnregistered();
  }
  // Cleared once the cloud test is behind, so the exemption covers one archive and a later open of
  // a cloud copy is tested again.
  isOpenFromDownload_ = false;
  // A file that is not there (or cannot be read) fails with the system's reason; no window is made (a
  // reopened cloud copy that is gone is fetched again above).
  if (const QString reason = unreadableReason(path); !reason.isEmpty()) {
    // The error text is optional for the caller; the log gets the reason either way.
    if (error)
      *error = QString("The file \u201C%1\u201D couldn\u2019t be opened: %2").arg(QFileInfo(path).fileName(), reason);
    QXLog_(QString("%1 (Line: %2) Open failed: %3: %4").arg(Q_FUNC_INFO).arg(__LINE__).arg(path, reason));
    return nullptr;
  }
  Document* d = openDocumentWithFile(path, display, error);
  if (d == nullptr) {
    QXLog_(QString("%1 (Line: %2) Open failed: %3").arg(Q_FUNC_INFO).arg(__LINE__).arg(path));
    return nullptr;
  }
  QXLog_(QString("%1 (Line: %2) Opening: %3").arg(Q_FUNC_INFO).arg(__LINE__).arg(path));
  // An archive a script opened without a window gets one when the user opens it.
  if (display && d->windows().isEmpty()) {
    // The window controllers have to exist before there is anything for showWindows to show.
    d->makeWindowControllers();
    d->showWindows();
  }
  // From here on the steps are for an archive the user sees; an open with display false adds no
  // recent entry here and closes no other archive.
  if (display) cloud_->noteNewRecentDocument(d);
  if (QXZipArchive* a = archive(d); display && a != nullptr) {
    a->isDisplayed = true;
    // Done only now that the new archive is open, so a failed open leaves the untitled one
    // standing. The document itself is passed as the exception, or it could be the one closed.
    closeSingleTempArchive(d);
    if (auto* vc = viewController(d))
      vc->updateSelectedSegmentAndMainMenuViewTypeStateWithType(
          int(UserDefaults::standard().integerForKey("LastZipPaneViewType")));
  }
  return d;
}

void QXDocumentController::closeSingleTempArchive(const Document* except) {
  // Weak pointers, because the close happens in a later turn of the event loop and the document
  // may be gone by then.
  QList<QPointer<Document>> temps;
  for (Document* other : documents())
    if (other != except && ArchiveViews::isTempArchive(other))
      temps << other;
  // Only a lone temporary archive is closed. With two of them open the count is 2 and both stay.
  if (temps.size() != 1) return;
  // The close goes through the clock even with no delay, so the document is not closed in the
  // middle of the caller's work.
  Clock::shared().performAfter(std::chrono::milliseconds(0), [doc = temps.first()] {
    if (doc) doc->close();
  });
}

QStringList QXDocumentController::openPanelExtensions() {
  QStringList out;
  // Two types can share an extension; the test keeps each one in the list once, in the order of
  // the registry.
  for (const QString& id : MimeRegistry::archiveTypeIdentifiers())
    for (const QString& ext : MimeRegistry::extensionsForIdentifier(id))
      if (!out.contains(ext)) out << ext;
  return out;
}

void QXDocumentController::openDocumentFromICloudDrive() {
  QXAppDelegate* d = QXAppDelegate::instance();
  // Without the application delegate, or when its connection check says no, no panel opens.
  if (d != nullptr && d->checkInternetConnect()) openDocumentFromPanel(PanelFolders::kCloudDriveBasePath);
}

void QXDocumentController::openDocumentFromPanel(const QString& basePath) {
  PanelRequest request;
  request.kind = PanelRequest::Kind::Open;
  request.title = "Open";
  // The base path is the key under which the folder is remembered: it is read here and saved below
  // with the same key, so each base path keeps its own last folder.
  request.directory = PanelFolders::defaultDirctoryURLWithBasePath(basePath).toLocalFile();
  request.allowedExtensions = openPanelExtensions();
  const PanelResult result = Panels::shared().runModal(request);
  if (!result.accepted || result.paths.isEmpty()) return;
  // Saved only after the panel was accepted, so a cancelled panel leaves the remembered folder as
  // it was.
  PanelFolders::saveDefaultDirctoryURL(QUrl::fromLocalFile(result.directory), basePath);
  QString error;
  Document* d = route(result.paths.first(), true, &error);
  // A file picked by its extension can still be classed as no archive by its type. That answer is
  // registered nowhere, so it is deleted here; an archive document is left alone.
  if (qobject_cast<QXDraggedFile*>(d) != nullptr) delete d;
}

QString QXDocumentController::createTempFilePathAccordingToTimeWithArchiveType(const QString& extension,
                                                                               QString* error) {
  const QString base = TemporaryFolders::directory();
  qint64 ms = Clock::shared().now().toMSecsSinceEpoch();
  // The parent folder is made first because mkdir below creates just the last component of a path.
  // An existing parent is no error for mkpath.
  if (base.isEmpty() || !QDir().mkpath(base + "/QuovaNewZipTempSubFolder")) {
    if (error) *error = "The folder \u201CQuovaNewZipTempSubFolder\u201D couldn't be created.";
    return {};
  }
  // The folder is made exclusively: a number already taken (another archive of this millisecond) gives
  // the next one.
  QString folder;
  // The number and the attempt count rise together: if 1700000000000 is taken, 1700000000001 is
  // tried next.
  for (int attempt = 0;; ++attempt, ++ms) {
    folder = newArchivesFolder() + "/" + QString::number(ms);
    // mkdir tests and creates in one step, so two processes cannot both get the same number. Mode
    // 0700 keeps the folder to the user.
    if (::mkdir(QFile::encodeName(folder).constData(), 0700) == 0) break;
    // Only a taken name is worth another try; any other error, such as a full disk, ends the loop
    // at once. The last try is attempt 1000, the 1001st.
    if (errno != EEXIST || attempt >= 1000) {
      if (error)
        *error = QString("The folder \u201C%1\u201D couldn't be created. %2").arg(QString::number(ms), strerror(errno));
      return {};
    }
  }
  QString path = folder + "/Untitled";
  if (!extension.isEmpty()) path += "." + extension;
  QFile f(path);
  // NewOnly makes the open fail if the file exists, so nothing is overwritten. The result is an
  // empty file such as 1700000000000/Untitled.zip, or plain Untitled without an extension.
  if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
    if (error) *error = f.errorString();
    return {};
  }
  return path;
}

Document* QXDocumentController::makeNewArchive(const QString& path, const QString& extension) {
  const QString type = MimeRegistry::typeForExtension(extension);
  Document* d = makeArchive();
  if (d == nullptr) return nullptr;
  // The format is chosen by the lower-case extension, so "ZIP" and "zip" make the same archive.
  // The document is not registered here; callers that want it in documents() call addDocument
  // themselves.
  if (QXZipArchive* a = archive(d)) a->createWithName(path, extension.toLower());
  d->setFilePath(path);
  d->setFileType(type);
  return d;
}

void QXDocumentController::applyViewType(Document* d, bool forJob) {
  QXZipArchiveViewController* vc = viewController(d);
  if (vc == nullptr) return;
  const qint64 saved = UserDefaults::standard().integerForKey("LastZipPaneViewType");
  int view = 1;
  // A saved value outside 0 to 4 leaves view 1 in force. A job's window also gets view 1 in place
  // of a saved 3.
  if (saved >= 0 && saved <= 4) view = int(saved);
  if (forJob && view == 3) view = 1;
  // The value -1 lies outside 0 to 4, so whichever view is shown next differs from the type set
  // here.
  vc->setViewType(-1);
  ArchiveViews::showView(*vc, view);
  vc->configureToolBarItemsState();
}

Document* QXDocumentController::newDocument(bool display) {
  const qint64 format = UserDefaults::standard().integerForKey("prefsDefaultFormat");
  // Any other stored format gives an empty extension, and the file is then named just "Untitled".
  const QString ext = format == 0 ? "zip" : format == 1 ? "zipx" : format == 2 ? "lha" : QString();
  QString error;
  const QString path = createTempFilePathAccordingToTimeWithArchiveType(ext, &error);
  // An empty path is the sole sign of failure; the error text beside it becomes the alert.
  if (path.isEmpty()) {
    Prompter::shared().runAlert({error, QString(), {}, AlertRequest::Style::Critical});
    return nullptr;
  }
  Document* d = makeNewArchive(path, ext);
  if (d == nullptr) return nullptr;
  // Registration also connects the duplicate request and makes the archive count in isBusy and
  // tryCloseAllWindows, so it comes before the windows.
  addDocument(d);
  d->makeWindowControllers();
  if (display) d->showWindows();
  applyViewType(d, false);
  QXLog_(QString("%1 (Line: %2) New document: %3").arg(Q_FUNC_INFO).arg(__LINE__).arg(path));
  return d;
}

Document* QXDocumentController::newDocumentWithBackup(const BackupJob& job, bool showWindow) {
  const QString zipPath = job.zipPath;
  if (zipPath.isEmpty()) return nullptr;
  const QString folder = QFileInfo(zipPath).absolutePath();
  // Only a folder of the temporary area is made again when it has gone; for a job's path elsewhere
  // a missing folder is not created here.
  if (zipPath.contains("QuovaNewZipTempSubFolder") && !QFileInfo::exists(folder)) QDir().mkpath(folder);
  // Called before the job's own archive is made or opened, so that one is not among those counted
  // and no exception is needed.
  if (showWindow) closeSingleTempArchive(nullptr);

  Document* d = nullptr;
  // Every job type but AddAndReplace works on an archive that exists. It is opened without
  // display; the window, if wanted, comes at the end.
  if (job.jobType != BackupJob::AddAndReplace) {
    QString error;
    d = route(zipPath, false, &error);
    if (d != nullptr && archive(d) == nullptr) {
      // A dragged-file answer belongs to this caller and is deleted. Other answers that are no
      // archive are only let go of.
      if (qobject_cast<QXDraggedFile*>(d) != nullptr) delete d;
      d = nullptr;
    }
    // The registration test catches the answers of emptyUnregistered: they are archive documents,
    // but stand for a job file that was started or a cloud copy being fetched, not for the job's
    // archive.
    if (d == nullptr || !documents().contains(d)) {
      QXLog_(QString("%1 (Line: %2) The job's archive could not be opened: %3 %4")
                 .arg(Q_FUNC_INFO).arg(__LINE__).arg(zipPath, error));
      return nullptr;
    }
    // archive(d) cannot be null here, because an answer of another kind was turned into null
    // above.
    archive(d)->initWithPath(zipPath);
  } else {
    // The runner gives a fresh path; an archive already there is never removed for a job.
    if (QFileInfo::exists(zipPath) || QFileInfo(zipPath).isSymLink()) {
      // exists follows links and answers false for one whose target is gone; the second test
      // catches such a link, which also occupies the path.
      QXLog_(QString("%1 (Line: %2) A file is already at the job's new archive: %3").arg(Q_FUNC_INFO).arg(__LINE__).arg(zipPath));
      return nullptr;
    }
    d = makeNewArchive(zipPath, QFileInfo(zipPath).suffix());
    if (d == nullptr) return nullptr;
    addDocument(d);
  }
  if (QXZipArchive* a = archive(d)) a->creatFromJob = true;
  // The archive may already have been open with its window, so window controllers are made only
  // when there is none.
  if (d->windowForSheet() == nullptr) d->makeWindowControllers();
  if (showWindow) d->showWindows();
  applyViewType(d, true);
  return d;
}

QXBackupManager& QXDocumentController::backupManager() {
  if (!backups_) {
    // The manager is given plain pointers to host and windows, so both must exist first and
    // outlive it; the members are declared in that order and destroyed in the reverse. A host that
    // setBackupQuit made earlier is kept, with its callbacks.
    if (!backupHost_) backupHost_ = std::make_unique<ProgramBackupRunnerHost>(this);
    backupWindows_ = std::make_unique<BackupWidgetWindows>();
    backups_ = std::make_unique<QXBackupManager>(backupHost_.get(), backupWindows_.get());
  }
  return *backups_;
}

void QXDocumentController::setBackupQuit(std::function<void()> quit, std::function<bool()> launchedForWork) {
  // Makes only the host, not the runner, so handing over the callbacks leaves backupManager() to
  // build the rest on first use.
  if (!backupHost_) backupHost_ = std::make_unique<ProgramBackupRunnerHost>(this);
  backupHost_->quitApplication = std::move(quit);
  backupHost_->launchedForWork = std::move(launchedForWork);
}

Document* QXDocumentController::newDocumentForVaultsend(const QString& name) {
  QString error;
  QString path = createTempFilePathAccordingToTimeWithArchiveType("zip", &error);
  if (path.isEmpty()) return nullptr;
  // The empty "Untitled.zip" goes, but its folder stays and serves as a place of its own for the
  // archive named below.
  QFile::remove(path);
  // The name comes from the sharing wizard: one component, inside the new time-named folder.
  path = QFileInfo(path).absolutePath() + "/" + SafeNames::component(name);
  return makeNewArchive(path, "zip");
}

QString QXDocumentController::pathForTemporaryArchiveWithName(const QString& name, const QString& extension) {
  const QString n = name.isEmpty() ? StringsTable::localized("Zipped Attachments") : name;
  return TemporaryFolders::pathForTemporaryFileWithName(n, extension, "QuovaNewZipTempSubFolder",
                                                        "QuovaMacZipNEmail.XXXXXX");
}

void QXDocumentController::newArchiveAndEmail() {
  ZipAndEmailChoice choice;
  if (!ToolHost::shared().runZipAndEmailPanel(&choice)) return;
  const QString path = TemporaryFolders::pathForTemporaryFileWithName(
      "Zipped Attachments", choice.archiveExtension, "QuovaNewZipTempSubFolder", "QuovaMacZipNEmail.XXXXXX");
  if (path.isEmpty()) return;
  Document* d = makeArchive();
  if (d == nullptr) return;
  // Set up by hand and not with makeNewArchive, because the type is the panel's own choice and is
  // not derived from the extension.
  if (QXZipArchive* a = archive(d)) a->createWithName(path, choice.archiveExtension.toLower());
  d->setFilePath(path);
  d->setFileType(choice.archiveType);
  addDocument(d);
  emailArchive(d, choice.fileURLs, choice.baseURL, choice.password, choice.resizeOption, choice.filterIndex);
}

void QXDocumentController::emailArchive(Document* d, const QStringList& files, const QString& baseURL,
                                        const QString& password, int imageQuality, qint64 filterIndex) {
  // The windows come first, as the view controller asked for below belongs to them. An archive
  // that already has a window keeps it.
  if (d->windowForSheet() == nullptr) d->makeWindowControllers();
  d->showWindows();
  QXZipArchive* a = archive(d);
  auto* vc = viewController(d);
  if (a == nullptr || vc == nullptr) return;
  // The mail flag, password and filter are all set before the resize call at the end, since that
  // call leads to the add they apply to. An empty password leaves the archive's own unchanged.
  vc->setEmailAfterSuccessfulAdd(true);
  if (!password.isEmpty()) a->setPassword(password);
  // The panel's filter is the one the window's add applies.
  if (filterIndex >= 0) vc->selectFilterForActionPaneAtIndex(filterIndex);
  // The photos are shrunk into copies, which the window adds and then mails.
  vc->resizeImagesFromURLs(files, imageQuality, baseURL, password);
}

bool QXDocumentController::isBusy() const {
  // The sources are asked one by one and the first busy one decides. backups_ is tested directly,
  // as going through backupManager() would create a runner merely to ask it.
  if (downloads_.isBusy()) return true;
  // A job run stays busy from its request to its close-out.
  if (backups_ && backups_->isBusy()) return true;
  // So is a deletion run, until its last entry and its failure alert.
  if (QXScheduleForDeletionOperation::isRunning() || deletionAlertsDue_ > 0) return true;
  // So is a duplicate-finder scan, until it has answered.
  if (QXDuplicateFileFinderOperation::scansInProgress() > 0) return true;
  for (Document* d : documents())
    if (d->isBusy()) return true;
  return false;
}

QList<QWidget*> QXDocumentController::displayedArchiveWindows() const {
  QList<QWidget*> out;
  for (Document* d : documents()) {
    if (viewController(d) == nullptr) continue;
    // Qt counts a minimised window as visible, hence the second test.
    for (QWidget* w : d->windows())
      if (w->isVisible() && !w->isMinimized()) out << w;
  }
  return out;
}

bool QXDocumentController::tryCloseAllWindows() {
  for (Document* d : documents()) {
    // A burned archive and a document without a window are passed over: they are neither asked nor
    // closed, and do not count as a refusal.
    if (const QXZipArchive* a = archive(d); (a != nullptr && a->burnedToDisc) || d->windowForSheet() == nullptr) continue;
    // Documents closed before the refusal stay closed. If the second of three refuses, the first
    // is gone, the third is never asked and the answer is false.
    if (!d->windowShouldClose()) return false;
    d->close();
  }
  return true;
}

void QXDocumentController::addScriptedArchive(Document* document) {
  if (document != nullptr && !scriptedArchives().contains(document)) scripted_ << document;
}

void QXDocumentController::removeScriptedArchive(Document* document) {
  // Also sweeps out entries whose document has been deleted, since a weak pointer to it has become
  // null.
  scripted_.removeIf([document](const QPointer<Document>& p) { return !p || p == document; });
}

QList<Document*> QXDocumentController::scriptedArchives() const {
  QList<Document*> out;
  for (const auto& p : scripted_)
    if (p) out << p.data();
  return out;
}

void QXDocumentController::noteNewRecentDocument(Document* document) { cloud_->noteNewRecentDocument(document); }

void QXDocumentController::clearRecentDocuments() { cloud_->clearRecentDocuments(); }

QWidget* QXDocumentController::mainWindow() const {
  // No window is active while another application is in front; then a document's full-screen
  // window is taken, and null is the answer when there is none.
  if (QWidget* w = QApplication::activeWindow()) return w;
  for (Document* d : documents())
    for (QWidget* w : d->windows())
      if (w->isFullScreen()) return w;
  return nullptr;
}

}  // namespace quova
