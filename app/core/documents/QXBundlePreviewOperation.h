// The icon of one bundle entry (an application or document package): the members its icon needs are
// extracted together into one private temporary folder and the picture the bundle keeps at
// "QuickLook/Thumbnail.jpg" becomes the entry's preview image and icon. An encrypted bundle is tried with
// the document's password once per file name and otherwise asks through the password sheet; when the
// user declines, every later request of the run is declined at once and the bundle shows a padlock.
#pragma once

#include <QImage>

#include "core/documents/PreviewQueueOperation.h"

namespace quova {

class QXBundlePreviewOperation : public PreviewQueueOperation {
 public:
  QXBundlePreviewOperation(QXZipArchive* archive, const EntryPtr& bundleEntry);

  const EntryPtr& bundleEntry() const { return bundle_; }
  ExtractEntryList findFilesToExtract();
  bool isEncrypted() const { return encrypted_.load(); }
  bool userCancelled() const { return userCancelled_.load(); }
  // The padlock shown for a bundle whose password was declined.
  static QImage bundleLockImage();

  ExtractEntryList filesToExtract() override { return files_; }
  bool useNoPath() const override { return false; }
  bool useArchiveWideExtractTo() const override { return true; }

  void operationStarted(QvArchive&) override {}
  void operationPercentComplete(QvArchive&, int64_t) override {}
  std::optional<int> passwordForFilename(std::optional<std::string>& password, const std::string& fileName,
                                         int promptOption) override;

 protected:
  void operateOnArchive(QXZipArchive* archive) override;

 private:
  EntryPtr bundle_;
  ExtractEntryList files_;
  std::atomic<bool> encrypted_{false};
  std::atomic<bool> userCancelled_{false};
  std::mutex nameMutex_;
  QString lastTriedName_;
  bool triedAny_ = false;
};

}  // namespace quova
