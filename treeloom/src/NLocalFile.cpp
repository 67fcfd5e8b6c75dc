// Local file nodes, and the delete and rename that local files and folders share. Failures of the system
// calls are reported with their errno; a failed rename keeps the old name.
#include "treeloom/NLocalFile.h"

#include <cstring>

#include "treeloom/FileUploadToCloudTask.h"
#include "treeloom/FileUtil.h"
#include "treeloom/NCloudFolder.h"
#include "treeloom/NFolder.h"
#include "treeloom/SafeName.h"

namespace Treeloom {

NLocalFile::NLocalFile(std::string path) : NFile(path) {
  _size = fileutil::GetSize(path);
  _created = fileutil::GetCreated(path);
  _modified = fileutil::GetModified(path);
}

void LocalDelete(NItem& node, DeleteCallback callback) {
  int err = fileutil::Delete(node.Path());
  if (err != 0) {
    if (callback) callback(err, std::strerror(err));
    return;
  }
  if (callback) callback(0, std::string());
  if (auto parent = node._parent.lock()) parent->RemoveChild(node.Name(), &node);
}

void LocalRename(NItem& node, std::string newName, RenameCallback callback) {
  if (!IsSafeName(newName)) {
    if (callback) callback(kNResultInvalidName);
    return;
  }
  std::string path = node.Path();
  auto slash = path.rfind('/');
  std::string newPath = slash == std::string::npos ? newName : path.substr(0, slash + 1) + newName;
  if (fileutil::ExistNoFollow(newPath)) {
    if (callback) callback(kNResultNameExists);
    return;
  }
  int err = fileutil::Rename(path, newName);
  if (err != 0) {
    if (callback) callback(err);
    return;
  }
  std::string oldName = node.Name();
  node.SetNameAndPath(newName, newPath);
  if (auto parent = node._parent.lock()) {
    parent->RemoveChild(oldName, &node);
    parent->EnterChild(node.shared_from_this());
  }
  if (callback) callback(kNResultOK);
}

void NLocalFile::Delete(DeleteCallback callback) { LocalDelete(*this, std::move(callback)); }

void NLocalFile::Rename(std::string newName, RenameCallback callback) {
  LocalRename(*this, std::move(newName), std::move(callback));
}

Task* NLocalFile::UploadTo(std::shared_ptr<NCloudFolder> target, TaskProgressCallback progress,
                           TaskCompletionCallback completion, TaskAlertCallback alert) {
  return new FileUploadToCloudTask(get_shared_ptr(), std::move(target), std::move(progress), std::move(completion),
                                   std::move(alert));
}

}  // namespace Treeloom
