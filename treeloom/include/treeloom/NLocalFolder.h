// A folder of the local disk. Listing asks the disk for every name and makes a node for each; looking a
// name up always asks the disk. Names are joined to the folder's path only when safe. Operations run on
// the caller's thread and call back before they return.
#pragma once

#include "treeloom/NFolder.h"
#include "treeloom/TaskCodes.h"

namespace Treeloom {

class NCloudFolder;

class NLocalFolder : public NFolder {
 public:
  explicit NLocalFolder(std::string path);

  void Delete(DeleteCallback callback) override;
  void Rename(std::string newName, RenameCallback callback) override;
  void LoadContent(LoadContentCallback callback, bool force) override;
  int FileType() override { return kNodeLocalFolder; }
  // Empty node and "Invalid name." for an unsafe name; empty node and empty text when nothing is there.
  void LoadChild(std::string name, LoadChildCallback callback) override;
  // 0 with the folder (also when it existed), 3001 "message" when a file holds the name, 3002 for an
  // unsafe name, or the errno of a failed creation with its text.
  void CreateSubFolder(std::string name, CreateSubFolderCallback callback) override;

  // A new upload task of this folder tree into target, not started, owned by the caller.
  Task* UploadTo(std::shared_ptr<NCloudFolder> target, TaskProgressCallback progress, TaskCompletionCallback completion,
                 TaskCompletionCallback itemCompletion, TaskAlertCallback alert);

  std::shared_ptr<NLocalFolder> get_shared_ptr() {
    return std::static_pointer_cast<NLocalFolder>(shared_from_this());
  }
};

}  // namespace Treeloom
