// Uploads a local folder tree into a cloud folder. Preparation finds or creates the cloud folder (asking
// the caller when the name is taken: 0 replaces, 1 merges into an existing folder), lists the local folder
// and adds one sub-task per child; the group then runs them. Every path through the preparation calls its
// continuation exactly once, also when the service is signed out (2010) or a step fails. A replacing
// upload goes up under a hidden name; only once every file of it has arrived is the old item deleted and
// the new folder renamed, so a failed or cancelled replace keeps the old item. A new folder (a free name,
// or the hidden one) goes up in one request where the service can carry a tree (TreeUploadToCloudTask),
// else, or when that does not work out, folder by folder and file by file.
#pragma once

#include "treeloom/FolderTreeTask.h"

namespace Treeloom {

class NItem;
class NFolder;
class NLocalFolder;
class NCloudFolder;
class SharedQuota;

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
  // Once the sub-tasks have ended: a complete replacing upload first takes the old item's place.
  void MarkCompleted() override;

  // For the tree sub-task: the new folder it made.
  void TreeUploaded(std::shared_ptr<NCloudFolder> folder);
  // For the tree sub-task from: makes the folder and its sub-tasks one by one; done runs once they are
  // started (or the folder could not be made, the task's result then telling why).
  void UploadFileByFile(Task* from, std::function<void()> done);

 private:
  // A new folder: the tree in one request where the service can, else file by file.
  void PlanNewFolder();

  void LookedUp(std::shared_ptr<NItem> item, const std::string& text);
  void Create();
  void Created(std::shared_ptr<NFolder> folder, int64_t code, const std::string& text);
  void DeleteReplaced(std::shared_ptr<NItem> item);
  void RenameCreated();
  // A replace that ends early: the hidden folder goes to the cleaner, the old item stays.
  void DropHidden();

  // Guarded by _m while replacing: the item that goes once the upload is complete, the hidden name
  // the new folder is made under, and that folder.
  std::shared_ptr<NItem> _replacedItem;
  std::string _hiddenName;
  std::shared_ptr<NCloudFolder> _createdFolder;
  std::atomic<bool> _finishing{false};
  // False below a tree that could not go in one request: its folders go file by file too.
  bool _treeAllowed = true;
  // The quota answer every file of the tree shares.
  std::shared_ptr<SharedQuota> _quota;
};

}  // namespace Treeloom
