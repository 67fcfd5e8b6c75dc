// The common ground of the conversions that take a whole archive apart and put it together again
// (save as, convert and protect): the extraction into a private folder with each member's password
// recorded, and the adds that put the files into an archive again, each encrypted member with the
// password that opened it and its own kind of encryption, in batches of one password, one method and
// one folder. The extraction's replace questions are answered with replace (the later member wins).
// A full disk, reported by the engine or by our own copies, becomes the one disk-full error.
#pragma once

#include <QHash>
#include <QSet>

#include "core/documents/PasswordGroups.h"
#include "core/documents/QXZipOperation.h"

namespace quova {

class PendingArchiveFile;

class WholeArchiveOperation : public QXZipOperation {
 public:
  explicit WholeArchiveOperation(QXZipArchive* archive) : QXZipOperation(archive) {}

  // Engine answers (the queue's thread).
  void passwordVerified(const std::string& password, const std::string& fileName) override;
  void operationPercentComplete(QvArchive& archive, int64_t percent) override;
  std::optional<bool> responseForMessage(QvArchive& archive, const std::string& text, int64_t level,
                                         int64_t messageId) override;
  std::optional<int> replacePromptForFileName(const std::string& fileName) override { (void)fileName; return 0; }

  const PasswordGroups& passwordGroups() const { return groups_; }

 protected:
  // Where a member's file lies below the extraction folder (its path, unless the extraction strips
  // leading folders).
  virtual QString extractedPath(const QString& member) const { return member; }
  // The progress shown for the engine's percentage of the running step.
  virtual int64_t scaledProgress(int64_t percent) const { return percent; }
  void reportProgress(int64_t progress);
  // Extracts every member of the operation's archive into folder; the engine's error or null. A
  // cancelled run answers code 8.
  QvErrorRef extractAll(const QString& folder);
  // Adds the tree at folder into the root of target. With a new password every file is added with it;
  // otherwise the files of no group without a password, then each batch with its own. The error, or null.
  QvErrorRef addTree(QXZipArchive* target, const QString& folder, const QString& newPassword,
                     const QString& workTemplate);
  // Before a source with encrypted members goes into a format without encryption: the question
  // (main thread, waited for); true to go on without encryption.
  bool askToSaveWithoutEncryption(const QString& kind);
  // Makes the pending file for target (before any work, so a folder that refuses it fails at once)
  // and a private work folder from the template; false with the run's error set when either fails.
  bool prepareNewArchive(PendingArchiveFile& pending, const QString& target, const QString& kind,
                         const QString& folderTemplate, QString* folder);
  // Adds the tree into a new archive of the kind on the pending file and renames that over its target;
  // the run's error on failure (none for a cancelled run). True once the target is the new archive.
  // With settingsOf, the new archive chooses its encryption method as that archive does.
  bool writeNewArchive(PendingArchiveFile& pending, const QString& kind, const QString& folder,
                       const QString& newPassword, const QString& workTemplate, QXZipArchive* settingsOf = nullptr);
  // The error to keep for a failed write of target: a full disk (the engine's disk-full code or
  // messages, or a target file system left without room for the files) becomes the disk-full error.
  QvErrorRef writeFailure(QvErrorRef error, const QString& target) const;
  PasswordGroups groups_;
  std::atomic<bool> diskFull_{false};
  // While the adds write: serious engine messages are kept for the run's one alert instead of shown.
  std::atomic<bool> writing_{false};
  mutable std::mutex writeMutex_;
  QString writeMessage_;
  QString addedFolder_;  // the tree of the last add

 private:
  QHash<QString, int> methods_;  // engine encryption method by member path
  std::atomic<int64_t> lastProgress_{-1};
};

}  // namespace quova
