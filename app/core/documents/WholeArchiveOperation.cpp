// The copy without the encrypted members is a tree of links in a private folder, removed when the add
// is done; the target's password and save-as method are put back as they were after the batches.
#include "core/documents/WholeArchiveOperation.h"

#include <QDir>
#include <QFileInfo>

#include "base/shell/TemporaryFolders.h"
#include "core/documents/ExtractionTree.h"
#include "core/documents/MainHop.h"
#include "core/documents/PendingArchiveFile.h"
#include "core/documents/QXSaveAsOperation.h"
#include "core/documents/QXZipArchive.h"

namespace quova {

// Files the password under the path the member has in the extraction folder, because addTree later
// looks for the files there. The method is looked up by the member's path in the archive, so
// extractAll has to fill methods_ before it extracts; a member not listed there counts as method
// 5.
void WholeArchiveOperation::passwordVerified(const std::string& password, const std::string& fileName) {
  const QString member = QString::fromStdString(fileName);
  groups_.record(extractedPath(member), QString::fromStdString(password),
                 PasswordGroups::methodCode(methods_.value(member, 5)));
  QXZipOperation::passwordVerified(password, fileName);
}

void WholeArchiveOperation::reportProgress(int64_t progress) {
  // The engine repeats its percentage for every file; a repeat tells the delegate nothing new and
  // would hold the engine's worker until the main thread ran it.
  if (lastProgress_.exchange(progress) == progress) return;
  // The wait keeps this call from returning before the delegate has seen the value.
  hopAndWait([this, progress] {
    performDelegateSelectorWithArguments({"archivingOperation:hasRemainingFileCount:progress:", 0, qint64(progress)});
  });
}

void WholeArchiveOperation::operationPercentComplete(QvArchive&, int64_t percent) {
  reportProgress(scaledProgress(percent));
}

std::optional<bool> WholeArchiveOperation::responseForMessage(QvArchive& archive, const std::string& text,
                                                                int64_t level, int64_t messageId) {
  // Tested before the writing check, so a full disk answers false even during the adds. The flag
  // stays set for writeFailure, which then reports the disk whatever code the engine ends with.
  if (PendingArchiveFile::isDiskFullMessage(messageId)) {
    diskFull_.store(true);
    return false;
  }
  // During the adds a message of level 30 or more is answered here with true and not passed to the
  // base class. The first non-empty text is kept, and later ones do not replace it. Lower levels
  // still take the usual path.
  if (writing_.load() && level >= 30) {
    std::lock_guard lock(writeMutex_);
    if (writeMessage_.isEmpty()) writeMessage_ = QString::fromStdString(text).trimmed();
    return true;
  }
  return QXZipOperation::responseForMessage(archive, text, level, messageId);
}

QvErrorRef WholeArchiveOperation::extractAll(const QString& folder) {
  QXZipArchive* source = zipArchive();
  if (QvArchive* engine = source->qvArchive()) {
    // Walks the members by index until the engine has no more or reports an error. Either just
    // ends the listing: the error is local to the loop, and the extraction below gives its own
    // result.
    for (int64_t i = 0;; ++i) {
      QvErrorRef error;
      auto d = engine->fileInArchive(i, &error);
      if (!d || error) break;
      if (d->encrypted()) methods_.insert(QString::fromStdString(d->filename()), d->encryptionMethod());
    }
  }
  QvErrorRef error = source->extractFiles({}, folder);
  // A cancel outranks what the extraction returned, so a run stopped by the user gives code 8 even
  // if the engine reported no error.
  if (isCancelled()) return QvArchive::errorWithDomain(kQvEngineArchiveDomain, 8);
  return error;
}

bool WholeArchiveOperation::askToSaveWithoutEncryption(const QString& kind) {
  int answer = kAlertFirstButton;
  const AlertRequest question = QXSaveAsOperation::withoutEncryptionQuestion(
      QFileInfo(zipArchive()->filePath()).fileName(), QXSaveAsOperation::formatName(kind));
  // The lambda writes to a local by reference, which holds because this thread waits until it has
  // run. The second button alone means going on without encryption.
  hopAndWait([&] { answer = Prompter::shared().runAlert(question); });
  return answer == kAlertFirstButton + 1;
}

bool WholeArchiveOperation::prepareNewArchive(PendingArchiveFile& pending, const QString& target, const QString& kind,
                                                const QString& folderTemplate, QString* folder) {
  if (const int e = pending.create(target, kind)) {
    setLastError(PendingArchiveFile::writeError(e, target));
    return false;
  }
  *folder = TemporaryFolders::pathForTemporaryFolderWithTemplate(folderTemplate);
  if (folder->isEmpty()) {
    setLastError(PendingArchiveFile::writeError(EACCES, target));
    return false;
  }
  return true;
}

bool WholeArchiveOperation::writeNewArchive(PendingArchiveFile& pending, const QString& kind, const QString& folder,
                                              const QString& newPassword, const QString& workTemplate,
                                              QXZipArchive* settingsOf) {
  // The archive is made through a hop and deleted through one as well; this thread uses it only in
  // between.
  QXZipArchive* copy = nullptr;
  hopAndWait([&] {
    copy = new QXZipArchive;
    copy->createWithName(pending.path(), kind);
    // Copied before addTree runs, since addTree saves these settings at its start and puts them
    // back at its end.
    if (settingsOf) {
      copy->creatFromJob.store(settingsOf->creatFromJob.load());
      copy->backupEncryptionMethod.store(settingsOf->backupEncryptionMethod.load());
      copy->creatFromSaveAs.store(settingsOf->creatFromSaveAs.load());
      copy->saveAsEncryptionMethod.store(settingsOf->saveAsEncryptionMethod.load());
    }
  });
  const QvErrorRef error = addTree(copy, folder, newPassword, workTemplate);
  hopLater([copy] { copy->deleteLater(); });
  if (error) {
    // Code 8 is a cancelled run: it still returns false, but leaves no error to show.
    if (error->code() != 8) setLastError(writeFailure(error, pending.target()));
    return false;
  }
  // Reached only after every add succeeded, so a failed or cancelled run does not replace the
  // target.
  if (const int e = pending.commit()) {
    setLastError(PendingArchiveFile::writeError(e, pending.target()));
    return false;
  }
  return true;
}

// Picks the most telling cause in order: a disk-full flag or code, then too little room for the
// added tree, then the first serious message kept during the adds, then the engine's own error. A
// kept message takes the engine's code, or 38 when there is no error object. addTree must have run
// before, as it sets the folder measured here.
QvErrorRef WholeArchiveOperation::writeFailure(QvErrorRef error, const QString& target) const {
  if (diskFull_.load() || (error && PendingArchiveFile::isDiskFullCode(error->code())))
    return PendingArchiveFile::diskFullError(target);
  // The tree is walked for its size only once a write failed.
  qint64 treeBytes = 0;
  for (const QString& rel : ExtractionTree::relativeFiles(addedFolder_))
    treeBytes += QFileInfo(addedFolder_ + '/' + rel).size();
  if (PendingArchiveFile::lacksSpaceFor(target, treeBytes)) return PendingArchiveFile::diskFullError(target);
  std::lock_guard lock(writeMutex_);
  if (!writeMessage_.isEmpty())
    return std::make_shared<QvErrorDescription>(error ? error->code() : 38, writeMessage_.toStdString());
  return error;
}

QvErrorRef WholeArchiveOperation::addTree(QXZipArchive* target, const QString& folder, const QString& newPassword,
                                            const QString& workTemplate) {
  // Password, save-as flag and method are changed for each batch below. Nothing returns early
  // after this point, so the restore at the end is reached after errors and cancels too.
  const QString keptPassword = target->password();
  const bool keptSaveAs = target->creatFromSaveAs.load();
  const uint64_t keptMethod = target->saveAsEncryptionMethod.load();
  QvArchive* engine = target->qvArchive();
  addedFolder_ = folder;
  writing_.store(true);
  // An archive other than the operation's own gets this object as its engine delegate, so that its
  // progress and messages arrive here during the adds. It is detached again before returning, as
  // the operation may not outlive the archive.
  const bool foreign = target != zipArchive() && engine;
  if (foreign) engine->setDelegate(this);
  QString copy;
  QvErrorRef error;
  const QStringList top = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                                                 QDir::Name);
  // One add is enough when a single password covers everything, or when no member had a password;
  // in the second case newPassword is empty and the files go in unencrypted.
  if (!newPassword.isEmpty() || groups_.isEmpty()) {
    QStringList files;
    for (const QString& name : top) files << folder + '/' + name;
    target->setPassword(newPassword);
    if (!files.isEmpty()) error = target->addFiles(files, folder, "");
  } else {
    // The files of no group, added in the clear from a linked copy without the others.
    const QString work = TemporaryFolders::pathForTemporaryFolderWithTemplate(workTemplate);
    if (work.isEmpty()) error = PendingArchiveFile::writeError(EACCES, folder);
    copy = work + "/files";
    // The grouped files are left out of the linked copy, so each is added once, by its batch, and
    // not also in the clear.
    const QStringList encrypted = groups_.encryptedFiles();
    const QSet<QString> skip(encrypted.begin(), encrypted.end());
    if (!error) {
      if (const int e = ExtractionTree::linkTreeWithout(folder, copy, skip)) error = PendingArchiveFile::writeError(e, copy);
    }
    // Nothing is left to add here when the tree held only encrypted files at its root.
    if (!error && !QDir(copy).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
      target->setPassword(QString());
      error = target->addFiles({copy}, copy, "");
    }
    for (const PasswordGroups::Batch& batch : groups_.batches()) {
      if (error || isCancelled()) break;
      // A batch at the root has an empty folder: "/t/x" plus "/" gives "/t/x/", and the loop cuts
      // it back to "/t/x".
      QString base = folder + '/' + batch.folder;
      while (base.endsWith('/')) base.chop(1);
      // A member may be missing from the tree, and is then dropped. The exists test follows links,
      // so a link whose target is gone needs the second test to be kept.
      QStringList files;
      for (const QString& m : batch.members)
        if (QFileInfo::exists(folder + '/' + m) || QFileInfo(folder + '/' + m).isSymLink()) files << folder + '/' + m;
      if (files.isEmpty()) continue;
      target->setPassword(batch.password);
      // Set per batch together with the flag on the next line, so the files are encrypted with the
      // method recorded for them and not with that of the batch before.
      target->saveAsEncryptionMethod.store(uint64_t(batch.method));
      target->creatFromSaveAs.store(true);
      error = target->addFiles(files, base, batch.folder);
    }
    if (error) ExtractionTree::remove(work);
    else ExtractionTree::removeLater(work);
  }
  // A cancel that comes after the last add would otherwise look like success, and writeNewArchive
  // would commit the file.
  if (!error && isCancelled()) error = QvArchive::errorWithDomain(kQvEngineArchiveDomain, 8);
  target->setPassword(keptPassword);
  target->creatFromSaveAs.store(keptSaveAs);
  target->saveAsEncryptionMethod.store(keptMethod);
  if (foreign) engine->setDelegate(nullptr);
  writing_.store(false);
  return error;
}

}  // namespace quova
