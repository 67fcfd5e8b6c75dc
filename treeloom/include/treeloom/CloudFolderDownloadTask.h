// Downloads a cloud folder tree into a local folder. Preparation creates (or reuses) the local folder of
// the cloud folder's name, refusing names that are not safe path components, lists the cloud folder and
// adds one sub-task per child. Every path through the preparation calls its continuation exactly once,
// also when the service is signed out (2010) or the listing fails (its mapped code). A folder whose
// name is free in the local folder comes down in one request where the service can carry a tree
// (TreeDownloadFromCloudTask), else, or when that does not work out, folder by folder and file by file.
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

  // For the tree sub-task from: makes the local folder and the sub-tasks one by one; done runs once
  // they are started (or that failed, the task's result then telling why).
  void DownloadFileByFile(Task* from, std::function<void()> done);

 private:
  void Create(const std::string& name);
  void Created(std::shared_ptr<NFolder> folder, int64_t code, const std::string& text);
  void Listed(std::shared_ptr<NLocalFolder> localFolder);
  // Lists the cloud folder again after an answer to retry.
  void ListAgain(std::shared_ptr<NLocalFolder> localFolder);

  // Guarded by _m: false below a tree that could not come in one request.
  bool _treeAllowed = true;
};

}  // namespace Treeloom
