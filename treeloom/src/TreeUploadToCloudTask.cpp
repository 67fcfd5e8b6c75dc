// The one-request tree upload: quota, the service's copy, then the outcome: the new folder for the
// owner, a cancel, or the hand-over to the file-by-file upload. Handlers are entered through the task's
// anchor; End is the last thing each does.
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
    : TaskItem(std::move(progress), nullptr, std::move(alert)),
      _owner(owner),
      _source(std::move(source)),
      _target(std::move(target)),
      _uploadName(std::move(uploadName)),
      _size(size) {}

TreeUploadToCloudTask::~TreeUploadToCloudTask() { Retire(); }

int TreeUploadToCloudTask::TotalItemCount() {
  std::lock_guard<std::mutex> lock(_m);
  return _handedOver ? 0 : _size.files;
}

int64_t TreeUploadToCloudTask::TotalSize() {
  std::lock_guard<std::mutex> lock(_m);
  return _handedOver ? 0 : _size.bytes;
}

std::string TreeUploadToCloudTask::OperatingItemName() { return _source ? _source->Name() : std::string(); }

void TreeUploadToCloudTask::End(int32_t result) {
  if (result != 0) SetResult(result);
  std::function<void()> finish;
  {
    std::lock_guard<std::mutex> lock(_m);
    finish = _finish;
  }
  if (finish) finish();  // may delete this task and its owner
}

void TreeUploadToCloudTask::_mExecute(std::function<void()> finish) {
  {
    std::lock_guard<std::mutex> lock(_m);
    _finish = std::move(finish);
  }
  if (cancelled) return End(kTaskErrorCancelled);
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
  std::unique_lock<std::mutex> lock(_m);
  _request = entry->uploadFolderTree(
      _uploadName, _source->Path(),
      [ref](std::shared_ptr<Stratoline::CloudFolder> folder, CloudErrorPtr error) {
        WithTask<TreeUploadToCloudTask>(ref, [&](TreeUploadToCloudTask* t) { t->Uploaded(folder, error); });
      },
      [ref](double fraction) {
        WithTask<TreeUploadToCloudTask>(ref, [fraction](TreeUploadToCloudTask* t) {
          if (!t->completed) t->ReportProgress(fraction);
        });
      });
  auto request = _request;
  lock.unlock();
  if (cancelled && request) request->cancelRequests();
}

void TreeUploadToCloudTask::Uploaded(std::shared_ptr<Stratoline::CloudFolder> folder, CloudErrorPtr error) {
  {
    std::lock_guard<std::mutex> lock(_m);
    _request = nullptr;
  }
  if (completed) return;
  if (cancelled || (error && error->code == Stratoline::kCSErrorCancelled)) return End(kTaskErrorCancelled);
  if (error || !folder) {
    LogLine("Tree upload left to single files: " + (error ? error->localizedDescription : std::string()));
    return FallBack();
  }
  auto node = std::dynamic_pointer_cast<NCloudFolder>(_target->ConvertEntryToChildItem(folder, _target->_service));
  _owner->TreeUploaded(node);
  End(0);
}

void TreeUploadToCloudTask::FallBack() {
  {
    std::lock_guard<std::mutex> lock(_m);
    _handedOver = true;
  }
  TaskRef ref = Ref();
  _owner->UploadFileByFile(this, [ref] {
    WithTask<TreeUploadToCloudTask>(ref, [](TreeUploadToCloudTask* t) {
      if (!t->completed) t->End(t->cancelled ? kTaskErrorCancelled : 0);
    });
  });
}

void TreeUploadToCloudTask::_mCancel() {
  std::shared_ptr<Stratoline::CloudRequest> request;
  bool handedOver;
  {
    std::lock_guard<std::mutex> lock(_m);
    request = _request;
    handedOver = _handedOver;
  }
  if (handedOver) return;  // the owner's file-by-file step ends the task
  if (request) {
    request->cancelRequests();  // its answer ends the task
  }
  // Between requests (the quota): its answer sees the cancel.
}

}  // namespace Treeloom
