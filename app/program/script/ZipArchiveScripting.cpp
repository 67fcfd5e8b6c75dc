// Handlers run on the main thread and return as soon as their operation is queued. Alerts they post
// (no files after filtering, sources left out) go to the main queue and do not hold the script.
#include "program/script/ZipArchiveScripting.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include "base/shell/PathUtilities.h"
#include "base/shell/QXLogger.h"
#include "base/shell/TemporaryFolders.h"
#include "core/documents/EngineErrorText.h"
#include "core/documents/FilesForAdd.h"
#include "core/documents/QXAddFilesOperation.h"
#include "core/documents/QXExtractOperation.h"
#include "core/documents/QXFilterOperation.h"
#include "core/documents/QXZipArchive.h"
#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"
#include "platform/Prompter.h"
#include "platform/UserDefaults.h"
#include "program/script/ExtractionMark.h"
#include "program/script/QXExtractionThrottleOperation.h"
#include "program/script/ScriptHost.h"
#include "program/script/widgets/QXScriptProgressController.h"
#include "program/script/widgets/QXScriptProgressWindowController.h"

namespace quova {
namespace {

// The lambda copies both strings, because it runs from the main queue after the caller's own
// strings may be gone.
void postAlert(const QString& message, const QString& informative) {
  MainThread::post([=]() { Prompter::shared().runAlert({message, informative, {}, AlertRequest::Style::Warning}); });
}

}  // namespace

// The match is exact and case-sensitive: "Medium" gives 4, while "medium" or an empty text gives
// -1, which handleEmailScriptCommand replaces with the archive's default size.
int ZipArchiveScripting::imageSizeCode(const QString& text) {
  if (text == "Full Size") return 0;
  if (text == "Large") return 3;
  if (text == "Medium") return 4;
  if (text == "Small") return 5;
  if (text == "Smaller") return 6;
  return -1;
}

QString ZipArchiveScripting::readOnlyTypeText(const QString& type) {
  return "Quova reads " + (type.isEmpty() ? QString("these") : type) + " archives but does not write them.";
}

bool ZipArchiveScripting::archiveWasntBurned() const { return !archive_->burnedToDisc.load(); }

// The checks run before anything is queued, so a refused add leaves the archive untouched. A
// missing file list is thrown and reaches the script as error number 0 through
// ScriptServer::execute, while the two refusals to write carry kNotWritable.
ScriptResult ZipArchiveScripting::handleAddFileScriptCommand(const ScriptRequest& r) {
  const QStringList files = r.list("TheFile");
  if (files.isEmpty()) throw ScriptFailure("No file was given (TheFile).");
  // The support info may be null; then only a new archive passes.
  const auto info = archive_->supportInfo();
  // A new archive has no engine answer yet; its format is one Quova writes.
  const bool canAdd = archive_->isNewArchive() || (info && info->supportsAddFiles());
  const QString name = QFileInfo(archive_->archiveName()).fileName();
  if (!canAdd) return ScriptResult::error(kNotWritable, "\"" + name + "\" cannot be changed: " + readOnlyTypeText(archive_->type()));
  if (!archiveWasntBurned())
    return ScriptResult::error(kNotWritable, "\"" + name + "\" was burned to disc and cannot be changed.");
  ScriptResult out;
  // An absent password goes on as an empty string, for which addFilesToArchive uses the archive's
  // own. A null operation means that the filter kept no file.
  if (auto op = addFilesToArchive(files, PathUtilities::commonPathForFilenames(files), r.password.value_or(QString()), 0))
    out.queued.push_back(op);
  else
    return nothingToAdd();
  return out;
}

ScriptResult ZipArchiveScripting::nothingToAdd() const {
  // The engine's own answer to an add that finds no file, in the archive's format.
  const int code = archive_->type() == "lha" ? 1144 : 228;
  return ScriptResult::error(code, engineMessageForCode(code, archive_->qvArchive()));
}

// Shared by both add commands. It returns null only when the filter leaves no file, and throws
// ScriptFailure when the filter's folder is missing. The caller puts the returned operation in the
// result's queued list, which is what --wait polls. The last parameter is ignored.
std::shared_ptr<QXZipOperation> ZipArchiveScripting::addFilesToArchive(const QStringList& filesIn,
                                                                         const QString& basePathIn,
                                                                         const QString& password, int) {
  host_->trackEvent("feature.file-add", {{"AddSource", "QvContextMenu"}});
  QStringList files = filesIn;
  QString basePath = basePathIn;
  UserDefaults& defaults = UserDefaults::standard();
  // A setting that was never stored counts as filter 0, so the very first add is filtered too;
  // only an explicit -1 skips the filter.
  const qint64 select = defaults.contains("ScriptSelectFilter") ? defaults.integerForKey("ScriptSelectFilter") : 0;
  if (select != -1) {
    const FilesForAdd prepared = copyFilesForAdd(files, storedFilterAt(select));
    if (prepared.folder.isEmpty()) throw ScriptFailure("The temporary folder for filtering could not be made.");
    const QString folder = prepared.folder;
    const QStringList& leftOut = prepared.leftOut;
    const QStringList& kept = prepared.copies;
    // The choice serves one add: with 2 stored, this add uses storedFilterAt(2) and the next one,
    // finding -1, takes its files as given. The throw above comes before this line, so a failed
    // preparation keeps the choice.
    defaults.setInteger("ScriptSelectFilter", -1);
    if (!leftOut.isEmpty())
      postAlert("Some files could not be added - They were left out.",
                leftOut.join("\n") + "\n(" + archive_->archiveName() + ").");
    if (kept.isEmpty()) {
      postAlert("No files were found for this operation - Nothing to do.", " (" + archive_->archiveName() + ").");
      return nullptr;
    }
    // From here on the filtered copies stand in for the originals, so the base path has to move to
    // their folder along with them.
    files = kept;
    basePath = folder;
  }
  auto op = std::make_shared<QXAddFilesOperation>(archive_, files);
  auto row = QXScriptProgressController::initWithOperation(op);
  row->setArchive(archive_);
  op->setDelegate(row);
  op->setDisplayAlertOnError(true);
  QXScriptProgressWindowController::sharedProgressWindow().addProgressController(row);
  const auto& root = archive_->rootFolder();
  // Only a root that is itself a bundle sets a folder, its parent's path; a missing or ordinary
  // root gives an empty one.
  op->setFolder(root && root->isBundle() ? root->parentPath() : QString());
  op->setBasePath(basePath);
  op->setPassword(!password.isEmpty() ? password : archive_->password());
  QPointer<QXZipArchive> archive(archive_);
  ScriptHost* host = host_;
  // The operation holds its completion block, so a shared pointer captured there would keep the
  // operation alive through itself. The archive is held by a QPointer because it may be deleted
  // before the posted part runs.
  std::weak_ptr<QXAddFilesOperation> weak = op;
  op->setCompletionBlock([archive, host, weak]() {
    const bool success = weak.lock() && weak.lock()->success();
    MainThread::post([archive, host, success]() {
      if (!archive || !success || !UserDefaults::standard().boolForKey("prefsShowAddCompleteDialog")) return;
      // An instance without a user (a one-shot's) has no one to show the summary to.
      if (!Prompter::shared().hasUser()) return;
      // hideAddComplete suppresses a single summary: the add that finds it set clears it, and the
      // next successful one shows its summary again.
      if (!archive->hideAddComplete.load()) host->runAddComplete(archive);
      else archive->hideAddComplete.store(false);
    });
  });
  // The delegate, paths, password and completion block are all set by now, since the operation may
  // start once it is handed over.
  archive_->performOperation(op);
  return op;
}

// A cancelled or empty choice is an Ok result without output, unlike a choice whose files were all
// filtered out, which ends as the engine's error.
ScriptResult ZipArchiveScripting::handleAddUserFilesScriptCommand(const ScriptRequest&) {
  QString password;
  const auto chosen = host_->chooseFilesForAdd(archive_, &password);
  ScriptResult out;
  if (!chosen || chosen->isEmpty()) return out;
  if (auto op = addFilesToArchive(*chosen, PathUtilities::commonPathForFilenames(*chosen), password, 0))
    out.queued.push_back(op);
  else
    return nothingToAdd();
  return out;
}

ScriptResult ZipArchiveScripting::handleEmailScriptCommand(const ScriptRequest& r) {
  int code = imageSizeCode(r.value("ImageSize"));
  if (code < 0) code = int(archive_->defaultImageResize.load());
  ScriptResult out;
  // When the host makes no operation, the result stays Ok with nothing queued, so the answer goes
  // out without waiting.
  if (auto op = host_->makeEmailOperation(archive_, code)) {
    auto row = QXScriptProgressController::initWithOperation(op, QXScriptProgressController::Kind::Email);
    row->setArchive(archive_);
    op->setDelegate(row);
    op->setDisplayAlertOnError(true);
    QXScriptProgressWindowController::sharedProgressWindow().addProgressController(row);
    archive_->performOperation(op);
    out.queued.push_back(op);
  }
  QXLog_("Finished Email command");
  return out;
}

// The chosen size becomes the archive's default before the email is made. The email handler reads
// it only when the request has no recognised ImageSize. A cancelled choice changes nothing and
// sends no email.
ScriptResult ZipArchiveScripting::handleSetDefaultImageSizeCommand(const ScriptRequest& r) {
  const auto chosen = host_->chooseImageResize();
  if (!chosen) return {};
  archive_->defaultImageResize.store(*chosen);
  return handleEmailScriptCommand(r);
}

// Returns false and leaves the archive open when it is displayed. After a true return the archive
// must not be used again.
bool ZipArchiveScripting::handleCloseScriptCommandExt() {
  if (archive_->isDisplayed.load()) return false;
  host_->removeScriptedArchive(archive_);
  archive_->close();  // the controller forgets it and deletes it later
  return true;
}

ScriptResult ZipArchiveScripting::handleExtractScriptCommand(const ScriptRequest& r) {
  host_->trackEvent("feature.file-extract", {{"ExtractSource", "QvContextMenu"}});
  QString destination = r.value("Destination");
  auto op = std::make_shared<QXExtractOperation>(archive_);
  op->setEntriesToExtract({});
  // Without a password in the request the operation gets an empty one and the document keeps its
  // own. A given one stays on the document, so a later add without a password uses it.
  op->setPassword(r.password.value_or(QString()));
  // The extraction runs with the document's password, so a given one becomes the document's.
  if (r.password) archive_->setPassword(*r.password);
  if (destination.isEmpty()) {
    const QFileInfo archiveFile(archive_->archiveName());
    // Only the last suffix is dropped: "/a/b.zip" goes to "/a/b", "/a/x.tar.gz" to "/a/x.tar".
    destination = archiveFile.path() + "/" + archiveFile.completeBaseName();
    const auto& root = archive_->rootFolder();
    const EntryList& children = root ? root->children() : EntryList{};
    // An archive "/a/b.zip" holding "docs" and "__MACOSX" extracts just "docs", with "/a" as
    // destination instead of "/a/b". With two ordinary children, or three and more, the
    // destination keeps the archive's name. ScriptServer::runWhenIdle waits for the archive to be
    // idle first, as this reads the loaded tree.
    if (children.size() <= 2) {
      bool macosx = false;
      EntryPtr last;
      for (const EntryPtr& child : children) {
        if (child->filename() == "__MACOSX") macosx = true;
        else last = child;
      }
      if (macosx) {
        // Reached when "__MACOSX" is the sole child; throwing here means that no operation or
        // progress row is left behind.
        if (!last) throw ScriptFailure("The archive holds nothing but a \"__MACOSX\" folder.");
        op->setEntriesToExtract({last});
        destination = archiveFile.path();
      }
    }
  }
  auto row = QXScriptProgressController::initWithOperation(op);
  row->setArchive(archive_);
  op->setDelegate(row);
  op->setDestinationPath(destination);
  op->setShowInFinder(false);
  op->setDisplayAlertOnError(true);
  op->setRemoveEmptyDirectories(true);
  UserDefaults& defaults = UserDefaults::standard();
  defaults.setObject("prefsLastUnzipCloudName", QString());
  defaults.setObject("prefsLastUnzipFolderPath", QFileInfo(destination).path());
  // Posted after both defaults are written, so that observers read the new values.
  NotificationCenter::defaultCenter().post("OcuSettingsNeedsUpdateNotification");
  QXScriptProgressWindowController::sharedProgressWindow().addProgressController(row);
  // The path is copied out because the finished block must not depend on the archive still
  // existing.
  const QString path = archive_->archiveName();
  op->setFinishedBlock([path](QXExtractOperation* done) {
    // A run that left members out did not give the archive's contents back.
    ExtractionMark::record(path, done->success() && done->membersLeftOutCount() == 0);
  });
  archive_->performOperation(op);
  // The throttle is left out of the result, so --wait does not wait for it. A headless
  // ScriptServer cancels the throttles once nothing else is busy, and its destructor cancels and
  // drains this shared queue.
  QXExtractionThrottleOperation::sharedExtractionQueue().addOperation(
      std::make_shared<QXExtractionThrottleOperation>(archive_, op));
  ScriptResult out;
  out.queued.push_back(op);
  return out;
}

}  // namespace quova
