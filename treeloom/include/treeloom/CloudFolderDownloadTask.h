// Downloads a cloud folder tree into a local folder. Preparation creates (or reuses) the local folder of
// the cloud folder's name, refusing names that are not safe path components, lists the cloud folder and
// adds one sub-task per child. Every path through the preparation calls its continuation exactly once,
// also when the service is signed out (2010) or the listing fails (its mapped code).
#pragma once

#include "treeloom/FolderTreeTask.h"

namespace Treeloom {

class NFolder;
class NLocalFolder;
class NCloudFolder;

class CloudFolderDownloadTask : public FolderTreeTask {
 public:
  CloudFolderDownloadTask(std::shared_ptr<NCloudFolder> source, std::shared_ptr<NLocalFolder> target,
                          TaskProgressCallback progress, TaskCompletionCallback completion,
                          TaskCompletionCallback itemCompletion, TaskAlertCallback alert);
  ~CloudFolderDownloadTask() override;

  std::shared_ptr<NCloudFolder> sourceFolder;
  std::shared_ptr<NLocalFolder> targetFolder;

  std::string OperatingItemName() override;
  void _mPrepare(std::function<void()> next) override;

 private:
  void Created(std::shared_ptr<NFolder> folder, int64_t code, const std::string& text);
  void Listed(std::shared_ptr<NLocalFolder> localFolder);
};

}  // namespace Treeloom
