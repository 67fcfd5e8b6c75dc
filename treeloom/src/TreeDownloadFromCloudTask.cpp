// The one-request tree download: the service's copy, then the outcome: done, a cancel, or the hand-over
// to the file-by-file download. Handlers are entered through the task's anchor; End is the last thing
// each does.
#include "treeloom/TreeDownloadFromCloudTask.h"

#include "treeloom/CloudFolderDownloadTask.h"
#include "treeloom/Log.h"
#include "treeloom/NCloudFolder.h"
#include "treeloom/NLocalFolder.h"

namespace Treeloom {

using Stratoline::CloudErrorPtr;

namespace {
constexpr int64_t kNominalTreeSize = int64_t(1) << 20;
}

TreeDownloadFromCloudTask::TreeDownloadFromCloudTask(CloudFolderDownloadTask* owner, std::shared_ptr<NCloudFolder> source,
                                                     std::shared_ptr<NLocalFolder> target, std::string name,
                                                     TaskProgressCallback progress, TaskAlertCallback alert)
    : TaskItem(std::move(progress), nullptr, std::move(alert)),
      _owner(owner),
      _source(std::move(source)),
      _target(std::move(target)),
      _name(std::move(name)) {}

TreeDownloadFromCloudTask::~TreeDownloadFromCloudTask() { Retire(); }

int TreeDownloadFromCloudTask::TotalItemCount() {
  std::lock_guard<std::mutex> lock(_m);
  return _handedOver ? 0 : 1;
}

int64_t TreeDownloadFromCloudTask::TotalSize() {
  std::lock_guard<std::mutex> lock(_m);
  return _handedOver ? 0 : kNominalTreeSize;
}

std::string TreeDownloadFromCloudTask::OperatingItemName() { return _name; }

void TreeDownloadFromCloudTask::End(int32_t result) {
  if (result != 0) SetResult(result);
  std::function<void()> finish;
  {
    std::lock_guard<std::mutex> lock(_m);
    finish = _finish;
  }
  if (finish) finish();  // may delete this task and its owner
}

void TreeDownloadFromCloudTask::_mExecute(std::function<void()> finish) {
  {
    std::lock_guard<std::mutex> lock(_m);
    _finish = std::move(finish);
  }
  if (cancelled) return End(kTaskErrorCancelled);
  auto service = _source ? _source->_service : nullptr;
  auto entry = _source ? _source->Entry() : nullptr;
  if (!service || !service->isLogin() || !entry || !entry->canDownloadFolderTree()) return FallBack();
  TaskRef ref = Ref();
  std::unique_lock<std::mutex> lock(_m);
  _request = entry->downloadFolderTree(
      _target->Path(), _name,
      [ref](CloudErrorPtr error) {
        WithTask<TreeDownloadFromCloudTask>(ref, [&](TreeDownloadFromCloudTask* t) { t->Downloaded(error); });
      },
      [ref](double fraction) {
        WithTask<TreeDownloadFromCloudTask>(ref, [fraction](TreeDownloadFromCloudTask* t) {
          if (!t->completed) t->ReportProgress(fraction);
        });
      });
  auto request = _request;
  lock.unlock();
  if (cancelled && request) request->cancelRequests();
}

void TreeDownloadFromCloudTask::Downloaded(CloudErrorPtr error) {
  {
    std::lock_guard<std::mutex> lock(_m);
    _request = nullptr;
  }
  if (completed) return;
  if (cancelled || (error && error->code == Stratoline::kCSErrorCancelled)) return End(kTaskErrorCancelled);
  if (error) {
    LogLine("Tree download left to single files: " + error->localizedDescription);
    return FallBack();
  }
  End(0);
}

void TreeDownloadFromCloudTask::FallBack() {
  {
    std::lock_guard<std::mutex> lock(_m);
    _handedOver = true;
  }
  TaskRef ref = Ref();
  _owner->DownloadFileByFile(this, [ref] {
    WithTask<TreeDownloadFromCloudTask>(ref, [](TreeDownloadFromCloudTask* t) {
      if (!t->completed) t->End(t->cancelled ? kTaskErrorCancelled : 0);
    });
  });
}

void TreeDownloadFromCloudTask::_mCancel() {
  std::shared_ptr<Stratoline::CloudRequest> request;
  bool handedOver;
  {
    std::lock_guard<std::mutex> lock(_m);
    request = _request;
    handedOver = _handedOver;
  }
  if (handedOver) return;  // the owner's file-by-file step ends the task
  if (request) request->cancelRequests();  // its answer ends the task
}

}  // namespace Treeloom
