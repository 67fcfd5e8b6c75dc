// Sends an archive by e-mail as an attachment. With a photo size it first makes a copy in a fresh
// "qvEO.XXXXXX" folder (removed at the next launch), opens the copy with a second engine object
// (asking for the password when needed), extracts the picture members, shrinks them and adds them back
// with the encryption each had, and mails the copy; the document's own file is never changed. The
// message goes through the mail composer. A share source makes the mail a "feature.share" event.
//
// Progress (with a photo size only): start, then percentages of three stages (extract, resize, add
// back: each a third), then finish; without pictures only start and finish. A failure of the copy, the
// load, the extraction or the add-back cancels the operation (the delegate hears the cancellation) and
// nothing is mailed. An encrypted member that no encryption method of the archive's format can protect
// again ends the operation with an error naming it: it is never mailed in the clear.
//
// A link instead of an attachment: a cloud archive's own file when no share folder is given or the
// folder is of that file's service; a file an earlier link share of this document uploaded while it
// belongs to the folder's service and the archive file is unchanged (size, time, device, inode);
// otherwise the archive (or its shrunk copy) goes up into the folder under its own name and the
// uploaded file's link is mailed, after which the completion block runs. A share source makes the
// uploaded link a "feature.share-link" event.
#pragma once

#include <QString>
#include <QStringList>
#include <atomic>
#include <memory>
#include <mutex>

#include "core/cloud/QXPickerItem.h"
#include "core/documents/QXZipEntry.h"
#include "core/documents/QXZipOperation.h"
#include "platform/MailComposer.h"

class QvArcSupportInfo;

namespace quova {

class OperationQueue;

class QXEmailOperation : public QXZipOperation {
 public:
  // `unsavedArchiveTempPath`: the file to send instead of the document's own.
  QXEmailOperation(QXZipArchive* archive, std::shared_ptr<QXZipOperationDelegate> delegate, int resizeOption,
                   const QString& unsavedArchiveTempPath = {});
  ~QXEmailOperation() override;

  // The one shared queue of the scheduled e-mail operations.
  static OperationQueue& emailQueue();
  static std::shared_ptr<QXEmailOperation> scheduledEmailOperationWithArchive(
      QXZipArchive* archive, std::shared_ptr<QXZipOperationDelegate> delegate, int resizeOption,
      const QString& shareSource = {}, const QString& shareType = {});
  // What is done with the chosen cloud file's link on the main thread (a new message, for the program).
  using LinkAction = std::function<void(const PickerItemRef& file)>;
  struct LinkShare {
    std::optional<PickerItemRef> cloudTempFolder;
    std::optional<PickerItemRef> relatedCloudFile;  // the cloud archive's own file
    LinkAction mailLink;
    std::function<void()> completion;  // after a fresh upload's link was mailed
    std::function<void()> notFound;    // after the uploaded file was looked for in vain
    bool s4del = false, fromVaultsend = false;
  };
  // A link operation on the shared e-mail queue.
  static std::shared_ptr<QXEmailOperation> scheduledEmailOperationSendLinkWithArchive(
      QXZipArchive* archive, std::shared_ptr<QXZipOperationDelegate> delegate, int resizeOption, LinkShare link,
      const QString& unsavedArchiveFileTempPath = {}, const QString& shareSource = {}, const QString& shareType = {});
  // Queued on the document's own queue.
  static std::shared_ptr<QXEmailOperation> performEmailOperationWithArchive(
      QXZipArchive* archive, std::shared_ptr<QXZipOperationDelegate> delegate, int resizeOption);

  QString caption() const override;

  QString archiveFile() const;
  int resizeOption() const { return resizeOption_; }
  bool deleteFileWhenFinished() const { return deleteFileWhenFinished_.load(); }
  void setShareSource(const QString& source, const QString& type);
  // A link instead of an attachment: a resized copy is made in a share folder of
  // "PickerDownloadAndUploadSubFolder"; one that cannot be made is alerted and cancels the operation.
  bool sendLink() const { return sendLink_.load(); }
  void setSendLink(bool link) { sendLink_.store(link); }
  // Sets sendLink too.
  void setLinkShare(LinkShare link);
  // Whether the link went up (an upload was queued).
  bool uploadedForLink() const { return uploaded_.load(); }
  // The work folder of a resized copy ("" before one is made).
  QString tempPath() const;
  // Whether a message was handed to the composer.
  bool composed() const { return composed_.load(); }
  // Hears the composer's answer (main thread) once a message was handed to it.
  void setComposeDone(MailComposer::Done done);

  // The stage's share of the whole: stage 0 extract, 1 resize, 2 add back.
  static int operationPercentageForPartialPercentage(int stage, int percent);
  // The encryption method for the "prefsEncryptionMethod" choice (0 AES-256, 1 AES-128, 2 traditional)
  // that the format supports, falling back to traditional; -1 when none applies.
  static int encryptionMethodForChoice(qint64 choice, const QvArcSupportInfo* info);
  // The message's text: the tail lines naming the product and its web page.
  static QString mailBody();

  // The engine object of the copy reports here.
  void operationPercentComplete(QvArchive& archive, int64_t percent) override;
  // The resize reports here (main thread).
  void resizeProgress(int64_t percent);

 protected:
  void main() override;
  void operateOnArchive(QXZipArchive* archive) override;

 private:
  EntryList listImagesFromZipFolder(QXZipArchive* archive);
  bool loadFiles();
  bool extractTempFiles();
  bool resizeFiles(const QStringList& files);
  // Empty when added back; else the text of the failure (the member names itself).
  QString addFiles(const QStringList& files, const QString& basePath);
  void composeEmail();
  void composeLink(QXZipArchive* archive);
  void trackLinkShare();
  void reportProgress(int percent);
  void tellDelegate(const char* selector);

  const int resizeOption_;
  std::atomic<int> stage_{0};
  std::atomic<bool> deleteFileWhenFinished_{false};
  std::atomic<bool> composed_{false};
  std::atomic<bool> sendLink_{false};
  std::atomic<bool> uploaded_{false};
  LinkShare link_;
  mutable std::mutex mutex_;
  QString archiveFile_;
  QString tempPath_;
  QString shareSource_, shareType_;
  MailComposer::Done composeDone_;
  EntryList entries_;
  std::unique_ptr<QvArchive> exchangeArchive_;
};

}  // namespace quova
