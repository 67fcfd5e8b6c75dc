// The transfer run, the three task callbacks, the alert lock and the prompts, and the cancel that reaches
// tasks not made yet.
#include "core/transfers/QXCloudServiceOperation.h"

#include <thread>

#include <QStringList>
#include <chrono>

#include "base/analytics/QXTallyportHelper.h"
#include "core/cloud/QXSingletonCloudServiceDictionary.h"
#include "core/documents/DocumentLog.h"
#include "core/documents/MainHop.h"
#include "treeloom/NItem.h"
#include "treeloom/TaskGroup.h"
#include "treeloom/TaskItem.h"
#include "treeloom/TaskManager.h"

namespace quova {

using namespace Treeloom;

QXCloudServiceOperation::QXCloudServiceOperation(QXZipArchive* archive, TransferDirection direction,
                                                 QList<PickerItemRef> source, PickerItemRef target)
    : QXZipOperation(archive), direction_(direction), source_(std::move(source)), target_(std::move(target)) {}

// A finished run has already emptied top_, and deleting null does nothing; a task still held there
// is freed here.
QXCloudServiceOperation::~QXCloudServiceOperation() { delete top_.exchange(nullptr); }

// The registry is asked for the name before mutex_ is taken, so no foreign call runs under the
// lock. A null service clears the name, which also turns the busy counting off.
void QXCloudServiceOperation::setUsingCloudService(std::shared_ptr<Stratoline::CloudService> service) {
  const QString name = service ? QXSingletonCloudServiceDictionary::getCloudServiceName(service) : QString();
  std::lock_guard lock(mutex_);
  service_ = std::move(service);
  serviceName_ = name;
}
std::shared_ptr<Stratoline::CloudService> QXCloudServiceOperation::usingCloudService() const {
  std::lock_guard lock(mutex_);
  return service_;
}
QString QXCloudServiceOperation::usingCloudServiceName() const {
  std::lock_guard lock(mutex_);
  return serviceName_;
}
void QXCloudServiceOperation::setUsingCloudServiceName(const QString& name) {
  std::lock_guard lock(mutex_);
  serviceName_ = name;
}
QString QXCloudServiceOperation::usedCloudServiceName() const {
  std::lock_guard lock(mutex_);
  return usedServiceName_;
}
void QXCloudServiceOperation::setOnAllTaskCompleted(std::function<void()> block) {
  std::lock_guard lock(mutex_);
  onAllTaskCompleted_ = std::move(block);
}
// hasCurrentItem_ tells "no item yet", answered with an empty string, from an item whose name is
// empty, answered with a pair of quotes.
QString QXCloudServiceOperation::currentOperateItemName() const {
  std::lock_guard lock(mutex_);
  if (!hasCurrentItem_) return {};
  return QString("\"%1\"").arg(QString::fromStdString(currentItemName_));
}
QList<QXCloudServiceOperation::FailedItem> QXCloudServiceOperation::failedItems() const {
  std::lock_guard lock(mutex_);
  return failed_;
}

// The name is read afresh at each call, so the +1 at the start of a run and the -1 after it meet
// the same registry entry as long as the name is not changed in between.
void QXCloudServiceOperation::changeCloudServiceUsingCount(int delta) {
  const QString name = usingCloudServiceName();
  if (name.isEmpty()) return;
  // The registry's busy counts are locked, so the operation's thread changes them itself and never
  // waits for the main thread (which may be waiting for the queue).
  QXSingletonCloudServiceDictionary::getInstance().addUsingCount(name, delta);
  std::lock_guard lock(mutex_);
  busyRaised_ += delta;
}

// Runs on the operation's thread and blocks it until the top task has completed. The early returns
// leave the busy count raised; afterOperateOnArchive lowers it.
void QXCloudServiceOperation::operateOnArchive(QXZipArchive*) {
  changeCloudServiceUsingCount(+1);
  auto self = std::static_pointer_cast<QXZipOperation>(shared_from_this());
  // Counts the picked items, not the files below them: two folders and a file give 3.
  const int count = int(source_.size());
  hopLater([self, count] { self->performDelegateSelectorWithArguments({"archivingOperation:startedArchivingFileCount:", count}); });
  const QString name = usingCloudServiceName();
  {
    // A copy for this run, so a later setUsingCloudServiceName does not alter what
    // usedCloudServiceName answers.
    std::lock_guard lock(mutex_);
    usedServiceName_ = name;
  }
  QXTallyportHelper::sharedQXTallyportHelper().trackEvent(
      "feature.cloud", {{"cloud.name", name}, {"cloud.action", direction_ == TransferDirection::Upload ? "upload" : "download"}});

  // Everything the callbacks touch is recorded before the first task exists.
  completed_.store(0);
  // Zero means "nothing reported yet" and lets the first progress report through whatever the
  // clock reads.
  lastProgressNs_.store(0);
  // Success is assumed here and only taken back later: by the target check, a cancel or a failed
  // item.
  setSuccess(true);
  QString reason;
  if (!checkTarget(&reason)) {
    setSuccess(false);
    setLastError(std::make_shared<QvErrorDescription>(kTaskErrorInvalidFile, reason.toStdString()));
    return;
  }
  if (cancelRequested_.load()) {
    setSuccess(false);
    return;
  }
  Task* top = nullptr;
  // A single item's task is the top task itself, without a group around it; answerAlert relies on
  // this to tell a lone item from one of several. An item without a task is listed as failed with
  // a reason, and the remaining items still run.
  if (source_.size() == 1) {
    top = createTaskForPickerItem(source_.first());
    if (!top) {
      std::lock_guard lock(mutex_);
      failed_ << FailedItem{source_.first().name(), kTaskErrorInvalidFile, "It cannot be transferred."};
    }
  } else {
    auto* group = new TaskGroup(nullptr, nullptr, nullptr, nullptr);
    for (const PickerItemRef& item : source_) {
      if (Task* task = createTaskForPickerItem(item)) {
        group->AddSubTask(task);
      } else {
        std::lock_guard lock(mutex_);
        failed_ << FailedItem{item.name(), kTaskErrorInvalidFile, "It cannot be transferred."};
      }
    }
    group->completionCallback = [this](Task*) { wake_.notify_all(); };
    top = group;
  }
  if (top) {
    // Stored before the tasks are started because their callbacks read top_, and progress() drops
    // its report while it is null.
    top_.store(top);
    top->PrepareToStart();
    bool cancelNow;
    {
      // cancelTask sets the request and reads started_ under this same lock, so a cancel from
      // there cannot fall between the two. If it came first, cancelNow is true and the tasks are
      // cancelled here; if it comes later, it sees started_ and cancels them itself.
      std::lock_guard lock(mutex_);
      started_ = true;
      cancelNow = cancelRequested_.load();
    }
    if (cancelNow) top->Cancel();
    // The wait releases mutex_ while it sleeps, which lets the callbacks record their results.
    // They notify without holding the lock, and possibly before the completed flag is set, so a
    // wake-up can be missed; the 50 ms limit then bounds the delay.
    std::unique_lock lock(mutex_);
    while (!top->completed.load()) wake_.wait_for(lock, std::chrono::milliseconds(50));
  }
  // Items that ended without a completion callback (a cancelled file, a file of a single-item run).
  if (top) {
    // The size test makes a single item count as one outcome even if its own task is a group.
    // Tasks already recorded by their callbacks are passed over in recordOutcome.
    if (auto* group = dynamic_cast<TaskGroup*>(top); group && source_.size() != 1) {
      for (Task* t : group->SubTasksSnapshot()) recordOutcome(t);
    } else {
      recordOutcome(top);
    }
    // The completed flag shows before the last callbacks have returned; deleting the tasks waits for
    // them, so none runs on once the run has ended (and the operation may go).
    {
      std::lock_guard hold(topMutex_);  // a cancel under way finishes with the tasks first
      top_.store(nullptr);
    }
    // A sub-task's callback may still be reading the group (its counts, its running item) though that
    // sub-task is not the one being deleted: the group goes once none is.
    while (callbacksReadingTop_.load() != 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    delete top;
  }
  const QList<FailedItem> failed = failedItems();
  if (!failed.isEmpty() || isCancelled() || cancelRequested_.load()) setSuccess(false);
  QStringList unasked;
  {
    // The text lists just the failures with a reason, while the code is that of the first failure
    // of either kind. With two failed items, one of them already prompted for, the alert has one
    // line.
    std::lock_guard lock(mutex_);
    for (const FailedItem& f : failed_)
      if (!f.reason.isEmpty()) unasked << QString("\"%1\": %2").arg(f.name, f.reason);
  }
  if (!unasked.isEmpty() && !isCancelled() && !cancelRequested_.load())
    setLastError(std::make_shared<QvErrorDescription>(
        failed.first().code, QString("These items could not be transferred:\n%1").arg(unasked.join("\n")).toStdString()));
}

// The block is copied out so that it runs without mutex_ and may call the accessors that lock it.
// After an upload the service still counts as busy while the block runs; after a download this
// run's count is given back first.
void QXCloudServiceOperation::afterOperateOnArchive(QXZipArchive*) {
  std::function<void()> block;
  {
    std::lock_guard lock(mutex_);
    block = onAllTaskCompleted_;
  }
  if (direction_ == TransferDirection::Upload) {
    if (block) block();
    changeCloudServiceUsingCount(-1);
  } else {
    changeCloudServiceUsingCount(-1);
    if (block) block();
  }
}

// The callbacks hold a bare this, which works because the run deletes its tasks before it ends.
// The completion raises the completed count; the item completion, for files below a folder,
// records the outcome without counting it.
Task* QXCloudServiceOperation::createTaskForPickerItem(const PickerItemRef& item) {
  auto node = item.innerItem();
  auto targetNode = this->targetNode();
  if (!node || !targetNode) return nullptr;
  TaskProgressCallback progress = [this](TaskItem*, float) { this->progress(); };
  TaskCompletionCallback completion = [this](Task* t) { completed(t, true); };
  TaskCompletionCallback itemCompletion = [this](Task* t) { completed(t, false); };
  TaskAlertCallback alertCallback = [this](Task* t, TaskErrorCode code, std::vector<std::string>* detail) {
    return alert(t, code, detail);
  };
  return makeTask(node, targetNode, progress, completion, itemCompletion, alertCallback);
}

// Items of a run share one node. A null result is not kept, so the next call asks the target
// again.
std::shared_ptr<NItem> QXCloudServiceOperation::targetNode() {
  std::lock_guard lock(mutex_);
  if (!targetNode_) targetNode_ = target_.innerItem();
  return targetNode_;
}

QString QXCloudServiceOperation::getSourceNameOfTask(Task* task) const {
  return task ? QString::fromUtf8(task->OperatingItemName()) : QString();
}

namespace {
// Counts a callback as reading the top task until it returns.
struct ReadingTop {
  explicit ReadingTop(std::atomic<int>& count) : count_(count) { count_.fetch_add(1); }
  ~ReadingTop() { count_.fetch_sub(1); }
  std::atomic<int>& count_;
};
}  // namespace

void QXCloudServiceOperation::progress() {
  // Raised before top_ is loaded. The run first sets top_ to null and then waits for this count to
  // reach zero, so a callback either finds null or keeps the task tree alive until it returns.
  ReadingTop reading(callbacksReadingTop_);
  Task* top = top_.load();
  if (!top) return;
  // The counts walk the whole task tree: a report goes out at most every kProgressInterval, from one
  // thread at a time, not once for each file's every step.
  const int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                          std::chrono::steady_clock::now().time_since_epoch()).count();
  int64_t last = lastProgressNs_.load();
  // With a last report at 1,000,000,000 ns, a call at 1,030,000,000 is dropped and one at
  // 1,050,000,000 goes on.
  if (last != 0 && now - last < kProgressInterval.count()) return;
  // Of several threads that read the same last time, one succeeds in replacing it; the others
  // return without walking the tree.
  if (!lastProgressNs_.compare_exchange_strong(last, now)) return;
  const int total = top->TotalItemCount();
  // Truncated, not rounded: 0.375 gives 37.
  const int percent = int(top->Progress() * 100);
  auto self = std::static_pointer_cast<QXZipOperation>(shared_from_this());
  // Takes the numbers, not the task, since the task may be deleted before the main thread gets
  // here; self keeps the operation alive until then. The completed count is passed as 0 here, the
  // real one being sent by completed().
  hopLater([self, total, percent] {
    if (auto d = self->delegate()) d->archivingOperationHasCompletedCount(self.get(), 0, total, percent);
  });
  if (TaskItem* running = TaskManager::GetFirstStartChildTaskItem(top)) {
    std::string name = running->OperatingItemName();
    std::lock_guard lock(mutex_);
    currentItemName_ = std::move(name);
    hasCurrentItem_ = true;
  }
}

// The outcome is recorded before the subclass's taskCompleted runs, so failedItems() is up to date
// there. The waiting run is woken last.
void QXCloudServiceOperation::completed(Task* task, bool counts) {
  ReadingTop reading(callbacksReadingTop_);
  recordOutcome(task);
  if (counts) {
    // The atomic add gives simultaneous completions different numbers: two ending together after
    // the third report 4 and 5.
    const int done = completed_.fetch_add(1) + 1;
    Task* top = top_.load();
    const int total = top ? top->TotalItemCount() : 0;
    const int percent = top ? int(top->Progress() * 100) : 100;
    auto self = std::static_pointer_cast<QXZipOperation>(shared_from_this());
    hopLater([self, done, total, percent] {
      if (auto d = self->delegate()) d->archivingOperationHasCompletedCount(self.get(), done, total, percent);
    });
  }
  taskCompleted(task);
  if (Task* top = top_.load()) {
    if (TaskItem* running = TaskManager::GetFirstStartChildTaskItem(top)) {
      std::string name = running->OperatingItemName();
      std::lock_guard lock(mutex_);
      currentItemName_ = std::move(name);
      hasCurrentItem_ = true;
    }
  }
  wake_.notify_all();
}

QString QXCloudServiceOperation::taskCodeText(int32_t code) {
  switch (code) {
    case kTaskErrorFileNotFound: return "The file was not found.";
    case kTaskErrorNotEnoughSpace: return "There is not enough space.";
    case kTaskErrorTimeout: return "The service did not answer in time.";
    case kTaskErrorNetworkDisconnected: return "The network is disconnected.";
    case kTaskErrorTooManyRequests: return "The service refused too many requests.";
    case kTaskErrorFileTooLarge: return "The file is larger than the service accepts.";
    case kTaskErrorInvalidAccount: return "The account is not signed in or not valid.";
    case kTaskErrorInvalidFile: return "The file is not valid for the service.";
    default: return QString("The transfer failed (error %1).").arg(code);
  }
}

bool QXCloudServiceOperation::isFailure(int32_t code) const {
  // Cancelling ends the run as a whole; a name taken and not replaced is the user's choice.
  return code != 0 && code != kTaskErrorCancelled && code != kTaskErrorFileExists && code != kTaskErrorFolderExists;
}

// The first call for a task decides; a task seen by its callback and again at the end of the run
// is listed once. A reason comes from the detail of the task's last alert, else from the code's
// text. It stays empty after a prompt, which keeps the item in failedItems but out of the alert's
// text.
void QXCloudServiceOperation::recordOutcome(Task* task) {
  if (!task) return;
  const int32_t code = task->Result();
  std::lock_guard lock(mutex_);
  if (recorded_.count(task)) return;
  recorded_.insert(task);
  // Called with mutex_ held, so an override of isFailure must not use the accessors that lock it,
  // or the thread would block on itself.
  if (!isFailure(code)) return;
  // A failure the user was asked about needs no second word; the others are named in the run's alert.
  QString reason;
  if (!prompted_.count(task)) {
    auto found = reasons_.find(task);
    reason = found != reasons_.end() && !found->second.isEmpty() ? found->second : taskCodeText(code);
  }
  failed_ << FailedItem{QString::fromUtf8(task->OperatingItemName()), code, reason};
}

void QXCloudServiceOperation::notePrompted(Task* task) {
  std::lock_guard lock(mutex_);
  prompted_.insert(task);
}

bool QXCloudServiceOperation::topTaskCancelled() const {
  Task* top = top_.load();
  return cancelRequested_.load() || (top && top->cancelled.load());
}

TaskAlertResponse QXCloudServiceOperation::alert(Task* task, TaskErrorCode code, std::vector<std::string>* detail) {
  // Held while the prompt is open, so alerts from other tasks queue up here. After a stop answer
  // they find the cancel request and return stop without asking again.
  std::lock_guard lock(alertLock_);
  if (topTaskCancelled()) {
    notePrompted(task);  // cut short by the stop: no failure of its own to report
    return kTaskAlertStop;
  }
  const QString first = detail && !detail->empty() ? QString::fromStdString(detail->front()) : QString();
  {
    // Released before answerAlert, which takes mutex_ itself through usingCloudServiceName and
    // notePrompted.
    std::lock_guard fields(mutex_);
    reasons_[task] = first;
  }
  const TaskAlertResponse answer = answerAlert(task, code, first);
  if (answer == kTaskAlertStop) {
    notePrompted(task);
    // Later alerts of the run answer stop at once, also before the cancel has reached the tasks.
    cancelRequested_.store(true);
    cancelOnMainThread();
  }
  return answer;
}

TaskAlertResponse QXCloudServiceOperation::answerAlert(Task* task, TaskErrorCode code, const QString& detail) {
  const TransferAlertText text = transferAlertText(direction_, code, usingCloudServiceName(), getSourceNameOfTask(task),
                                                   detail, delegateIsProgressWindow());
  switch (text.prompt) {
    case TransferAlertText::Prompt::None:
      // Skipped without being noted as prompted, so the failure is named later in the run's alert.
      return kTaskAlertSkip;
    case TransferAlertText::Prompt::Retry:
      notePrompted(task);
      return showRetryWindow(text.caption, text.message, text.title);
    case TransferAlertText::Prompt::Replace:
      notePrompted(task);
      // The last argument is true for a task inside a group or folder and false for a lone item's
      // own task.
      return showReplaceWindow(text.caption, text.message, text.title, task != top_.load());
    case TransferAlertText::Prompt::Overwrite:
      notePrompted(task);
      return showOverwriteWindow(text.caption, text.message, text.title);
  }
  return kTaskAlertSkip;
}

// Answer 0 retries and 1 skips. Any other number, a missing answer or a missing delegate stops the
// run, since an empty optional equals neither 0 nor 1.
TaskAlertResponse QXCloudServiceOperation::showRetryWindow(const QString& caption, const QString& message,
                                                           const QString& title) {
  auto d = delegate();
  const std::optional<int> a = d ? d->retryPromptForOperation(this, caption, message, title) : std::nullopt;
  if (a == 0) return kTaskAlertRetry;
  if (a == 1) return kTaskAlertSkip;
  return kTaskAlertStop;
}

// Same mapping as the retry prompt, except that 0 means replace.
TaskAlertResponse QXCloudServiceOperation::showReplaceWindow(const QString& caption, const QString& message,
                                                             const QString& title, bool multipleFileMode) {
  auto d = delegate();
  const std::optional<int> a = d ? d->replacePromptForOperation(this, caption, message, title, multipleFileMode) : std::nullopt;
  if (a == 0) return kTaskAlertReplace;
  if (a == 1) return kTaskAlertSkip;
  return kTaskAlertStop;
}

// Same mapping again, with 0 meaning go on.
TaskAlertResponse QXCloudServiceOperation::showOverwriteWindow(const QString& caption, const QString& message,
                                                               const QString& title) {
  auto d = delegate();
  const std::optional<int> a = d ? d->overwritePromptForOperation(this, caption, message, title) : std::nullopt;
  if (a == 0) return kTaskAlertGoOn;
  if (a == 1) return kTaskAlertSkip;
  return kTaskAlertStop;
}

void QXCloudServiceOperation::cancelOnMainThread() {
  // The shared pointer keeps the operation alive until the main thread has called cancel().
  auto self = std::static_pointer_cast<QXZipOperation>(shared_from_this());
  hopLater([self] { self->cancel(); });
}

// The locks are taken in the order topMutex_, then mutex_. mutex_ is given back before Cancel(),
// so callbacks that need it are not held up. Before the tasks have started just the request is
// stored, and operateOnArchive acts on it.
void QXCloudServiceOperation::cancelTask() {
  {
    // Held while the tasks are cancelled, so the run cannot delete them meanwhile.
    std::lock_guard hold(topMutex_);
    Task* top = nullptr;
    {
      std::lock_guard lock(mutex_);
      cancelRequested_.store(true);
      if (started_) top = top_.load();
    }
    if (top) top->Cancel();
  }
  wake_.notify_all();
}

// The tasks are told to stop before the base does its own part of the cancel.
void QXCloudServiceOperation::cancelOperationOnArchive(QXZipArchive* archive) {
  cancelTask();
  setSuccess(false);
  QXZipOperation::cancelOperationOnArchive(archive);
}

void QXCloudServiceOperation::cancel() {
  // The base reaches cancelOperationOnArchive only while running; a cancel before the run is kept too.
  if (!isExecuting()) {
    // A cancel while the operation is still queued is found by operateOnArchive after its target
    // check, and the run ends before a task is made.
    cancelRequested_.store(true);
    setSuccess(false);
  }
  QXZipOperation::cancel();
}

}  // namespace quova
