// The download of a cloud folder tree: in one request when the local name is free and the service can,
// else one level per preparation. Create (or reuse) the local folder of the cloud folder's name, list the
// cloud folder and add a sub-task per child. Names that are not safe
// path components are refused. Every path ends the preparation exactly once.
#include "treeloom/CloudFolderDownloadTask.h"

#include <stratoline/CloudError.h>

#include "treeloom/CloudFileDownloadTask.h"
#include "treeloom/NCloudFile.h"
#include "treeloom/NCloudFolder.h"
#include "treeloom/NLocalFolder.h"
#include "treeloom/RetryPolicy.h"
#include "treeloom/SafeName.h"
#include "treeloom/TreeDownloadFromCloudTask.h"

#include <sys/stat.h>

#include <cerrno>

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
  bool allowed;
  {
    std::lock_guard<std::mutex> lock(_m);
    allowed = _treeAllowed;
  }
  auto local = JoinSafe(targetFolder->Path(), name);
  struct stat st {};
  if (allowed && entry && entry->canDownloadFolderTree() && local && ::lstat(local->c_str(), &st) != 0 &&
      errno == ENOENT) {
    {
      std::lock_guard<std::mutex> lock(_m);
      if (!_preparing) return;
      AddSubTask(new TreeDownloadFromCloudTask(this, sourceFolder, targetFolder, name, progressCallback, alertCallback));
    }
    return EndPreparation(0);
  }
  Create(name);
}

void CloudFolderDownloadTask::Create(const std::string& name) {
  TaskRef ref = Ref();
  targetFolder->CreateSubFolder(name, [ref](std::shared_ptr<NFolder> folder, int64_t code, std::string text) {
    WithTask<CloudFolderDownloadTask>(ref, [&](CloudFolderDownloadTask* t) {
      if (t->Stepping()) t->Created(folder, code, text);
    });
  });
}

void CloudFolderDownloadTask::DownloadFileByFile(Task* from, std::function<void()> done) {
  BeginLateStep(from, std::move(done));
  if (cancelled) return EndStep(kTaskErrorCancelled);
  auto entry = sourceFolder->Entry();
  Create(entry ? entry->name() : sourceFolder->Name());
}

void CloudFolderDownloadTask::Created(std::shared_ptr<NFolder> folder, int64_t code, const std::string& text) {
  auto localFolder = std::dynamic_pointer_cast<NLocalFolder>(folder);
  if (code != 0 || !localFolder) {
    std::vector<std::string> messages{text};
    const bool late = Late();
    if (Alert(kTaskErrorUnknown, &messages) == kTaskAlertRetry) {
      if (!late) return _mPrepare(_next);
      auto entry = sourceFolder->Entry();
      return Create(entry ? entry->name() : sourceFolder->Name());
    }
    return EndStep(kTaskErrorUnknown);
  }
  TaskRef ref = Ref();
  sourceFolder->LoadContent(
      [ref, localFolder] {
        WithTask<CloudFolderDownloadTask>(ref, [&](CloudFolderDownloadTask* t) {
          if (t->Stepping()) t->Listed(localFolder);
        });
      },
      false);
}

void CloudFolderDownloadTask::ListAgain(std::shared_ptr<NLocalFolder> localFolder) {
  TaskRef ref = Ref();
  sourceFolder->LoadContent(
      [ref, localFolder] {
        WithTask<CloudFolderDownloadTask>(ref, [&](CloudFolderDownloadTask* t) {
          if (t->Stepping()) t->Listed(localFolder);
        });
      },
      true);
}

void CloudFolderDownloadTask::Listed(std::shared_ptr<NLocalFolder> localFolder) {
  int64_t error = sourceFolder->LastListError();
  if (error != 0) {
    TaskErrorCode code = CSToTaskErrorCode(long(error));
    std::vector<std::string> messages{Stratoline::CloudErrorText(long(error))};
    if (Alert(code, &messages) == kTaskAlertRetry) return ListAgain(localFolder);
    return EndStep(code);
  }
  {
    std::lock_guard<std::mutex> lock(_m);
    if (!_preparing && !_late) return;
    for (auto& child : sourceFolder->ChildrenSnapshot()) {
      Task* sub = nullptr;
      if (auto file = std::dynamic_pointer_cast<NCloudFile>(child)) {
        sub = new CloudFileDownloadTask(file, localFolder, progressCallback, itemCompletionCallback, alertCallback);
      } else if (auto dir = std::dynamic_pointer_cast<NCloudFolder>(child)) {
        auto* folderTask = new CloudFolderDownloadTask(dir, localFolder, progressCallback, nullptr,
                                                       itemCompletionCallback, alertCallback);
        folderTask->_treeAllowed = _treeAllowed && !_late;
        sub = folderTask;
      }
      if (sub) AddSubTask(sub);
    }
  }
  EndStep(0);
}

}  // namespace Treeloom
