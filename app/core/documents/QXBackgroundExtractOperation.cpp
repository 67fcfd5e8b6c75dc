// The run: its own engine object, its load with the password loop, then one extraction per entry,
// each into its own temporary folder (or the operation's shared one), and the search for what the
// extraction wrote: the one item of the folder, or the entry's name among several (a trailing blank,
// which the file system may not keep, is dropped when the name with it is not there).
#include "core/documents/QXBackgroundExtractOperation.h"

#include <QDir>
#include <QFileInfo>

#include "base/shell/TemporaryFolders.h"
#include "core/documents/DocumentLog.h"
#include "core/documents/DocumentStrings.h"
#include "core/documents/EngineHost.h"
#include "core/documents/MainHop.h"
#include "core/documents/QXPasswordSheet.h"
#include "core/documents/QXZipArchive.h"
#include "qvengine/QvArcOptions.h"

namespace quova {

namespace {
// Trailing slashes go first, so "a/b/" gives "b" and not an empty name. Without a slash
// lastIndexOf gives -1 and the whole string is returned.
QString lastComponent(QString path) {
  while (path.endsWith('/')) path.chop(1);
  return path.mid(path.lastIndexOf('/') + 1);
}
// The member's folder inside the archive, "" at the top (of a safe path).
QString parentOf(QString path) {
  while (path.endsWith('/')) path.chop(1);
  // "a/b/c" gives "a/b", while "c" has no slash and gives the empty string.
  const auto slash = path.lastIndexOf('/');
  return slash < 0 ? QString() : path.left(slash);
}
// When the string table has no entry, the key itself becomes the text, so the error is never
// without one.
QvErrorRef openFileFailed() {
  const QString text = tableString("EngineErrorMessages", "QV_OPEN_FILE_FAILED").value_or("QV_OPEN_FILE_FAILED");
  return std::make_shared<QvErrorDescription>(2032, text.toStdString());
}
}  // namespace

// With alerts off, msgBox and responseForMessage answer the engine themselves, and the retry after
// message 693 is available. Turning alerts on changes those answers too, not just what is shown.
QXBackgroundExtractOperation::QXBackgroundExtractOperation(QXZipArchive* archive) : QXZipOperation(archive) {
  setDisplayAlertOnError(false);
}

// The engine object is a member and is destroyed after this body, so it is detached first and
// cannot call back into an operation that is half gone.
QXBackgroundExtractOperation::~QXBackgroundExtractOperation() {
  if (extractArchive_) extractArchive_->setDelegate(nullptr);
}

// Gives null once the entry is gone, since only a weak pointer is held. Callers must check the
// result.
ExtractEntryPtr QXBackgroundExtractOperation::currentOperateEntry() const {
  std::lock_guard lock(entryMutex_);
  return current_.lock();
}
void QXBackgroundExtractOperation::setCurrentOperateEntry(const ExtractEntryPtr& entry) {
  std::lock_guard lock(entryMutex_);
  current_ = entry;
}

void QXBackgroundExtractOperation::extractionFailedForEntry(const ExtractEntryPtr& entry, const QvErrorRef& error) {
  QXLog_(QString("%1 extraction failed for %2 with error %3")
             .arg(description(), entry ? entry->path : QString(),
                  error ? QString::number(error->code()) : QString("(none)")));
}

// Takes over the document's password before loading, so the sheet is needed only when that one
// does not open the file. An empty type is passed on as no type at all.
void QXBackgroundExtractOperation::operateOnArchive(QXZipArchive* archive) {
  setPassword(archive->password());
  const QString type = archive->type();
  isSevenZip_.store(type == "7z");
  auto made = EngineHost::archiveWithName(archive->archiveName().toStdString(),
                                          type.isEmpty() ? std::nullopt : std::optional<std::string>(type.toStdString()));
  if (!made) {
    cancel();
    return;
  }
  {
    // cancelOperationOnArchive reads this pointer under the same lock, so a cancel sees either no
    // engine object or a complete one.
    std::lock_guard lock(entryMutex_);
    extractArchive_ = std::move(made);
  }
  loadFiles();
  // loadFiles returns true however its loop ended, so loaded() is what tells whether there is
  // anything to extract from.
  if (!extractArchive_->loaded()) {
    cancel();
    return;
  }
  if (!extractTemporaryFiles()) cancel();
}

// Loops only while a last error is left standing, which happens when the password sheet was
// answered with 1; the next pass then reads password() again. A declined sheet or another error
// clears the last error and ends the loop without a loaded archive.
bool QXBackgroundExtractOperation::loadFiles() {
  extractArchive_->setDelegate(this);
  do {
    QvErrorRef error;
    const bool ok = extractArchive_->loadWithPassword(password().toStdString(), &error);
    // The code is read from the error below, so a failure that came without one is given code 38
    // first.
    if (!ok && !error) error = QvArchive::errorWithDomain(kQvEngineArchiveDomain, 38);
    setLastError(ok ? nullptr : error);
    const int code = ok ? 0 : error->code();
    if (code == 5002 || code == 1001) {
      if (askPasswordSheet() != 1) setLastError(nullptr);
    } else if (code != 0) {
      logAt(Q_FUNC_INFO, __LINE__, QString("Load failed with code: %1.").arg(code));
      if (displayAlertOnError()) showError(error, zipArchive());
      setLastError(nullptr);
    }
  } while (lastError() && !isCancelled());
  setLastError(nullptr);
  extractArchive_->setDelegate(this);
  return true;
}

bool QXBackgroundExtractOperation::extractTemporaryFiles() {
  if (useArchiveWideExtractTo()) archiveWideFolder_ = TemporaryFolders::pathForTemporaryFolderWithTemplate("qvQL.XXXXXX");
  const ExtractEntryList entries = filesToExtract();
  // Stored before the first extraction, so that releaseTemporaryFiles also finds the copies of a
  // run that is cancelled halfway.
  extracted_ = entries;
  for (const auto& entry : entries) {
    setCurrentOperateEntry(entry);
    if (isCancelled()) {
      releaseTemporaryFiles();
      return false;
    }
    // Cleared for each entry, so a request left by an earlier one cannot reload the archive again.
    // The flag is read once after the first attempt, which limits the retry to one.
    resetAndRetry_.store(false);
    extractEntry(entry);
    if (resetAndRetry_.load()) {
      QXLog_("Warning: Reloading archive and retrying " + entry->path);
      extractArchive_->unload();
      if (loadFiles() && extractArchive_->loaded()) extractEntry(entry);
    }
  }
  // Reached even when single entries failed; those are reported through extractionFailedForEntry
  // and not through the result of the run.
  setSuccess(true);
  return true;
}

void QXBackgroundExtractOperation::extractEntry(const ExtractEntryPtr& entry) {
  const EntryPtr archiveEntry = entry->archiveEntry;
  // An entry's own password replaces the operation's and stays in force for later entries that
  // have none of their own.
  if (archiveEntry && !archiveEntry->password().isEmpty()) setPassword(archiveEntry->password());
  QXLog_(QString("%1 extracting %2").arg(description(), entry->path));
  if (archiveEntry && archiveEntry->deleted()) {
    QXLog_("\t skipping because it's deleted");
    return;
  }
  QvArcExtractOptions options;
  const bool noPath = useNoPath();
  options.setNoPath(noPath);
  QString extractTo = useArchiveWideExtractTo() ? archiveWideFolder_
                                                : TemporaryFolders::pathForTemporaryFolderWithTemplate("qvQL.XXXXXX");
  // Recorded before a folder name is appended below, so the clean-up starts at the temporary
  // folder itself and not at a folder inside it.
  entry->extractToRoot = extractTo;
  QString member = entry->path;
  while (member.endsWith('/')) member.chop(1);
  QString spec = member;
  if (entry->isFolder) {
    spec = member + "/*";
    if (noPath) extractTo = extractTo + "/" + lastComponent(safeMemberPath(member));
  }
  const QString parent = parentOf(safeMemberPath(member));
  if (!noPath && !parent.isEmpty()) QDir().mkpath(extractTo + "/" + parent);
  if (noPath && entry->isFolder) QDir().mkpath(extractTo);
  options.setExtractTo(extractTo.toStdString());
  options.includeFile(spec.toStdString());
  if (const auto info = extractArchive_->supportInfo(); info && info->supportsExtractMatchEntireFilespec())
    options.setMatchEntireFilespec(true);
  if (const QString pw = password(); !pw.isEmpty()) options.setEncryptionPassword(pw.toStdString());

  QvErrorRef error;
  // An empty target skips the engine call and is reported with code 2; an engine failure that
  // brings no error gets 38.
  const bool ok = !extractTo.isEmpty() && extractArchive_->extractFilesWithOptions(options, &error);
  if (!ok) {
    if (!error) error = QvArchive::errorWithDomain(kQvEngineArchiveDomain, extractTo.isEmpty() ? 2 : 38);
    extractionFailedForEntry(entry, error);
  } else {
    QString found;
    bool failed = false;
    if (entry->isFolder && noPath) {
      found = extractTo;
    } else {
      QString folder = extractTo;
      if (!noPath && !parent.isEmpty()) folder += "/" + parent;
      if (folder.endsWith(' ') && !QFileInfo::exists(folder)) folder.chop(1);
      // Hidden and system items are listed too; otherwise a folder holding only ".profile" would
      // look empty and count as a failure.
      const QStringList items =
          QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
      if (items.size() == 1) {
        found = folder + "/" + items.first();
      } else if (items.size() > 1) {
        // Several items are normal when entries share one folder: for "docs/a.txt" the search in
        // "docs" picks "a.txt" among its neighbours.
        QString name = lastComponent(safeMemberPath(member));
        if (name.endsWith(' ') && !items.contains(name)) name.chop(1);
        found = folder + "/" + name;
      } else {
        failed = true;
        error = openFileFailed();
      }
    }
    // The name picked among several items may not exist, so it is checked before the subclass is
    // told. The error can still be null on the failing branch, and the hook has to accept that.
    if (!failed && QFileInfo::exists(found)) {
      entry->extractedToURL = QUrl::fromLocalFile(found);
      didExtractFileFromEntry(entry);
    } else {
      extractionFailedForEntry(entry, error);
    }
  }
  // A member the engine already reported, or one skipped for climbing out (the run's warning names
  // it), gets no second alert.
  if (error && displayAlertOnError() && !errorWasDisplayed() && skippedClimbingOutCount() == 0) showError(error, zipArchive());
}

void QXBackgroundExtractOperation::releaseTemporaryFiles() {
  QStringList roots;
  for (const auto& entry : extracted_) {
    if (!entry->extractedToURL.isEmpty() && !entry->shouldKeep) {
      const QString path = entry->extractedToURL.toLocalFile();
      const QFileInfo info(path);
      // A link to a folder is removed as a link; following it would delete files outside the
      // temporary folder.
      if (info.isDir() && !info.isSymLink())
        QDir(path).removeRecursively();
      else
        QFile::remove(path);
    }
    // With a shared folder the entries have the same root, so it is swept once. A root that still
    // holds a kept copy survives, because only empty folders are removed.
    if (!entry->extractToRoot.isEmpty() && !roots.contains(entry->extractToRoot)) roots << entry->extractToRoot;
  }
  for (const QString& root : roots) removeEmptyFoldersForPath(root);
}

void QXBackgroundExtractOperation::removeEmptyFoldersForPath(const QString& path) {
  const QFileInfo self(path);
  if (!self.isDir() || self.isSymLink()) return;
  const QDir dir(path);
  for (const QFileInfo& child : dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks))
    removeEmptyFoldersForPath(child.absoluteFilePath());
  QDir().rmdir(path);  // refuses a folder that still holds anything
}

