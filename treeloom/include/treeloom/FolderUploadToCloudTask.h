// Uploads a local folder tree into a cloud folder. Preparation finds or creates the cloud folder (asking
// the caller when the name is taken: 0 replaces, 1 merges into an existing folder), lists the local folder
// and adds one sub-task per child; the group then runs them. Every path through the preparation calls its
// continuation exactly once, also when the service is signed out (2010) or a step fails.
#pragma once

#include "treeloom/FolderTreeTask.h"

namespace Treeloom {

class NItem;
class NFolder;
class NLocalFolder;
class NCloudFolder;

class FolderUploadToCloudTask : public FolderTreeTask {
 public:
  FolderUploadToCloudTask(std::shared_ptr<NLocalFolder> source, std::shared_ptr<NCloudFolder> target,
                          TaskProgressCallback progress, TaskCompletionCallback completion,
                          TaskCompletionCallback itemCompletion, TaskAlertCallback alert);
  ~FolderUploadToCloudTask() override;

  std::shared_ptr<NLocalFolder> sourceFolder;
  std::shared_ptr<NCloudFolder> targetFolder;

  std::string OperatingItemName() override;
  void _mPrepare(std::function<void()> next) override;

 private:
  void LookedUp(std::shared_ptr<NItem> item, const std::string& text);
  void DeleteExisting(std::shared_ptr<NItem> item);
  void Create();
  void Created(std::shared_ptr<NFolder> folder, int64_t code, const std::string& text);
};

}  // namespace Treeloom
