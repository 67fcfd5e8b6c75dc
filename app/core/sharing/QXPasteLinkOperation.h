// Copy link: puts a share link of the open archive on the clipboard. Queued on the document's queue,
// it decides between the link of a cloud file the document already has and an upload. A cloud
// archive's own file is used when no share folder is given or the folder is of that file's service; a
// file an earlier share of this document uploaded is used while it belongs to the folder's service and
// the archive file is unchanged (size, time, device, inode); otherwise the archive goes up into the
// folder (a saved archive shared through Linkora as a uniquely named copy, "NAME_yyyyMMdd HHmmss.EXT")
// and the uploaded file's link is copied. With a provider, a finished upload's share is one
// "feature.share-link" event; reuse sends none. The operation itself never fails and reports no progress.
#pragma once

#include <QString>
#include <functional>
#include <mutex>
#include <optional>

#include "core/cloud/QXPickerItem.h"
#include "core/documents/QXZipOperation.h"

namespace quova {

class QXPasteLinkOperation : public QXZipOperation {
 public:
  // What is done with the chosen cloud file on the main thread (the clipboard, for the program).
  using LinkAction = std::function<void(const PickerItemRef& file)>;

  // `cloudTempFolder` none: the link of the cloud archive's own file. `unsavedArchiveFileTempPath`: the
  // user-named copy of an unsaved archive, shared under its name.
  QXPasteLinkOperation(QXZipArchive* archive, std::shared_ptr<QXZipOperationDelegate> delegate,
                       std::optional<PickerItemRef> cloudTempFolder, const QString& unsavedArchiveFileTempPath,
                       LinkAction copyLink);

  // The display name the usage event names ("" sends none).
  void setProvider(const QString& provider);
  // The cloud file the archive was opened from (cloud archives).
  void setRelatedCloudFile(std::optional<PickerItemRef> file);
  QString archiveFile() const;
  // Whether an upload was queued.
  bool uploaded() const { return uploaded_.load(); }

  // "feature.share-link" with the clipboard as source.
  static void trackFeatureShare(const QString& provider);

 protected:
  void operateOnArchive(QXZipArchive* archive) override;

 private:
  void copyOnMainThread(const PickerItemRef& file);

  const std::optional<PickerItemRef> cloudTempFolder_;
  const bool unsavedCopy_;
  const LinkAction copyLink_;
  mutable std::mutex mutex_;
  QString archiveFile_;
  QString provider_;
  std::optional<PickerItemRef> relatedCloudFile_;
  std::atomic<bool> uploaded_{false};
};

}  // namespace quova
