// A file of the local disk. Size and dates are read once, at construction. Operations run on the
// caller's thread and call back before they return.
#pragma once

#include "treeloom/NFile.h"
#include "treeloom/TaskCodes.h"

namespace Treeloom {

class NCloudFolder;

class NLocalFile : public NFile {
 public:
  explicit NLocalFile(std::string path);

  // Code 0 and an empty text, or the errno of the failure and its text; the node leaves its folder only
  // when deleted.
  void Delete(DeleteCallback callback) override;
  // 0, 2001 when the new name is taken, 3002 for an unsafe name, or the errno of a failed move; the node
  // keeps its old name on failure.
  void Rename(std::string newName, RenameCallback callback) override;
  int FileType() override { return kNodeLocalFile; }

  // A new upload task of this file into target, not started, owned by the caller.
  Task* UploadTo(std::shared_ptr<NCloudFolder> target, TaskProgressCallback progress, TaskCompletionCallback completion,
                 TaskAlertCallback alert);

  std::shared_ptr<NLocalFile> get_shared_ptr() { return std::static_pointer_cast<NLocalFile>(shared_from_this()); }
};

// Rename of local nodes (files and folders alike).
void LocalRename(NItem& node, std::string newName, RenameCallback callback);
void LocalDelete(NItem& node, DeleteCallback callback);

}  // namespace Treeloom
