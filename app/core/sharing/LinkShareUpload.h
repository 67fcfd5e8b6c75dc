// The upload half of a link share: the file goes up into the share folder on the document's queue
// (after the operation that queued it), then the uploaded file is looked up in that folder, up to five
// more times a second apart while the folder does not list it yet. Found, it becomes the document's
// shared cloud file (with the stamp taken before the upload) and is handed on; never found, the alert
// "Upload file failed, please try again." shows. A failed upload has said why through its own prompts
// and ends the share there.
#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "core/cloud/QXPickerItem.h"
#include "core/sharing/SharedCloudFiles.h"

namespace quova {

class QXZipArchive;
class QXZipOperationDelegate;
class QXUploadToCloudOperation;

namespace LinkShareUpload {

inline constexpr int kMoreLookups = 5;

struct Request {
  QXZipArchive* archive = nullptr;
  std::shared_ptr<QXZipOperationDelegate> delegate;
  QString file;
  PickerItemRef folder;
  SharedCloudFiles::FileStamp stamp;
  // On the main thread: the uploaded file, found.
  std::function<void(const PickerItemRef& file)> deliver;
  // On the main thread after the lookups: whether the file was found (not called after a failed upload).
  std::function<void(bool found)> ended;
  // On the main thread once the upload has ended, whatever its outcome: the service it used.
  std::function<void(const QString& usedServiceName)> uploadEnded;
  // On the main thread when the user cancelled the upload (a file that does not fit, say).
  std::function<void()> cancelledByUser;
};

// The queued upload.
std::shared_ptr<QXUploadToCloudOperation> start(Request request);
// The lookups alone (the upload done).
void findUploaded(Request request, int lookupsDone = 0);

}  // namespace LinkShareUpload

}  // namespace quova
