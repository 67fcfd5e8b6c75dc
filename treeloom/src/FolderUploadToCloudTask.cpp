// The upload of a folder tree: one level per preparation. Find the folder's name in the target, ask the
// caller when it is taken, create the cloud folder (or merge into the existing one), list the local
// folder and add a sub-task per child. Every path ends the preparation exactly once.
#include "treeloom/FolderUploadToCloudTask.h"

#include "treeloom/FileUploadToCloudTask.h"
#include "treeloom/NCloudFolder.h"
#include "treeloom/NLocalFile.h"
#include "treeloom/NLocalFolder.h"
#include "treeloom/RetryPolicy.h"

namespace Treeloom {

FolderUploadToCloudTask::FolderUploadToCloudTask(std::shared_ptr<NLocalFolder> source,
                                                 std::shared_ptr<NCloudFolder> target, TaskProgressCallback progress,
                                                 TaskCompletionCallback completion,
                                                 TaskCompletionCallback itemCompletion, TaskAlertCallback alert)
    : FolderTreeTask(std::move(progress), std::move(completion), std::move(itemCompletion), std::move(alert)),
      sourceFolder(std::move(source)),
      targetFolder(std::move(target)) {}

FolderUploadToCloudTask::~FolderUploadToCloudTask() { Retire(); }

std::string FolderUploadToCloudTask::OperatingItemName() {
  return sourceFolder ? sourceFolder->Name() : std::string();
}

void FolderUploadToCloudTask::_mPrepare(std::function<void()> next) {
  if (!BeginPreparation(std::move(next))) return;
  auto service = targetFolder ? targetFolder->_service : nullptr;
  if (!CheckSignedIn(service && service->isLogin())) return;
  TaskRef ref = Ref();
  targetFolder->LoadChild(sourceFolder->Name(), [ref](std::shared_ptr<NItem> item, std::string text) {
    WithTask<FolderUploadToCloudTask>(ref, [&](FolderUploadToCloudTask* t) {
      if (t->Preparing()) t->LookedUp(item, text);
    });
  });
}

void FolderUploadToCloudTask::LookedUp(std::shared_ptr<NItem> item, const std::string& text) {
  if (!text.empty()) {
    std::vector<std::string> messages{text};
    if (Alert(kTaskErrorUnknown, &messages) == kTaskAlertRetry) return _mPrepare(_next);
    return EndPreparation(kTaskErrorUnknown);
  }
  if (!item) return Create();
  TaskErrorCode code = item->FileType() == kNodeCloudFile ? kTaskErrorFileExists : kTaskErrorFolderExists;
  TaskAlertResponse answer = Alert(code, nullptr);
  if (answer == kTaskAlertGoOn && code == kTaskErrorFolderExists) {
    return Created(std::dynamic_pointer_cast<NFolder>(item), 0, std::string());
  }
  if (answer == kTaskAlertReplace) return DeleteExisting(item);
  EndPreparation(code);
}

void FolderUploadToCloudTask::DeleteExisting(std::shared_ptr<NItem> item) {
  TaskRef ref = Ref();
  item->Delete([ref, item](int64_t code, std::string text) {
    WithTask<FolderUploadToCloudTask>(ref, [&](FolderUploadToCloudTask* t) {
      if (!t->Preparing()) return;
      if (code == 0) return t->Create();
      TaskErrorCode taskCode = CSToTaskErrorCode(long(code));
      std::vector<std::string> messages{text};
      if (t->Alert(taskCode, &messages) == kTaskAlertRetry) return t->DeleteExisting(item);
      t->EndPreparation(taskCode);
    });
  });
}

void FolderUploadToCloudTask::Create() {
  TaskRef ref = Ref();
  targetFolder->CreateSubFolder(sourceFolder->Name(),
                                [ref](std::shared_ptr<NFolder> folder, int64_t code, std::string text) {
                                  WithTask<FolderUploadToCloudTask>(ref, [&](FolderUploadToCloudTask* t) {
                                    if (t->Preparing()) t->Created(folder, code, text);
                                  });
                                });
}

void FolderUploadToCloudTask::Created(std::shared_ptr<NFolder> folder, int64_t code, const std::string& text) {
  auto cloudFolder = std::dynamic_pointer_cast<NCloudFolder>(folder);
  if (code != 0 || !cloudFolder) {
    TaskErrorCode taskCode = code == 1013 ? kTaskErrorInvalidAccount : kTaskErrorUnknown;
    std::vector<std::string> messages{text};
    if (Alert(taskCode, &messages) == kTaskAlertRetry) return _mPrepare(_next);
    return EndPreparation(taskCode);
  }
  TaskRef ref = Ref();
  sourceFolder->LoadContent(
      [ref, cloudFolder] {
        WithTask<FolderUploadToCloudTask>(ref, [&](FolderUploadToCloudTask* t) {
          {
            std::lock_guard<std::mutex> lock(t->_m);
            if (!t->_preparing) return;
            for (auto& child : t->sourceFolder->ChildrenSnapshot()) {
              Task* sub = nullptr;
              if (auto file = std::dynamic_pointer_cast<NLocalFile>(child)) {
                sub = new FileUploadToCloudTask(file, cloudFolder, t->progressCallback, t->itemCompletionCallback,
                                                t->alertCallback);
              } else if (auto dir = std::dynamic_pointer_cast<NLocalFolder>(child)) {
                sub = new FolderUploadToCloudTask(dir, cloudFolder, t->progressCallback, nullptr,
                                                  t->itemCompletionCallback, t->alertCallback);
              }
              if (sub) t->AddSubTask(sub);
            }
          }
          t->EndPreparation(0);
        });
      },
      false);
}

}  // namespace Treeloom