// "a/../../b/./c" gives "b/c": the first ".." takes back "a", the second finds nothing to take
// back, and "." is dropped.
QString QXBackgroundExtractOperation::safeMemberPath(const QString& stored) {
  QStringList kept;
  for (const QString& c : stored.split('/')) {
    if (c.isEmpty() || c == ".") continue;
    if (c == "..") {
      if (!kept.isEmpty()) kept.removeLast();
      continue;
    }
    kept << c;
  }
  return kept.join('/');
}

// For 7z the engine is left alone, and the run stops at the check before the next entry.
void QXBackgroundExtractOperation::cancelOperationOnArchive(QXZipArchive*) {
  if (isSevenZip_.load()) return;
  std::lock_guard lock(entryMutex_);
  if (extractArchive_) extractArchive_->abort();
}

// Lets only the first start through to the base class; later starts in the same run, such as those
// of further entries, are swallowed.
void QXBackgroundExtractOperation::operationStarted(QvArchive& archive) {
  if (startGate_.exchange(false)) QXZipOperation::operationStarted(archive);
}

std::optional<int> QXBackgroundExtractOperation::msgBox(QvArchive&, const std::string&, const std::string&, int options) {
  if (displayAlertOnError()) return std::nullopt;
  // Only the low four bits choose the answer: options of 0x24 are masked to 4 and return 6. With
  // alerts on, no answer is given here.
  switch (options & 0xF) {
    case 2: return 5;
    case 3:
    case 4: return 6;
    default: return 1;
  }
}

