// The defaults of the one-request folder transfers: services that cannot carry a tree refuse them.
#include "stratoline/CloudEntry.h"

#include "stratoline/CompletionQueue.h"

namespace Stratoline {

std::shared_ptr<CloudRequest> CloudFolder::uploadFolderTree(const std::string&, const std::string&,
                                                            FolderBlock completion, ProgressBlock) {
  CompletionQueue::shared().post([completion] {
    completion(nullptr, MakeCloudError(kCSErrorOperationFailed, "This service uploads folders file by file."));
  });
  return nullptr;
}

std::shared_ptr<CloudRequest> CloudFolder::downloadFolderTree(const std::string&, const std::string&,
                                                              ErrorBlock completion, ProgressBlock) {
  CompletionQueue::shared().post([completion] {
    completion(MakeCloudError(kCSErrorOperationFailed, "This service downloads folders file by file."));
  });
  return nullptr;
}

}  // namespace Stratoline
