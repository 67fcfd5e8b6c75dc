// The download of a whole cloud folder tree into a new local folder in one request, for services that
// can carry one: a sub-task of the folder's download task, standing for every file below it. When the
// service refuses the tree or the copy fails, nothing of it stays and the folder task downloads the tree
// file by file instead, with that path's prompts and failures; only a cancel ends it as cancelled.
#pragma once

#include "treeloom/TreeTransferTask.h"

namespace Treeloom {

class NLocalFolder;
class NCloudFolder;
class CloudFolderDownloadTask;

class TreeDownloadFromCloudTask : public TreeTransferTask {
 public:
  // Downloads source into target as name for owner (its parent).
  TreeDownloadFromCloudTask(CloudFolderDownloadTask* owner, std::shared_ptr<NCloudFolder> source,
                            std::shared_ptr<NLocalFolder> target, std::string name, TaskProgressCallback progress,
                            TaskAlertCallback alert);
  ~TreeDownloadFromCloudTask() override;

  // The tree's size is not known before the copy: it counts as one item of a nominal size.
  int TotalItemCount() override;
  int64_t TotalSize() override;
  std::string OperatingItemName() override;
  void _mExecute(std::function<void()> finish) override;

 private:
  void Downloaded(Stratoline::CloudErrorPtr error);
  void HandOver(std::function<void()> done) override;

  CloudFolderDownloadTask* const _owner;
  std::shared_ptr<NCloudFolder> _source;
  std::shared_ptr<NLocalFolder> _target;
  const std::string _name;
};

}  // namespace Treeloom
