// The document's engine-facing calls: each turns the document's state and the caller's arguments into
// one option object and one engine call, keeps the tree and the password table in step, and answers
// the engine's error (null on success). They run on the queue's thread inside an operation. Without an
// engine object every call answers code 2 (not supported).
#include <QDir>
#include <algorithm>
#include <unordered_map>
#include <QPointer>
#include <QFileInfo>
#include <sys/stat.h>

#include "core/documents/DocumentLog.h"
#include "core/documents/DocumentStrings.h"
#include "core/documents/MainHop.h"
#include "core/documents/QXZipArchive.h"
#include "platform/Prompter.h"
#include "platform/UserDefaults.h"
#include "qvengine/QvArcOptions.h"

namespace quova {

namespace {
// Codes raised in this file itself are 1 (a password is set but no usable encryption method), 2
// (no engine object) and 38 (the engine answered failure without giving an error).
QvErrorRef engineError(int code) { return QvArchive::errorWithDomain(kQvEngineArchiveDomain, code); }


// Trailing slashes go first, so a folder path "a/b/" answers "b". A path without a slash answers
// itself, because lastIndexOf gives -1 and the cut then starts at 0.
QString lastComponent(QString path) {
  while (path.endsWith('/')) path.chop(1);
  return path.mid(path.lastIndexOf('/') + 1);
}

QString trimmedSlashes(QString path) {
  while (path.startsWith('/')) path.remove(0, 1);
  while (path.endsWith('/')) path.chop(1);
  return path;
}

// An empty folder means the archive's top level, so the name is answered alone, without a leading
// slash.
QString joinPath(const QString& folder, const QString& name) {
  if (folder.isEmpty()) return name;
  return folder.endsWith('/') ? folder + name : folder + '/' + name;
}
}  // namespace

// The type decides before the name does: an archive of type "zip" answers "zip" whatever its file
// is called. "zipx" can only come from the file name's suffix, in lower case.
QString QXZipArchive::standardArchiveExtension() {
  const QString t = type();
  if (t == "lha") return "lha";
  if (t == "zip") return "zip";
  return QFileInfo(archiveName()).suffix().toLower();
}

// Maps the stored choice to the engine's option: 0 asks for 5, 1 asks for 3, 2 asks for 0. An
// unsupported 5 or 3 falls back to 0, never to the other of the two, and then to 2. A returned 2
// means no encryption and is not the same as choice 2; callers that hold a password treat it as an
// error. Choices outside 0 to 2 also answer 2.
int QXZipArchive::getEncryptionMethod() {
  int64_t choice;
  if (creatFromJob)
    choice = backupEncryptionMethod.load();
  else if (creatFromSaveAs)
    choice = int64_t(saveAsEncryptionMethod.load());
  else
    choice = UserDefaults::standard().integerForKey("prefsEncryptionMethod");
  const auto info = supportInfo();
  if (choice == 0 || choice == 1) {
    const int candidate = choice == 0 ? 5 : 3;
    if (info && info->supportsAddEncryptionMethodOption(candidate)) return candidate;
    choice = 2;
  }
  if (choice == 2) return info && info->supportsAddEncryptionMethodOption(0) ? 0 : 2;
  return 2;
}

// Walks the member records by index without asking for a count; the first index that gives no
// record, or an error, ends the walk with false.
bool QXZipArchive::hasEncryptFile() {
  if (!qvArchive_) return false;
  for (int64_t i = 0;; ++i) {
    QvErrorRef error;
    auto d = qvArchive_->fileInArchive(i, &error);
    if (!d || error) return false;
    if (d->encrypted()) return true;
  }
}

// The cheap tests come first, so the walk over all members in hasEncryptFile runs only for a zipx
// archive with the preference on and no document password.
bool QXZipArchive::supportDuplicateReference() {
  return standardArchiveExtension() == "zipx" && UserDefaults::standard().boolForKey("prefsSupportDuplicateReference") &&
         password().isEmpty() && !hasEncryptFile();
}

// Has to run before the engine writes, since restorePermissionState later puts back whatever mode
// was recorded here.
void QXZipArchive::getOriginalPermissionState() { recordPermissions(0644); }

void QXZipArchive::restorePermissionState() {
  ::chmod(QFile::encodeName(filePath()).constData(), mode_t(permissionState_.load()));
}

// Shared body of add, update and freshen: it records the file mode, turns each path into an
// include with its target folder, sets compression and encryption, makes the engine call the kind
// names, then unloads the engine and restores the mode.
QvErrorRef QXZipArchive::writeFiles(WriteKind kind, const QStringList& paths, const QString& basePath,
                                    const QString& targetPath) {
  if (!qvArchive_) return engineError(2);
  getOriginalPermissionState();
  for (const QString& p : paths)
    logAt(Q_FUNC_INFO, __LINE__, (kind == WriteKind::Update ? "Update file: " : "Add file: ") + p);

  QvArcAddOptions options;
  for (const QString& f : paths) {
    QString folder = targetPath;
    while (folder.endsWith('/')) folder.chop(1);
    const QFileInfo info(f);
    // Only the last name is appended, not the folders between basePath and the item. A path no
    // longer than basePath, such as basePath itself, puts its contents straight into targetPath.
    // With an empty basePath, targetPath is taken as the item's full path in the archive.
    if (!basePath.isEmpty() && basePath.size() < f.size()) folder = joinPath(folder, info.fileName());
    // A link to a folder takes the file branch, so it is handed over as one item and not as a
    // pattern over the contents it points to.
    if (info.isDir() && !info.isSymLink()) {
      options.includeFile((f + "/*").toStdString(), folder.toStdString(), true);
    } else {
      // The engine gets the folder the file lands in; a target without a slash gives an empty
      // folder, the top level.
      const auto slash = folder.lastIndexOf('/');
      options.includeFile(f.toStdString(), (slash < 0 ? QString() : folder.left(slash)).toStdString(), false);
    }
  }
  if (includeHiddenFiles.load() || UserDefaults::standard().boolForKey("AppleShowAllFiles"))
    options.setIncludeHiddenSystem(true);
  const QString ext = standardArchiveExtension();
  if (ext == "zip") {
    options.setCompressionMethod(4);
    options.setCompressionLevel(9);
  } else if (ext == "zipx") {
    options.setCompressionMethod(1);
    options.setCompressionLevel(9);
  }
  const QString pw = password();
  if (!pw.isEmpty()) {
    const int method = getEncryptionMethod();
    // A password the format cannot encrypt with is refused rather than ignored.
    if (method == 2) return engineError(1);
    options.setEncryptionMethodOption(method);
    options.setEncryptionPassword(pw.toStdString());
  }
  // Needs an empty password, so duplicate references are not combined with the encryption set
  // above.
  if (supportDuplicateReference()) options.setDuplicateReferences(true);

  QvErrorRef error;
  bool ok = false;
  switch (kind) {
    case WriteKind::Add: ok = qvArchive_->addFiles(options, &error); break;
    case WriteKind::Update: ok = qvArchive_->updateFiles(options, &error); break;
    case WriteKind::Freshen: ok = qvArchive_->freshenFiles(options, &error); break;
    case WriteKind::Move: ok = qvArchive_->moveFiles(options, &error); break;
  }
  // Done after a failed write too, and before update(), so that the tree is not rebuilt from
  // records held since before the write.
  qvArchive_->unload();
  // Update and freshen read the tree again here, even after a failure, as long as the archive file
  // exists. For an add the tree is left to the caller.
  if ((kind == WriteKind::Update || kind == WriteKind::Freshen) && qvArchive_->alreadyExists()) update();
  restorePermissionState();
  if (!ok && !error) error = engineError(38);
  // The engine's return value decides: an error object set alongside a true answer is dropped, and
  // a failure always carries an error.
  return ok ? nullptr : error;
}

QvErrorRef QXZipArchive::addFiles(const QStringList& paths, const QString& basePath, const QString& targetPath) {
  return writeFiles(WriteKind::Add, paths, basePath, targetPath);
}
QvErrorRef QXZipArchive::updateFiles(const QStringList& paths, const QString& basePath, const QString& targetPath) {
  return writeFiles(WriteKind::Update, paths, basePath, targetPath);
}
QvErrorRef QXZipArchive::freshenFiles(const QStringList& paths, const QString& basePath, const QString& targetPath) {
  return writeFiles(WriteKind::Freshen, paths, basePath, targetPath);
}

// The entries are marked deleted before the engine call. A failure only takes the marks back and
// leaves tree, passwords and totals as they were; success removes the entries from all of them.
QvErrorRef QXZipArchive::deleteFiles(const EntryList& entries, bool* treeSettled) {
  if (treeSettled) *treeSettled = false;
  if (!qvArchive_) return engineError(2);
  // Read before the delete for the comparison below: with 10 members and 3 files to delete, 7 must
  // remain. If one path matched two members, 6 remain and the sizes are not settled here.
  const int64_t membersBefore = qvArchive_->numberOfFiles();
  getOriginalPermissionState();
  QvArcDeleteOptions options;
  for (const auto& e : entries) {
    logAt(Q_FUNC_INFO, __LINE__, "Deleting file: " + e->path());
    e->setDeleted(true);
    if (e->isFolder())
      options.includeFile((e->path() + "*").toStdString(), true);
    else
      options.includeFile(e->path().toStdString(), false);
  }
  QvErrorRef error;
  if (!qvArchive_->deleteFiles(options, &error)) {
    for (const auto& e : entries) e->setDeleted(false);
    return error ? error : engineError(38);
  }
  // Called for its removal alone, so that a later member with the same path does not pick up the
  // old password.
  for (const auto& e : entries) takeMemberPassword(e->path());
  // Files alone, each one member gone: a read of the tree would find nothing but smaller sums.
  const bool settle = treeSettled && qvArchive_->fullyLoaded() &&
                      qvArchive_->numberOfFiles() == membersBefore - entries.size() &&
                      std::none_of(entries.begin(), entries.end(), [](const EntryPtr& e) { return e->isFolder(); });
  // Must come before removeFromParents, because it finds the folders to correct through each
  // file's parent.
  if (settle) settleSizesAfterDelete(entries);
  removeFromParents(entries);
  hopAndWait([&] { root_->removeSubFilesOfChildrenObjects(entries); });
  // Where the format cannot store an empty folder, a folder whose last member went has nothing
  // left in the archive to stand for it.
  const auto info = supportInfo();
  if (info && !info->supportsStoringEmptyFolders()) pruneEmptyFoldersOnFolder(root_.get());
  // The engine is left loaded with the records it has just written, which describe the new file as a
  // load of it would: the tree is read again from them without parsing the file a second time.
  restorePermissionState();
  if (treeSettled) *treeSettled = settle;
  return nullptr;
}

// Sums on the worker and applies everything in one main-thread hop. Deleting "a/b/x" with sizes 40
// and 100 takes 40 and 100 from the totals, and the same from "a/b" and "a" if those have records
// of their own.
void QXZipArchive::settleSizesAfterDelete(const EntryList& files) {
  // As a load sums them: totals count sizes of at least 1, member folders above add them as they are.
  std::unordered_map<QXZipEntry*, std::pair<int64_t, int64_t>> folders;
  uint64_t compressed = 0, uncompressed = 0;
  for (const auto& e : files) {
    const QvFileDetails* d = e->fileDetails();
    if (!d) continue;
    const int64_t c = d->compressedSize(), u = d->uncompressedSize();
    if (c >= 1) compressed += uint64_t(c);
    if (u >= 1) uncompressed += uint64_t(u);
    // A folder without its own record is skipped, but the climb goes on to the folders above it.
    for (QXZipFolder* f = e->parent(); f; f = f->parent())
      if (f->fileDetails()) {
        // A new map entry starts at 0 and 0, so several files below one folder add up and the
        // folder is corrected once.
        auto& sum = folders[f];
        sum.first += c;
        sum.second += u;
      }
  }
  hopAndWait([&] {
    emit keysAboutToChange(totalKeys());
    for (const auto& [folder, sum] : folders) folder->subtractSizes(sum.first, sum.second);
    // The totals are unsigned; taking off no more than is there stops them from wrapping. A total
    // of 30 less 40 becomes 0.
    setTotals(compressedBytes() - std::min(compressed, compressedBytes()),
              uncompressedBytes() - std::min(uncompressed, uncompressedBytes()));
    emit keysChanged(totalKeys());
  });
}

QvErrorRef QXZipArchive::extractFiles(const EntryList& entries, const QString& directory) {
  if (!qvArchive_) return engineError(2);
  if (entries.isEmpty()) logAt(Q_FUNC_INFO, __LINE__, "Extracting ALL files");
  QvArcExtractOptions options;
  options.setNoPath(false);
  const auto info = supportInfo();
  if (info && info->supportsExtractMatchEntireFilespec()) options.setMatchEntireFilespec(true);
  options.setExtractTo(directory.toStdString());
  for (const auto& e : entries) {
    logAt(Q_FUNC_INFO, __LINE__, "Extracting file: " + e->path());
    QString parent = e->path();
    while (parent.endsWith('/')) parent.chop(1);
    const auto slash = parent.lastIndexOf('/');
    // Counts characters, not path components: "a/b/c.txt" gives 3, the length of "a/b", and the
    // folder "a/b/" gives 1. A top-level item gives 0.
    const int strip = slash < 0 ? 0 : int(slash);
    options.includeFile((e->isFolder() ? e->path() + "*" : e->path()).toStdString(), strip);
  }
  if (entries.isEmpty()) options.includeFile("*");
  options.setProcessAllFiles(entries.isEmpty());
  // Only the document password is passed; the table of member passwords is not consulted here.
  const QString pw = password();
  if (!pw.isEmpty()) options.setEncryptionPassword(pw.toStdString());
  QvErrorRef error;
  const bool ok = qvArchive_->extractFilesWithOptions(options, &error);
  if (!ok && !error) error = engineError(38);
  return ok ? nullptr : error;
}

QvErrorRef QXZipArchive::testFiles(int option) {
  if (!qvArchive_) return engineError(2);
  logAt(Q_FUNC_INFO, __LINE__,
          option == 1 ? "Diagnostic" : option == 2 ? "Detailed Diagnostic" : "Testing no files");
  QvArcTestOptions options;
  // Option 0 leaves the test option unset, yet the engine is still called.
  if (option != 0) options.setTestOption(option);
  if (const QString pw = password(); !pw.isEmpty()) options.setEncryptionPassword(pw.toStdString());
  QvErrorRef error;
  const bool ok = qvArchive_->testFilesWithOptions(options, &error);
  if (!ok && !error) error = engineError(38);
  return ok ? nullptr : error;
}

// With an empty password the engine is called with neither method nor password set. The tree is
// not touched and the engine is not unloaded here.
QvErrorRef QXZipArchive::encryptArchive() {
  if (!qvArchive_) return engineError(2);
  logAt(Q_FUNC_INFO, __LINE__, "Encrypt arcvhive");
  QvArcEncryptOptions options;
  const QString pw = password();
  if (!pw.isEmpty()) {
    const int method = getEncryptionMethod();
    if (method == 2) return engineError(1);
    options.setEncryptionMethod(method);
    options.setPassword(pw.toStdString());
  }
  QvErrorRef error;
  const bool ok = qvArchive_->encryptArchive(options, &error);
  if (!ok && !error) error = engineError(38);
  return ok ? nullptr : error;
}

void QXZipArchive::reshowRenameSheet(const EntryPtr& entry) {
  // The locked pointer keeps the delegate alive until the hop returns; without a delegate nothing
  // is shown.
  if (auto d = delegate()) hopAndWait([&] { d->showRenameSheetForArchive(this, entry); });
}

void QXZipArchive::reshowMoveSheet(const EntryList& entries) {
  if (auto d = delegate()) hopAndWait([&] { d->showMoveSheetForArchive(this, entries); });
}

void QXZipArchive::setAfterErrorAlertBlock(std::function<void()> block) {
  std::lock_guard lock(mutex_);
  afterErrorAlert_ = std::move(block);
}

// Answers a copy, so the caller can run the block without holding the lock.
std::function<void()> QXZipArchive::afterErrorAlertBlock() const {
  std::lock_guard lock(mutex_);
  return afterErrorAlert_;
}

QvErrorRef QXZipArchive::renameFailed(QvErrorRef error, std::function<void()> reshowSheet) {
  // Filled in first because the code is read from the error just below. Storing an empty block for
  // code 29 also clears one left by an earlier failure.
  if (!error) error = engineError(38);
  // Code 29 (the name exists) is its own warning; any other failure offers the sheet again.
  setAfterErrorAlertBlock(error->code() == 29 ? std::function<void()>() : std::move(reshowSheet));
  return error;
}

// Follow-up of a successful rename or move. Passwords of encrypted entries are filed under the new
// paths, matched by index, so they are there when the members are added to the tree again. Unlike
// after a delete, the engine is unloaded.
void QXZipArchive::removeRenamedEntries(const EntryList& entries, const QStringList& newPaths) {
  for (qsizetype i = 0; i < entries.size(); ++i) {
    const EntryPtr& e = entries[i];
    const QString pw = e->password();
    if (e->isEncrypted() && !pw.isEmpty()) setMemberPassword(newPaths.value(i), pw);
  }
  removeFromParents(entries);
  hopAndWait([&] { root_->removeSubFilesOfChildrenObjects(entries); });
  const auto info = supportInfo();
  if (info && !info->supportsStoringEmptyFolders()) pruneEmptyFoldersOnFolder(root_.get());
  qvArchive_->unload();
  restorePermissionState();
}

QvErrorRef QXZipArchive::renameFile(const EntryPtr& entry, const QString& newPath) {
  if (!qvArchive_) return engineError(2);
  logAt(Q_FUNC_INFO, __LINE__, QString("Renaming path: %1 to:%2").arg(entry->path(), newPath));
  getOriginalPermissionState();
  const QString newName = lastComponent(newPath);
  // An entry without a parent folder skips the name check.
  if (QXZipFolder* parent = entry->parent()) {
    bool clash = false;
    // The children are read on the main thread, where the tree is changed. The entry itself is
    // left out of the comparison, so "Readme" can become "README".
    hopAndWait([&] {
      for (const auto& sibling : parent->children())
        if (sibling != entry && lastComponent(sibling->path()).compare(newName, Qt::CaseInsensitive) == 0) clash = true;
    });
    if (clash) {
      AlertRequest alert;
      if (entry->isFolder()) {
        alert.message = localizedString("kRenameFolderRepetitiveNameAlertMessageText");
        alert.informativeText =
            localizedString("kRenameFolderRepetitiveNameAlertInformativeTextFormat").replace("%@", trimmedSlashes(newPath));
      } else {
        alert.message = localizedString("kRenameFileRepetitiveNameAlertMessageText");
        alert.informativeText = localizedString("kRenameFileRepetitiveNameAlertInformativeTextFormat").replace("%@", newPath);
      }
      // The hop is not waited for, so the document may be gone when it runs; the entry is held by
      // the copied shared pointer. Alert and sheet share one hop so the sheet follows the alert.
      QPointer<QXZipArchive> self(this);
      hopLater([self, alert, entry] {
        Prompter::shared().runAlert(alert);
        if (self) self->reshowRenameSheet(entry);
      });
      logAt(Q_FUNC_INFO, __LINE__, "rename failed");
      // Null although nothing was renamed: the alert above already tells the user, and an error
      // here would bring a second one.
      return nullptr;
    }
  }
  QvArcRenameOptions options;
  options.addRenameFile(entry->path().toStdString(), newPath.toStdString(), false);
  QXLog_(QString("path %1 is replaced by %2.").arg(entry->path(), newPath));
  QvErrorRef error;
  if (!qvArchive_->renameFiles(options, &error)) {
    // The block is stored in the document and handed out as a copy, so it may outlive the document
    // and must check for it.
    QPointer<QXZipArchive> self(this);
    return renameFailed(error, [self, entry] {
      if (self) self->reshowRenameSheet(entry);
    });
  }
  removeRenamedEntries({entry}, {newPath});
  return nullptr;
}

// All targets are checked before the single engine call, so a clash on the third entry leaves the
// first two unmoved as well.
QvErrorRef QXZipArchive::moveFiles(const EntryList& entries, const QStringList& newPaths) {
  if (!qvArchive_) return engineError(2);
  getOriginalPermissionState();
  for (qsizetype i = 0; i < entries.size(); ++i) {
    const QString target = newPaths.value(i);
    logAt(Q_FUNC_INFO, __LINE__, QString("Moving path: %1 to:%2").arg(entries[i]->path(), target));
    QString parentPath = target;
    while (parentPath.endsWith('/')) parentPath.chop(1);
    // "a/b/c.txt" gives "a/b", looked up below as "a/b/". A top-level target has no slash; the
    // lower bound of 0 then gives an empty parent, looked up as "/".
    parentPath = parentPath.left(std::max<qsizetype>(parentPath.lastIndexOf('/'), 0));
    const QString name = lastComponent(target);
    bool clash = false;
    // Names are compared exactly, case included, and the moved entry is not left out: a move into
    // the folder it is already in, under the same name, counts as a clash.
    hopAndWait([&] {
      QXZipEntry* folder = root_->entryForPath(parentPath + "/");
      if (folder && folder->isFolder())
        for (const auto& child : static_cast<QXZipFolder*>(folder)->children())
          if (lastComponent(child->path()) == name) clash = true;
    });
    if (clash) {
      AlertRequest alert;
      alert.message = localizedString("kMoveItemsErrorAlertMessageText");
      alert.informativeText = localizedString("kMoveItemsErrorAlertInformativeText");
      hopLater([alert] { Prompter::shared().runAlert(alert); });
      logAt(Q_FUNC_INFO, __LINE__, "move failed");
      reshowMoveSheet(entries);
      return nullptr;
    }
  }
  QvArcRenameOptions options;
  for (qsizetype i = 0; i < entries.size(); ++i)
    options.addRenameFile(entries[i]->path().toStdString(), newPaths.value(i).toStdString(), false);
  QvErrorRef error;
  if (!qvArchive_->renameFiles(options, &error)) {
    QPointer<QXZipArchive> self(this);
    return renameFailed(error, [self, entries] {
      if (self) self->reshowMoveSheet(entries);
    });
  }
  removeRenamedEntries(entries, newPaths);
  return nullptr;
}

QvErrorRef QXZipArchive::passwordCheck(const QvArcExtractOptions& extract) {
  if (!qvArchive_) return engineError(2);
  const QString ext = standardArchiveExtension();
  if (ext != "zip" && ext != "zipx") return nullptr;
  QvArcTestOptions test;
  test.setTestOption(1);
  // As for a test, the document's password is the one tried first.
  if (const QString pw = password(); !pw.isEmpty()) test.setEncryptionPassword(pw.toStdString());
  QvErrorRef error;
  if (!qvArchive_->passwordCheckWithOptions(test, extract, &error) && !error) error = engineError(38);
  // Here the engine's error is answered even when the call itself returned true, unlike in the
  // other calls.
  return error;
}

// The entries answered are new and not attached to the tree. For the folder "X.app/", the member
// "X.app/Contents/MacOS/X" matches by its beginning and "X.app/Contents/Resources/i.icns" by its
// ending. A read error ends the scan with what was found so far.
EntryList QXZipArchive::scanForRequiredBundleFilesIn(const QXZipFolder* folder) {
  EntryList found;
  if (!qvArchive_ || !folder) return found;
  static const QStringList kLeading{"Contents/Info.plist", "Contents/MacOS/", "QuickLook/", "thumbs/"};
  const QString prefix = folder->path();
  for (int64_t i = 0;; ++i) {
    QvErrorRef error;
    auto d = qvArchive_->fileInArchive(i, &error);
    if (!d || error) break;
    const QString name = QString::fromStdString(d->filename());
    if (!name.startsWith(prefix)) continue;
    const QString rest = name.mid(prefix.size());
    bool wanted = rest.endsWith(".icns");
    for (const QString& lead : kLeading) wanted = wanted || rest.startsWith(lead);
    // The record moves into the new entry, so its name had to be read before this point.
    if (wanted) found << std::make_shared<QXZipEntry>(std::move(d));
  }
  return found;
}

}  // namespace quova
