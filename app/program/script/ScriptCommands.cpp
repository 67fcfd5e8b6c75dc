// The commands themselves, one branch a word, all on the main thread. The standing-alone commands
// follow their documented steps; the document commands go to the archive's script handlers.
#include <sys/stat.h>

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include "base/shell/TemporaryFolders.h"
#include "core/backup/QXBackupManager.h"
#include "core/documents/EngineErrorText.h"
#include "core/documents/QXLoadOperation.h"
#include "core/documents/QXZipArchive.h"
#include "platform/MimeRegistry.h"
#include "platform/Prompter.h"
#include "platform/RegularFileReader.h"
#include "platform/UserDefaults.h"
#include "program/controller/QXAppDelegate.h"
#include "program/controller/QXDocumentController.h"
#include "program/script/ExtractionMark.h"
#include "program/script/PathCommands.h"
#include "program/script/ScriptServer.h"
#include "program/script/ZipArchiveScripting.h"
#include "program/script/widgets/QXAddToFileController.h"
#include "program/script/widgets/QXScriptEmailController.h"

namespace quova {
namespace {

// Judged by extension alone, without opening a file, and ended by the first hit. Each path is
// tested by its own name first and then, if it is a folder, through everything below it.
bool hasImagesInFiles(const QStringList& paths) {
  for (const QString& p : paths) {
    if (QXZipArchive::isImageExtension(QFileInfo(p).suffix())) return true;
    if (QFileInfo(p).isDir()) {
      // Hidden entries have to be asked for, as the iterator skips them by default. Links to
      // folders are not followed, so a link that points back up cannot make the walk endless.
      QDirIterator it(p, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
      while (it.hasNext())
        if (QXZipArchive::isImageExtension(QFileInfo(it.next()).suffix())) return true;
    }
  }
  return false;
}

// A new archive document of the default type, not yet registered.
QXZipArchive* makeUntitled(QXDocumentController* controller) {
  // The zip type serves only to get an archive document; createAt sets the real type afterwards.
  // The caller owns the result until it is handed to the controller.
  Document* d = controller->makeDocument(MimeRegistry::typeForExtension("zip"));
  auto* archive = qobject_cast<QXZipArchive*>(d);
  if (archive == nullptr) {
    // Nothing else holds a document of another class at this point, so it is deleted before the
    // throw; deleting null does nothing.
    delete d;
    throw ScriptFailure("No archive document could be made.");
  }
  return archive;
}

QString unknownTypeText(const QString& type) {
  return "\"" + type + "\" is not an archive type: create makes zip, zipx and lha archives.";
}

// The type is a bare extension such as "zipx", which the registry turns into the type the document
// stores.
void createAt(QXZipArchive* archive, const QString& path, const QString& type) {
  archive->createWithName(path, type);
  archive->setFilePath(path);
  archive->setFileType(MimeRegistry::typeForExtension(type));
}

// Nothing when the path names a regular file (or a link to one); else the sentence that says what it is.
std::optional<QString> notAFile(const QString& path) {
  const QString name = QFileInfo(path).fileName();
  struct stat st {};
  // stat follows links, so a link to a regular file passes and a link to nothing is reported as
  // missing. Asking first matters because merely opening some kinds of path, such as a pipe
  // without a writer, can block.
  if (::stat(QFile::encodeName(path).constData(), &st) != 0)
    return "The file \"" + name + "\" doesn't exist.";
  if (const QString kind = nonRegularKind(st.st_mode); !kind.isEmpty())
    return "The file \"" + name + "\" is " + kind + ", not a file.";
  return std::nullopt;
}

}  // namespace

// Returns the document, or null with the reason in error. loadOut is set only when a load was
// started here, so a caller must expect it to stay empty for an archive that was already open.
Document* ScriptServer::openQuietly(const QString& path, ScriptResult* error, std::shared_ptr<QXZipOperation>* loadOut,
                                    const std::optional<QString>& password) {
  QString why;
  if (const auto wrong = notAFile(path)) {
    *error = ScriptResult::error(0, *wrong);
    return nullptr;
  }
  // Kept so that the end of the method can tell a newly opened document from one that was already
  // there.
  Document* before = controller_->documentForPath(path);
  Document* d = controller_->openDocumentWithContentsOfURL(path, false, &why);
  auto* archive = qobject_cast<QXZipArchive*>(d);
  if (archive != nullptr && !controller_->documents().contains(d)) {
    // The routing handed the file on (a job file runs its job, a cloud copy is fetched again) and
    // answered an empty document that deletes itself: no archive is open to name.
    *error = ScriptResult::error(0, "\"" + QFileInfo(path).fileName() + "\" was not opened as an archive.");
    return nullptr;
  }
  if (archive == nullptr) {
    // Only a document without a parent is deleted here, as one with a parent belongs to that
    // parent.
    if (d && d->parent() == nullptr) delete d;  // a file that is no archive
    *error = ScriptResult::error(0, why.isEmpty() ? "\"" + path + "\" could not be opened as an archive." : why);
    return nullptr;
  }
  // A document opened without a window loads its entries here; a single member is not opened.
  if (d != before) {
    // An archive that was already open skips this block, so its entries are not loaded twice and a
    // password passed in is not applied to it. The load is shared because the caller may wait on
    // it after this method returns.
    auto load = std::make_shared<QXLoadOperation>(archive);
    load->setNeedDoAutoOpenOperation(false);
    if (password) {
      // Both the archive and the load get the password, and they get it before the load is
      // started.
      archive->setPassword(*password);
      load->setPassword(*password);
    }
    archive->performOperation(load);
    if (loadOut) *loadOut = load;
  }
  return d;
}

// A document id wins over an archive path. When the path is not open and openIfNeeded is false,
// the result is null and error is left as it was, so such a caller has to supply its own message.
QXZipArchive* ScriptServer::targetArchive(const ScriptRequest& r, ScriptResult* error, bool openIfNeeded) {
  Document* d = nullptr;
  if (!r.document.isEmpty()) {
    d = documentWithId(r.document);
    if (d == nullptr) {
      *error = ScriptResult::error(0, "There is no document " + r.document + ".");
      return nullptr;
    }
  } else {
    d = controller_->documentForPath(r.archive);
    if (d == nullptr && openIfNeeded) d = openQuietly(r.archive, error);
    if (d == nullptr) return nullptr;
  }
  auto* archive = qobject_cast<QXZipArchive*>(d);
  if (archive == nullptr) *error = ScriptResult::error(0, "The document is not an archive.");
  return archive;
}

Document* ScriptServer::openChosen(const QString& path, const QString& password, ScriptResult* error) {
  // The type is checked before anything is opened, because opening by path can do more than open:
  // a job file would run its job.
  const QString type = controller_->typeForContentsOfFile(path);
  if (controller_->documentClassForType(type) != QXDocumentController::DocumentClass::Archive) {
    *error = ScriptResult::error(0, "\"" + QFileInfo(path).fileName() + "\" is not an archive.");
    return nullptr;
  }
  if (Document* open = controller_->documentForPath(path)) {
    // The comma keeps both calls under the one condition, so an archive open without a window is
    // simply left without one.
    if (QWidget* w = open->windowForSheet()) w->raise(), w->activateWindow();
    if (auto* a = qobject_cast<QXZipArchive*>(open)) a->setPassword(password);
    return open;
  }
  Document* d = openQuietly(path, error);
  if (auto* a = qobject_cast<QXZipArchive*>(d)) a->setPassword(password);
  return d;
}

ScriptResult ScriptServer::runCommand(const ScriptRequest& r) {
  const QString& c = r.command;
  ScriptResult out;
  const QFileInfo direct(r.direct);

  // The command must be a word of the table, since its entry is used without a test. Document
  // commands branch off here, before the others are compared; on failure targetArchive has already
  // put the error in out.
  if (ScriptRequest::spec(c)->onDocument) {
    QXZipArchive* archive = targetArchive(r, &out, true);
    if (archive == nullptr) return out;
    return runDocumentCommand(r, archive);
  }
  if (c == "delete-file") {
    QString why;
    // False means only that the removal itself failed. An unmarked, missing or replaced file
    // counts as done, so the command then succeeds without removing anything.
    if (!ExtractionMark::deleteMarkedFile(r.direct, &why))
      return ScriptResult::error(-1, "\"" + direct.fileName() + "\" could not be removed: " + why);
    return out;
  }
  // The comma appends the answer and then returns out; several one-line branches below use the
  // same form.
  if (const auto answer = answerPathCommand(r)) return out.lines << *answer, out;
  if (c == "runjob") {
    // The run is waited for (--wait, or a one-shot instance), and its failure is the command's.
    if (!QFileInfo::exists(r.direct)) {
      // The host is still called for a missing file, but the command answers with the error at
      // once and leaves no pending outcome to wait for.
      host_->runBackup(r.direct, false, "QvContextMenu");
      return ScriptResult::error(0, "The file \"" + direct.fileName() + "\" doesn't exist.");
    }
    auto run = std::make_shared<ScriptOutcome>();
    // The connection lives on the heap so that the slot can hold it and disconnect itself; its
    // value is known only after connect returns.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(&controller_->backupManager(), &QXBackupManager::runEnded, this,
                          [run, connection, path = r.direct](const QString& job, bool, const QString& why) {
                            // The signal reports every job's end, so a run of another path is
                            // passed over and the slot stays connected until its own job ends.
                            if (job != path) return;
                            QObject::disconnect(*connection);
                            run->end(why);
                          });
    // Started only after the slot is connected, so a run that ends before runBackup returns is not
    // missed.
    host_->runBackup(r.direct, false, "QvContextMenu");
    out.pending = run;
    return out;
  }
  if (c == "rundff") {
    if (const auto wrong = notAFile(r.direct)) return ScriptResult::error(0, *wrong);
    // The run is waited for (--wait, or a one-shot instance), and its failure is the command's.
    auto run = std::make_shared<ScriptOutcome>();
    // The finder takes a callback of its own, so no signal has to be matched to this run as for a
    // backup job.
    host_->runDuplicateFileFinder(r.direct, [run](const QString& failure) { run->end(failure); });
    out.pending = run;
    return out;
  }
  if (c == "runs4d") return host_->runScheduleForDeletion(), out;
  if (c == "vaultsend") return host_->startVaultsendFromScriptWithFiles(r.list("TheFile")), out;
  if (c == "edit-job") {
    if (!host_->editJob(r.direct, "QvContextMenu")) {
      // The path is copied because the request is only a reference and may be gone when the timer
      // fires. The alert comes a second later, so the command is answered without waiting for
      // someone to dismiss it.
      const QString path = r.direct;
      QTimer::singleShot(1000, this, [path]() {
        Prompter::shared().runAlert(
            {"Quova", QString("'%1' does not appear to be a valid job specifications file.").arg(path), {}});
      });
    }
    return out;
  }
  if (c == "open-quietly") {
    const QString name = direct.fileName();
    // Documents are matched by file name alone, whatever their folder: with /a/x.zip open, asking
    // for /b/x.zip closes the first before opening the second.
    for (Document* d : controller_->documents())
      if (QFileInfo(d->filePath()).fileName() == name) d->close();
    std::shared_ptr<QXZipOperation> load;
    Document* d = openQuietly(r.direct, &out, &load);
    if (d) out.lines << documentLine(d);
    if (load) out.awaited.push_back(load);  // a damaged archive is the command's failure
    return out;
  }
  if (c == "open") {
    // openFiles gives nothing back to use here, so the document is looked up by its path. If none
    // is found, the command ends without a line and without an error.
    delegate_->openFiles({r.direct});
    if (Document* d = controller_->documentForPath(r.direct)) {
      if (auto* a = qobject_cast<QXZipArchive*>(d)) a->isDisplayed.store(true);
      out.lines << documentLine(d);
    }
    return out;
  }
  if (c == "quit") {
    // The zero timer puts the termination off to a later turn of the event loop, so this command
    // returns its result first.
    QTimer::singleShot(0, delegate_, [d = delegate_]() { d->terminateApplication(); });
    return out;
  }
  if (c == "recent-documents") return out.lines = controller_->recentDocuments(), out;
  if (c == "create") {
    const QString location = r.value("Location");
    if (location.isEmpty()) throw ScriptFailure("No location was given (Location).");
    const QString type = r.has("Type") ? r.value("Type") : "zip";
    // Owned here until the file has been written, so each early return below also deletes the
    // unregistered document.
    std::unique_ptr<QXZipArchive> made(makeUntitled(controller_));
    createAt(made.get(), location, type);
    // Only a type the engine writes is created; the new archive's file exists from here on, so a
    // later command (or a later one-shot instance) finds an archive at the location.
    const auto info = made->supportInfo();
    // Two refusals: no support information means an unknown type, while a known type that cannot
    // take files is reported as not writable.
    if (!info) return ScriptResult::error(0, unknownTypeText(type));
    if (!info->supportsAddFiles())
      return ScriptResult::error(ZipArchiveScripting::kNotWritable, ZipArchiveScripting::readOnlyTypeText(type) +
                                                                          " create makes zip, zipx and lha archives.");
    if (const QvErrorRef e = made->writeEmptyArchive()) return ScriptResult::error(e->code(), engineErrorText(*e));
    // Ownership is let go only after the empty archive is on disk; from here the document is
    // registered with the host and the controller.
    QXZipArchive* archive = made.release();
    host_->addScriptedArchive(archive);
    controller_->addDocument(archive);
    out.lines << documentLine(archive);
    return out;
  }
  if (c == "choose-file" || c == "choose-recent-file") {
    QString password;
    std::optional<QString> chosen;
    if (c == "choose-file") {
      QXAddToFileController chooser;
      chosen = chooser.chooseFileForAddWithDefaultName();
      // Copied out because the chooser ends with this block, while the password is needed when the
      // archive is opened.
      password = chooser.password();
    } else {
      chosen = host_->chooseRecentArchive(&password);
    }
    // A cancelled choice is no failure: the result has no lines and no error.
    if (!chosen) return out;
    if (Document* d = openChosen(*chosen, password, &out)) out.lines << documentLine(d);
    return out;
  }
  if (c == "email-files") {
    const QStringList files = r.list("TheFile");
    if (files.isEmpty()) throw ScriptFailure("No file was given (TheFile).");
    std::unique_ptr<QXZipArchive> archive(makeUntitled(controller_));
    archive->hideAddComplete.store(true);
    QXScriptEmailController dialog;
    // Set before the options are shown, from the files that are to be sent.
    dialog.setHasImages(hasImagesInFiles(files));
    // Cancelling deletes the new archive through its unique_ptr and answers with no line.
    if (!dialog.chooseOptionsForEmail()) return out;
    if (dialog.encrypt()) archive->setPassword(dialog.password());
    archive->defaultImageResize.store(dialog.imageSelectionIndex());
    const QString folder = TemporaryFolders::pathForTemporaryFolderWithSubfolder("QuovaNewZipTempSubFolder", "qvSE.XXXXXX");
    if (folder.isEmpty()) throw ScriptFailure("The temporary folder could not be made.");
    // The archive is named after the first file only: report.pdf and notes.txt with type zip give
    // report.zip. Only the last extension is dropped, so a.tar.gz gives a.tar.
    const QString path = QString("%1/%2.%3").arg(folder, QFileInfo(files.first()).completeBaseName(), dialog.type());
    createAt(archive.get(), path, dialog.type());
    QXZipArchive* a = archive.release();
    controller_->addDocument(a);
    a->makeWindowControllers();
    out.lines << documentLine(a);
    return out;
  }
  if (c == "create-user-selected-archive") {
    QXAddToFileController chooser;
    chooser.forceUniqueFileName = true;
    const auto chosen = chooser.chooseFileToCreate(r.value("DefaultName"), r.value("Location"));
    // The document is made only after the choice, so a cancel leaves nothing to clean up.
    if (!chosen) return out;
    QXZipArchive* archive = makeUntitled(controller_);
    if (chooser.encrypt()) archive->setPassword(chooser.password());
    createAt(archive, *chosen, chooser.type());
    controller_->addDocument(archive);
    archive->makeWindowControllers();
    out.lines << documentLine(archive);
    return out;
  }
  if (c == "toggle-welcome") return host_->toggleWelcome(), out;
  // Reached by a word the table knows as standing alone but that has no branch above.
  return ScriptResult::usage("unknown command \"" + c + "\"");
}

// The wrapper is made afresh for each command and holds no state between them; what has to last
// stays with the archive or the host.
ScriptResult ScriptServer::runDocumentCommand(const ScriptRequest& r, QXZipArchive* archive) {
  ZipArchiveScripting scripting(archive, host_);
  const QString& c = r.command;
  if (c == "add-file") return scripting.handleAddFileScriptCommand(r);
  if (c == "add-user-files") return scripting.handleAddUserFilesScriptCommand(r);
  if (c == "email") return scripting.handleEmailScriptCommand(r);
  if (c == "set-default-image-size") return scripting.handleSetDefaultImageSizeCommand(r);
  if (c == "extract") return scripting.handleExtractScriptCommand(r);
  if (c == "close") {
    scripting.handleCloseScriptCommandExt();
    return {};
  }
  // A new document command needs a branch here as well as its entry in the table, or it ends as
  // this usage error.
  return ScriptResult::usage("unknown command \"" + c + "\"");
}

}  // namespace quova
