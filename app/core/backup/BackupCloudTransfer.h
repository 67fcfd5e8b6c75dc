// A job run's cloud transfers: finding a job's stored cloud folder again, and uploading a local file or
// folder into it on the archive document's queue. A stored folder is found like a stored item (by its
// parent's and its own entry id along its display path); a Linkora folder is the account's top folder.
// Every answer comes on the main thread, exactly once.
#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "core/cloud/QXPickerItem.h"
#include "stratoline/CloudService.h"

namespace quova {

class JobProgressWindow;
class QXUploadToCloudOperation;
class QXZipArchive;
class QXZipOperationDelegate;

class BackupCloudTransfer {
 public:
  struct Folder {
    QString cloudName;
    QString entryId;
    QString parentId;
    QString displayPath;  // "/A/B", or "\" for the top folder
  };
  // The folder's item, or none (and why).
  using FolderAnswer = std::function<void(std::optional<PickerItemRef> folder, QString error)>;
  static void findFolder(const std::shared_ptr<Stratoline::CloudService>& service, const Folder& folder,
                         FolderAnswer answer);
  // The child folder of that name, else the folder itself.
  static void childFolderOrSelf(const PickerItemRef& folder, const QString& name,
                                std::function<void(PickerItemRef folder, bool isChild)> answer);

  struct Upload {
    bool replaceIfExist = false;
    bool cancelWhenExists = false;  // a same-named file ends the upload unasked
    bool zipForJob = false;
    bool alertOnError = true;
    std::shared_ptr<QXZipOperationDelegate> delegate;
    std::shared_ptr<JobProgressWindow> progress;  // shown the upload's percentage
  };
  // Queues the upload of the item into the folder on the document; `done` gets the finished operation.
  static std::shared_ptr<QXUploadToCloudOperation> upload(QXZipArchive* document, const PickerItemRef& item, const PickerItemRef& folder, const Upload& options,
                     std::function<void(const QXUploadToCloudOperation& op)> done);
  // The log's line for a finished upload.
  static QString resultLine(const QXUploadToCloudOperation& op);
  // The last component of a display path ("/A/B" -> "B"; the top folder "\" -> "\").
  static QString lastComponent(const QString& displayPath);
};

}  // namespace quova
