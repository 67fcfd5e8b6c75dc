// Local folder nodes: listing, lookup and folder creation on the disk, on the caller's thread. Every name
// is joined to the folder's path through JoinSafe.
#include "treeloom/NLocalFolder.h"

#include <cstring>

#include "treeloom/FileUtil.h"
#include "treeloom/FolderUploadToCloudTask.h"
#include "treeloom/NCloudFolder.h"
#include "treeloom/NLocalFile.h"
#include "treeloom/SafeName.h"

namespace Treeloom {

NLocalFolder::NLocalFolder(std::string path) : NFolder(path) {
  _created = fileutil::GetCreated(path);
  _modified = fileutil::GetModified(path);
}

void NLocalFolder::Delete(DeleteCallback callback) { LocalDelete(*this, std::move(callback)); }

void NLocalFolder::Rename(std::string newName, RenameCallback callback) {
  LocalRename(*this, std::move(newName), std::move(callback));
}

void NLocalFolder::LoadContent(LoadContentCallback callback, bool force) {
  if (_loaded && !force) {
    if (callback) callback();
    return;
  }
  ClearChildren();
  for (auto& name : fileutil::ListChildren(Path())) LoadChild(name, nullptr);
  _loaded = true;
  if (callback) callback();
}

void NLocalFolder::LoadChild(std::string name, LoadChildCallback callback) {
  auto childPath = JoinSafe(Path(), name);
  if (!childPath) {
    if (callback) callback(nullptr, "Invalid name.");
    return;
  }
  std::shared_ptr<NItem> result;
  if (fileutil::Exist(*childPath)) {
    if (fileutil::IsDirectory(*childPath)) {
      result = std::make_shared<NLocalFolder>(*childPath);
    } else {
      result = std::make_shared<NLocalFile>(*childPath);
    }
    EnterChild(result);
  }
  if (callback) callback(result, std::string());
}

void NLocalFolder::CreateSubFolder(std::string name, CreateSubFolderCallback callback) {
  auto newPath = JoinSafe(Path(), name);
  if (!newPath) {
    if (callback) callback(nullptr, kNResultInvalidName, "Invalid name.");
    return;
  }
  if (fileutil::Exist(*newPath) && !fileutil::IsDirectory(*newPath)) {
    if (callback) callback(nullptr, kNResultNameTaken, "message");
    return;
  }
  if (!fileutil::Exist(*newPath)) {
    int err = fileutil::MkDir(*newPath);
    if (err != 0) {
      if (callback) callback(nullptr, err, std::strerror(err));
      return;
    }
  }
  LoadChild(name, [callback](std::shared_ptr<NItem> node, std::string) {
    auto folder = std::dynamic_pointer_cast<NFolder>(node);
    if (!callback) return;
    if (folder) {
      callback(folder, 0, std::string());
    } else {
      callback(nullptr, kNResultNameTaken, "message");
    }
  });
}

Task* NLocalFolder::UploadTo(std::shared_ptr<NCloudFolder> target, TaskProgressCallback progress,
                             TaskCompletionCallback completion, TaskCompletionCallback itemCompletion,
                             TaskAlertCallback alert) {
  return new FolderUploadToCloudTask(get_shared_ptr(), std::move(target), std::move(progress), std::move(completion),
                                     std::move(itemCompletion), std::move(alert));
}

}  // namespace Treeloom
