// The upload of a whole local folder tree into a new cloud folder in one request, for services that can
// carry one: a sub-task of the folder's upload task, standing for every file below it. It checks the
// quota once for the tree, then asks the service to copy it; the service checks what arrived. When the
// quota does not obviously allow it, the service refuses, or the copy fails, nothing of it stays and the
// folder task uploads the tree file by file instead, with that path's prompts and failures; only a
// cancel ends it as cancelled.
#pragma once

#include "treeloom/TreeTransferTask.h"

namespace Treeloom {

class NLocalFolder;
class NCloudFolder;
class FolderUploadToCloudTask;

class TreeUploadToCloudTask : public TreeTransferTask {
 public:
  struct Size {
    int files = 0;
    int64_t bytes = 0;
    int64_t largest = 0;
  };
  // The files and bytes below path (regular files only); false when the folder cannot be read.
  static bool MeasureTree(const std::string& path, Size& size);

  // Uploads source as uploadName into target for owner (its parent).
  TreeUploadToCloudTask(FolderUploadToCloudTask* owner, std::shared_ptr<NLocalFolder> source,
                        std::shared_ptr<NCloudFolder> target, std::string uploadName, Size size,
                        TaskProgressCallback progress, TaskAlertCallback alert);
  ~TreeUploadToCloudTask() override;

  int TotalItemCount() override;
  int64_t TotalSize() override;
  std::string OperatingItemName() override;
  void _mExecute(std::function<void()> finish) override;

 private:
  void QuotaLoaded(std::shared_ptr<const Stratoline::CloudQuota> quota, Stratoline::CloudErrorPtr error);
  void Uploaded(std::shared_ptr<Stratoline::CloudFolder> folder, Stratoline::CloudErrorPtr error);
  void HandOver(std::function<void()> done) override;

  FolderUploadToCloudTask* const _owner;
  std::shared_ptr<NLocalFolder> _source;
  std::shared_ptr<NCloudFolder> _target;
  const std::string _uploadName;
  const Size _size;
};

}  // namespace Treeloom
