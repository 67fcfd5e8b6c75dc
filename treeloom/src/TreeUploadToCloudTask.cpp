// The one-request tree upload: quota, the service's copy, then the outcome: the new folder for the
// owner, a cancel, or the hand-over to the file-by-file upload.
#include "treeloom/TreeUploadToCloudTask.h"

#include <filesystem>

#include "treeloom/FolderUploadToCloudTask.h"
#include "treeloom/Log.h"
#include "treeloom/NCloudFolder.h"
#include "treeloom/NLocalFolder.h"

namespace Treeloom {

using Stratoline::CloudErrorPtr;

bool TreeUploadToCloudTask::MeasureTree(const std::string& path, Size& size) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::recursive_directory_iterator it(path, fs::directory_options::none, ec), end;
  if (ec) return false;
  for (; it != end; it.increment(ec)) {
    if (ec) return false;
    if (!it->is_regular_file(ec) || it->is_symlink(ec)) continue;
    const int64_t bytes = int64_t(it->file_size(ec));
    if (ec) return false;
    size.files++;
    size.bytes += bytes;
    size.largest = std::max(size.largest, bytes);
  }
  return true;
}

TreeUploadToCloudTask::TreeUploadToCloudTask(FolderUploadToCloudTask* owner, std::shared_ptr<NLocalFolder> source,
                                             std::shared_ptr<NCloudFolder> target, std::string uploadName, Size size,
                                             TaskProgressCallback progress, TaskAlertCallback alert)
    : TreeTransferTask(std::move(progress), nullptr, std::move(alert)),
      _owner(owner),
      _source(std::move(source)),
      _target(std::move(target)),
      _uploadName(std::move(uploadName)),
      _size(size) {}

TreeUploadToCloudTask::~TreeUploadToCloudTask() { Retire(); }

int TreeUploadToCloudTask::TotalItemCount() { return HandedOver() ? 0 : _size.files; }

int64_t TreeUploadToCloudTask::TotalSize() { return HandedOver() ? 0 : _size.bytes; }

std::string TreeUploadToCloudTask::OperatingItemName() { return _source ? _source->Name() : std::string(); }

void TreeUploadToCloudTask::_mExecute(std::function<void()> finish) {
  if (!Begin(std::move(finish))) return;
  auto service = _target ? _target->_service : nullptr;
  if (!service || !service->isLogin()) return FallBack();
  TaskRef ref = Ref();
  service->loadQuotaWithCompletionBlock([ref](std::shared_ptr<const Stratoline::CloudQuota> quota, CloudErrorPtr error) {
    WithTask<TreeUploadToCloudTask>(ref, [&](TreeUploadToCloudTask* t) { t->QuotaLoaded(quota, error); });
  });
}

void TreeUploadToCloudTask::QuotaLoaded(std::shared_ptr<const Stratoline::CloudQuota> quota, CloudErrorPtr error) {
  if (completed) return;
  if (cancelled) return End(kTaskErrorCancelled);
  // Anything short of room for the whole tree is left to the file-by-file upload and its prompts.
  if (error || !quota || quota->maxUploadSize < _size.largest || quota->available < _size.bytes) return FallBack();
  auto entry = _target->Entry();
  if (!entry || !entry->canUploadFolderTree()) return FallBack();
  TaskRef ref = Ref();
  Track([&] {
    return entry->uploadFolderTree(
        _uploadName, _source->Path(),
        [ref](std::shared_ptr<Stratoline::CloudFolder> folder, CloudErrorPtr error) {
          WithTask<TreeUploadToCloudTask>(ref, [&](TreeUploadToCloudTask* t) { t->Uploaded(folder, error); });
        },
        [ref](double fraction) {
          WithTask<TreeUploadToCloudTask>(ref, [fraction](TreeUploadToCloudTask* t) {
            if (!t->completed) t->ReportProgress(fraction);
          });
        });
  });
}

void TreeUploadToCloudTask::Uploaded(std::shared_ptr<Stratoline::CloudFolder> folder, CloudErrorPtr error) {
  if (!Answered(error, "Tree upload left to single files: ")) return;
  if (!folder) {
    LogLine("Tree upload left to single files: ");
    return FallBack();
  }
  auto node = std::dynamic_pointer_cast<NCloudFolder>(_target->ConvertEntryToChildItem(folder, _target->_service));
  _owner->TreeUploaded(node);
  End(0);
}

void TreeUploadToCloudTask::HandOver(std::function<void()> done) { _owner->UploadFileByFile(this, std::move(done)); }

}  // namespace Treeloom
