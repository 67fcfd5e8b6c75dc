// Mails chosen members of an open archive as a new archive: the convert operation writes them, with
// their photos shrunk, into "Zipped Attachments" (the chosen format's extension) in a fresh recorded
// "QuovaMacConvertNEmail.XXXXXX" folder, and once it has succeeded an e-mail operation attaches that
// file. The open archive is never changed. The conversion's progress goes to this operation's
// delegate (the window's zip bar); its replace prompt is answered with the replace window (0 replace,
// 1 keep, 5 stop). A failed or cancelled conversion mails nothing.
#pragma once

#include <QString>
#include <memory>
#include <mutex>

#include "core/documents/QXZipEntry.h"
#include "core/documents/QXZipOperation.h"

namespace quova {

class QXEmailOperation;

class QXConvertAndEmailOperation : public QXZipOperation, public QXZipOperationDelegate {
 public:
  explicit QXConvertAndEmailOperation(QXZipArchive* archive) : QXZipOperation(archive) {}

  void setSelectedFiles(const EntryList& files);
  void setSelectedArchiveType(const QString& type);
  void setSelectedArchiveTypeExtension(const QString& extension);
  void setSelectedResizeOption(int option) { resizeOption_ = option; }
  QString archivePath() const;
  // The e-mail operation queued once the conversion succeeded (none before).
  std::shared_ptr<QXEmailOperation> emailOperation() const;

  // The conversion's messages, on the main thread (the prompt on the conversion's thread).
  void archivingOperationStartedArchivingFileCount(QXZipOperation* op, int64_t count) override;
  void archivingOperationHasRemainingFileCount(QXZipOperation* op, int64_t remaining, int64_t progress) override;
  void archivingOperationFinished(QXZipOperation* op) override;
  std::optional<int> replacePromptForOperation(QXZipOperation* op, const QString& fileName) override;

 protected:
  void operateOnArchive(QXZipArchive* archive) override;

 private:
  mutable std::mutex mutex_;
  EntryList selectedFiles_;
  QString type_, extension_ = "zip";
  std::atomic<int> resizeOption_{0};
  QString archivePath_;
  std::shared_ptr<QXEmailOperation> email_;
};

}  // namespace quova
