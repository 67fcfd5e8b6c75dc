// The upload of a folder tree: one level per preparation. Find the folder's name in the target, ask the
// caller when it is taken, create the cloud folder (or merge into the existing one, or make it under a
// hidden name to replace the old item at the end), list the local folder and add a sub-task per child.
// Every path ends the preparation exactly once.
#include "treeloom/FolderUploadToCloudTask.h"

#include "treeloom/CloudTempFileCleaner.h"
#include "treeloom/FileUploadToCloudTask.h"
#include "treeloom/NCloudFolder.h"
#include "treeloom/NLocalFile.h"
#include "treeloom/NLocalFolder.h"
#include "treeloom/RetryPolicy.h"
#include "treeloom/TreeUploadToCloudTask.h"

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
  {
    std::lock_guard<std::mutex> lock(_m);
    _replacedItem = nullptr;
    _hiddenName.clear();
  }
  if (!text.empty()) {
    std::vector<std::string> messages{text};
    if (Alert(kTaskErrorUnknown, &messages) == kTaskAlertRetry) return _mPrepare(_next);
    return EndPreparation(kTaskErrorUnknown);
  }
  if (!item) return PlanNewFolder();
  TaskErrorCode code = item->FileType() == kNodeCloudFile ? kTaskErrorFileExists : kTaskErrorFolderExists;
  TaskAlertResponse answer = Alert(code, nullptr);
  if (answer == kTaskAlertGoOn && code == kTaskErrorFolderExists) {
    return Created(std::dynamic_pointer_cast<NFolder>(item), 0, std::string());
  }
  if (answer == kTaskAlertReplace) {
    {
      std::lock_guard<std::mutex> lock(_m);
      _replacedItem = item;
      _hiddenName = FileUploadToCloudTask::HiddenNameFor(sourceFolder->Name());
    }
    return PlanNewFolder();
  }
  EndPreparation(code);
}

void FolderUploadToCloudTask::PlanNewFolder() {
  auto entry = targetFolder->Entry();
  TreeUploadToCloudTask::Size size;
  bool allowed;
  {
    std::lock_guard<std::mutex> lock(_m);
    allowed = _treeAllowed;
  }
  if (!allowed || !entry || !entry->canUploadFolderTree() ||
      !TreeUploadToCloudTask::MeasureTree(sourceFolder->Path(), size))
    return Create();
  std::string name;
  {
    std::lock_guard<std::mutex> lock(_m);
    if (!_preparing) return;
    name = _hiddenName.empty() ? sourceFolder->Name() : _hiddenName;
    AddSubTask(new TreeUploadToCloudTask(this, sourceFolder, targetFolder, name, size, progressCallback, alertCallback));
  }
  EndPreparation(0);
}

void FolderUploadToCloudTask::TreeUploaded(std::shared_ptr<NCloudFolder> folder) {
  std::lock_guard<std::mutex> lock(_m);
  if (!_hiddenName.empty()) _createdFolder = std::move(folder);
}

void FolderUploadToCloudTask::UploadFileByFile(Task* from, std::function<void()> done) {
  BeginLateStep(from, std::move(done));
  if (cancelled) return EndStep(kTaskErrorCancelled);
  Create();
}

void FolderUploadToCloudTask::Create() {
  std::string name;
  {
    std::lock_guard<std::mutex> lock(_m);
    name = _hiddenName.empty() ? sourceFolder->Name() : _hiddenName;
  }
  TaskRef ref = Ref();
  targetFolder->CreateSubFolder(name,
                                [ref](std::shared_ptr<NFolder> folder, int64_t code, std::string text) {
                                  WithTask<FolderUploadToCloudTask>(ref, [&](FolderUploadToCloudTask* t) {
                                    if (t->Stepping()) t->Created(folder, code, text);
                                  });
                                });
}

