// The one-request tree download: the service's copy, then the outcome: done, a cancel, or the hand-over
// to the file-by-file download.
#include "treeloom/TreeDownloadFromCloudTask.h"

#include "treeloom/CloudFolderDownloadTask.h"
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
    : TreeTransferTask(std::move(progress), nullptr, std::move(alert)),
      _owner(owner),
      _source(std::move(source)),
      _target(std::move(target)),
      _name(std::move(name)) {}

TreeDownloadFromCloudTask::~TreeDownloadFromCloudTask() { Retire(); }

int TreeDownloadFromCloudTask::TotalItemCount() { return HandedOver() ? 0 : 1; }

int64_t TreeDownloadFromCloudTask::TotalSize() { return HandedOver() ? 0 : kNominalTreeSize; }

std::string TreeDownloadFromCloudTask::OperatingItemName() { return _name; }

void TreeDownloadFromCloudTask::_mExecute(std::function<void()> finish) {
  if (!Begin(std::move(finish))) return;
  auto service = _source ? _source->_service : nullptr;
  auto entry = _source ? _source->Entry() : nullptr;
  if (!service || !service->isLogin() || !entry || !entry->canDownloadFolderTree()) return FallBack();
  TaskRef ref = Ref();
  Track([&] {
    return entry->downloadFolderTree(
        _target->Path(), _name,
        [ref](CloudErrorPtr error) {
          WithTask<TreeDownloadFromCloudTask>(ref, [&](TreeDownloadFromCloudTask* t) { t->Downloaded(error); });
        },
        [ref](double fraction) {
          WithTask<TreeDownloadFromCloudTask>(ref, [fraction](TreeDownloadFromCloudTask* t) {
            if (!t->completed) t->ReportProgress(fraction);
          });
        });
  });
}

void TreeDownloadFromCloudTask::Downloaded(CloudErrorPtr error) {
  if (Answered(error, "Tree download left to single files: ")) End(0);
}

void TreeDownloadFromCloudTask::HandOver(std::function<void()> done) { _owner->DownloadFileByFile(this, std::move(done)); }

}  // namespace Treeloom