std::optional<bool> QXBackgroundExtractOperation::responseForMessage(QvArchive& archive, const std::string& text,
                                                                     int64_t level, int64_t messageId) {
  if (displayAlertOnError()) return QXZipOperation::responseForMessage(archive, text, level, messageId);
  // Tested before the message number, so a 693 below level 40 is simply answered with true and
  // causes no reload.
  if (level < 40) return true;
  if (messageId == 693) {
    resetAndRetry_.store(true);
    return false;
  }
  return QXZipOperation::responseForMessage(archive, text, level, messageId);
}

std::optional<int> QXBackgroundExtractOperation::passwordForFilename(std::optional<std::string>& password,
                                                                     const std::string& fileName, int promptOption) {
  const auto response = QXZipOperation::passwordForFilename(password, fileName, promptOption);
  const auto current = currentOperateEntry();
  if (current && current->archiveEntry) {
    const EntryPtr& entry = current->archiveEntry;
    const QString requested = QString::fromStdString(fileName);
    // Keeps the password on the entry, where extractEntry finds it next time. The engine may ask
    // by name or by path; for a bundle it may ask for a file inside, so a request that contains
    // the bundle's name also counts.
    if (requested == entry->filename() || requested == entry->path() ||
        (entry->isBundle() && requested.contains(entry->filename())))
      entry->setPassword(this->password());
  }
  return response;
}

}  // namespace quova