void FolderUploadToCloudTask::Created(std::shared_ptr<NFolder> folder, int64_t code, const std::string& text) {
  auto cloudFolder = std::dynamic_pointer_cast<NCloudFolder>(folder);
  if (code != 0 || !cloudFolder) {
    TaskErrorCode taskCode = code == 1013 ? kTaskErrorInvalidAccount : kTaskErrorUnknown;
    std::vector<std::string> messages{text};
    const bool late = Late();
    if (Alert(taskCode, &messages) == kTaskAlertRetry) return late ? Create() : _mPrepare(_next);
    return EndStep(taskCode);
  }
  {
    std::lock_guard<std::mutex> lock(_m);
    if (!_hiddenName.empty()) _createdFolder = cloudFolder;
  }
  TaskRef ref = Ref();
  sourceFolder->LoadContent(
      [ref, cloudFolder] {
        WithTask<FolderUploadToCloudTask>(ref, [&](FolderUploadToCloudTask* t) {
          {
            std::lock_guard<std::mutex> lock(t->_m);
            if (!t->_preparing && !t->_late) return;
            for (auto& child : t->sourceFolder->ChildrenSnapshot()) {
              Task* sub = nullptr;
              if (!t->_quota) t->_quota = std::make_shared<SharedQuota>();
              if (auto file = std::dynamic_pointer_cast<NLocalFile>(child)) {
                auto* fileTask = new FileUploadToCloudTask(file, cloudFolder, t->progressCallback,
                                                           t->itemCompletionCallback, t->alertCallback);
                fileTask->sharedQuota = t->_quota;
                sub = fileTask;
              } else if (auto dir = std::dynamic_pointer_cast<NLocalFolder>(child)) {
                auto* folderTask = new FolderUploadToCloudTask(dir, cloudFolder, t->progressCallback, nullptr,
                                                               t->itemCompletionCallback, t->alertCallback);
                folderTask->_treeAllowed = t->_treeAllowed && !t->_late;
                folderTask->_quota = t->_quota;
                sub = folderTask;
              }
              if (sub) t->AddSubTask(sub);
            }
          }
          t->EndStep(0);
        });
      },
      false);
}

void FolderUploadToCloudTask::MarkCompleted() {
  std::shared_ptr<NItem> old;
  {
    std::lock_guard<std::mutex> lock(_m);
    old = _replacedItem;
  }
  if (!old || completed) return TaskGroup::MarkCompleted();
  if (_finishing.exchange(true)) return;  // the replace's own steps end the task
  bool complete = !cancelled && Result() == 0;
  for (Task* t : SubTasksSnapshot())
    if (t->Result() != 0) complete = false;
  {
    std::lock_guard<std::mutex> lock(_m);
    if (!_createdFolder) complete = false;
  }
  if (!complete) {
    DropHidden();
    return TaskGroup::MarkCompleted();
  }
  DeleteReplaced(old);
}

// The new folder is complete under its hidden name; the old item goes only now.
void FolderUploadToCloudTask::DeleteReplaced(std::shared_ptr<NItem> item) {
  TaskRef ref = Ref();
  item->Delete([ref, item](int64_t code, std::string text) {
    WithTask<FolderUploadToCloudTask>(ref, [&](FolderUploadToCloudTask* t) {
      if (code == 0) return t->RenameCreated();
      // The old item is still there: it stays as it was, and the new folder goes.
      TaskErrorCode taskCode = CSToTaskErrorCode(long(code));
      std::vector<std::string> messages{text};
      if (!t->cancelled && t->Alert(taskCode, &messages) == kTaskAlertRetry) return t->DeleteReplaced(item);
      t->DropHidden();
      t->SetResult(taskCode);
      t->TaskGroup::MarkCompleted();
    });
  });
}

// The old item is gone: the rename is carried out even after a cancel, so the folder keeps its name.
void FolderUploadToCloudTask::RenameCreated() {
  std::shared_ptr<NCloudFolder> folder;
  std::string hidden;
  {
    std::lock_guard<std::mutex> lock(_m);
    folder = _createdFolder;
    hidden = _hiddenName;
  }
  TaskRef ref = Ref();
  folder->Rename(sourceFolder->Name(), [ref, hidden](NResultCode code) {
    WithTask<FolderUploadToCloudTask>(ref, [&](FolderUploadToCloudTask* t) {
      if (code != kNResultOK) {
        TaskErrorCode taskCode = CSToTaskErrorCode(long(code));
        if (taskCode == kTaskErrorCancelled) taskCode = kTaskErrorUnknown;
        std::vector<std::string> messages{"The old \"" + t->sourceFolder->Name() +
                                          "\" was replaced, but the new folder could not take its name and was kept as \"" +
                                          hidden + "\"."};
        if (t->Alert(taskCode, &messages) == kTaskAlertRetry) return t->RenameCreated();
        t->SetResult(taskCode);
      } else {
        std::lock_guard<std::mutex> lock(t->_m);
        t->_replacedItem = nullptr;
        t->_hiddenName.clear();
      }
      t->TaskGroup::MarkCompleted();
    });
  });
}

void FolderUploadToCloudTask::DropHidden() {
  std::string hidden;
  {
    std::lock_guard<std::mutex> lock(_m);
    hidden = _hiddenName;
  }
  if (!hidden.empty()) CloudTempFileCleaner::defaultCleaner()->addFile(targetFolder, hidden);
}

}  // namespace Treeloom
