// The download of a cloud folder tree: one level per preparation. Create (or reuse) the local folder of
// the cloud folder's name, list the cloud folder and add a sub-task per child. Names that are not safe
// path components are refused. Every path ends the preparation exactly once.
#include "treeloom/CloudFolderDownloadTask.h"

#include <stratoline/CloudError.h>

#include "treeloom/CloudFileDownloadTask.h"
#include "treeloom/NCloudFile.h"
#include "treeloom/NCloudFolder.h"
#include "treeloom/NLocalFolder.h"
#include "treeloom/RetryPolicy.h"
#include "treeloom/SafeName.h"

namespace Treeloom {

CloudFolderDownloadTask::CloudFolderDownloadTask(std::shared_ptr<NCloudFolder> source,
                                                 std::shared_ptr<NLocalFolder> target, TaskProgressCallback progress,
                                                 TaskCompletionCallback completion,
                                                 TaskCompletionCallback itemCompletion, TaskAlertCallback alert)
    : FolderTreeTask(std::move(progress), std::move(completion), std::move(itemCompletion), std::move(alert)),
      sourceFolder(std::move(source)),
      targetFolder(std::move(target)) {}

CloudFolderDownloadTask::~CloudFolderDownloadTask() { Retire(); }

std::string CloudFolderDownloadTask::OperatingItemName() {
  return sourceFolder ? sourceFolder->Name() : std::string();
}

void CloudFolderDownloadTask::_mPrepare(std::function<void()> next) {
  if (!BeginPreparation(std::move(next))) return;
  auto service = sourceFolder ? sourceFolder->_service : nullptr;
  if (!CheckSignedIn(service && service->isLogin())) return;
  auto entry = sourceFolder->Entry();
  std::string name = entry ? entry->name() : sourceFolder->Name();
  if (!IsSafeName(name)) {
    std::vector<std::string> messages{"The folder name is not allowed here."};
    Alert(kTaskErrorInvalidFile, &messages);
    return EndPreparation(kTaskErrorInvalidFile);
  }
  TaskRef ref = Ref();
  targetFolder->CreateSubFolder(name, [ref](std::shared_ptr<NFolder> folder, int64_t code, std::string text) {
    WithTask<CloudFolderDownloadTask>(ref, [&](CloudFolderDownloadTask* t) {
      if (t->Preparing()) t->Created(folder, code, text);
    });
  });
}

void CloudFolderDownloadTask::Created(std::shared_ptr<NFolder> folder, int64_t code, const std::string& text) {
  auto localFolder = std::dynamic_pointer_cast<NLocalFolder>(folder);
  if (code != 0 || !localFolder) {
    std::vector<std::string> messages{text};
    if (Alert(kTaskErrorUnknown, &messages) == kTaskAlertRetry) return _mPrepare(_next);
    return EndPreparation(kTaskErrorUnknown);
  }
  TaskRef ref = Ref();
  sourceFolder->LoadContent(
      [ref, localFolder] {
        WithTask<CloudFolderDownloadTask>(ref, [&](CloudFolderDownloadTask* t) {
          if (t->Preparing()) t->Listed(localFolder);
        });
      },
      false);
}

void CloudFolderDownloadTask::Listed(std::shared_ptr<NLocalFolder> localFolder) {
  int64_t error = sourceFolder->LastListError();
  if (error != 0) {
    TaskErrorCode code = CSToTaskErrorCode(long(error));
    std::vector<std::string> messages{Stratoline::CloudErrorText(long(error))};
    if (Alert(code, &messages) == kTaskAlertRetry) {
      TaskRef ref = Ref();
      sourceFolder->LoadContent(
          [ref, localFolder] {
            WithTask<CloudFolderDownloadTask>(ref, [&](CloudFolderDownloadTask* t) {
              if (t->Preparing()) t->Listed(localFolder);
            });
          },
          true);
      return;
    }
    return EndPreparation(code);
  }
  {
    std::lock_guard<std::mutex> lock(_m);
    if (!_preparing) return;
    for (auto& child : sourceFolder->ChildrenSnapshot()) {
      Task* sub = nullptr;
      if (auto file = std::dynamic_pointer_cast<NCloudFile>(child)) {
        sub = new CloudFileDownloadTask(file, localFolder, progressCallback, itemCompletionCallback, alertCallback);
      } else if (auto dir = std::dynamic_pointer_cast<NCloudFolder>(child)) {
        sub = new CloudFolderDownloadTask(dir, localFolder, progressCallback, nullptr, itemCompletionCallback,
                                          alertCallback);
      }
      if (sub) AddSubTask(sub);
    }
  }
  EndPreparation(0);
}

}  // namespace Treeloom
