// Cloud file nodes: the entry's size and dates, delete, rename (keeping the recent cloud files list in
// step) and share links.
#include "treeloom/NCloudFile.h"

#include <cmath>

#include "CloudNodeOps.h"
#include "treeloom/CloudFileDownloadTask.h"

namespace Treeloom {

NCloudFile::NCloudFile(std::string path, std::shared_ptr<Stratoline::CloudFile> entry,
                       std::shared_ptr<Stratoline::CloudService> service)
    : NFile(std::move(path)), _entry(std::move(entry)), _service(std::move(service)) {
  if (_entry) {
    _size = _entry->fileSize().value_or(0);
    auto created = _entry->createdDate();
    auto modified = _entry->modifiedDate();
    _created = created ? int64_t(std::trunc(*created)) : 0;
    _modified = modified ? int64_t(std::trunc(*modified)) : 0;
  }
}

std::shared_ptr<Stratoline::CloudFile> NCloudFile::Entry() const {
  std::lock_guard<std::mutex> lock(_fieldsMutex);
  return _entry;
}

void NCloudFile::SetEntry(std::shared_ptr<Stratoline::CloudFile> entry) {
  std::lock_guard<std::mutex> lock(_fieldsMutex);
  _entry = std::move(entry);
}

std::string NCloudFile::ShareLink() const {
  std::lock_guard<std::mutex> lock(_fieldsMutex);
  return _share_link;
}

void NCloudFile::SetShareLink(std::string link) {
  std::lock_guard<std::mutex> lock(_fieldsMutex);
  _share_link = std::move(link);
}

void NCloudFile::Delete(DeleteCallback callback) { CloudOps::Delete(get_shared_ptr(), std::move(callback), 0); }

void NCloudFile::Rename(std::string newName, RenameCallback callback) {
  CloudOps::Rename<NCloudFile, Stratoline::CloudFile>(get_shared_ptr(), std::move(newName), std::move(callback), 0);
}

void NCloudFile::LoadShareLink(ShareLinkCallback callback) {
  CloudOps::ShareLink(get_shared_ptr(), std::move(callback), 0);
}

Task* NCloudFile::DownloadTo(std::shared_ptr<NLocalFolder> target, TaskProgressCallback progress,
                             TaskCompletionCallback completion, TaskAlertCallback alert) {
  return new CloudFileDownloadTask(get_shared_ptr(), std::move(target), std::move(progress), std::move(completion),
                                   std::move(alert));
}

}  // namespace Treeloom
