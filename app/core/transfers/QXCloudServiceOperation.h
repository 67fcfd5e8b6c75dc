// The base of the cloud transfers: an archive operation that turns each source item into a transfer task
// of the cloud file tree, starts them under one top task (the item's own task, or a group over one task
// per item) and waits on its thread until the top task has completed, woken by the tasks' end or a
// cancel. The tasks call back on their own threads: progress and completions go to the delegate on the
// main thread (progress at most every 50 ms, since its counts walk the whole task tree), alerts ask
// through the delegate's prompts one at a time (the alert lock), and a stop answer cancels the run.
//
// Every item whose task did not succeed is listed in failedItems with its code; the run succeeds only
// when none failed and it was not cancelled (an item the user chose not to replace is no failure).
// Failures the user was not asked about become the run's error, so the base runner shows one alert naming
// them. A cancel that comes before the tasks are made is kept and cancels them as they are made.
#pragma once

#include <QList>
#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <map>
#include <set>

#include "core/cloud/QXPickerItem.h"
#include "core/documents/QXZipOperation.h"
#include "core/transfers/TransferAlertTexts.h"
#include "treeloom/TaskCodes.h"

namespace Treeloom {
class Task;
class NItem;
}

namespace quova {

class QXCloudServiceOperation : public QXZipOperation {
 public:
  struct FailedItem {
    QString name;
    int32_t code = 0;
    QString reason;
  };

  QXCloudServiceOperation(QXZipArchive* archive, TransferDirection direction, QList<PickerItemRef> source,
                          PickerItemRef target);
  ~QXCloudServiceOperation() override;

  TransferDirection direction() const { return direction_; }
  const QList<PickerItemRef>& source() const { return source_; }
  const PickerItemRef& target() const { return target_; }

  // The service the transfer talks to; setting it also sets the display name from the registry.
  void setUsingCloudService(std::shared_ptr<Stratoline::CloudService> service);
  std::shared_ptr<Stratoline::CloudService> usingCloudService() const;
  QString usingCloudServiceName() const;
  void setUsingCloudServiceName(const QString& name);
  // The display name recorded by the run (for the usage event and the callers).
  QString usedCloudServiceName() const;
  // Runs once after every run, whatever its outcome, on the operation's thread.
  void setOnAllTaskCompleted(std::function<void()> block);
  QString currentOperateItemName() const;
  QList<FailedItem> failedItems() const;
  int completedCount() const { return completed_.load(); }

  void cancel() override;

 protected:
  void operateOnArchive(QXZipArchive* archive) override;
  void afterOperateOnArchive(QXZipArchive* archive) override;
  void cancelOperationOnArchive(QXZipArchive* archive) override;

  // The target is of the right kind and can receive the items; else the reason.
  virtual bool checkTarget(QString* reason) = 0;
  // A new task for one item, not started, with the three callbacks; null when none can be made.
  Treeloom::Task* createTaskForPickerItem(const PickerItemRef& item);
  // The direction's task of one node towards the target's node (a folder takes the item completion for
  // the files below it); null when the nodes are not of the kinds the direction moves.
  virtual Treeloom::Task* makeTask(const std::shared_ptr<Treeloom::NItem>& node,
                                   const std::shared_ptr<Treeloom::NItem>& targetNode,
                                   Treeloom::TaskProgressCallback progress, Treeloom::TaskCompletionCallback completion,
                                   Treeloom::TaskCompletionCallback itemCompletion,
                                   Treeloom::TaskAlertCallback alert) = 0;
  static QString taskCodeText(int32_t code);
  // The target's node, made once per run.
  std::shared_ptr<Treeloom::NItem> targetNode();
  // The callbacks' operation-specific part of a completed task.
  virtual void taskCompleted(Treeloom::Task*) {}
  // The answer to an alert, with the alert lock held and the stop checks done.
  virtual Treeloom::TaskAlertResponse answerAlert(Treeloom::Task* task, Treeloom::TaskErrorCode code,
                                                  const QString& detail);
  // Whether an item that ended with the code counts as failed (not a user's choice).
  virtual bool isFailure(int32_t code) const;
  // The delegate is the download progress window.
  virtual bool delegateIsProgressWindow() const { return false; }

  // The prompts through the delegate, answers mapped to task answers (a missing answer stops).
  Treeloom::TaskAlertResponse showRetryWindow(const QString& caption, const QString& message, const QString& title);
  Treeloom::TaskAlertResponse showReplaceWindow(const QString& caption, const QString& message, const QString& title,
                                                bool multipleFileMode);
  Treeloom::TaskAlertResponse showOverwriteWindow(const QString& caption, const QString& message,
                                                  const QString& title);
  // Cancels the run's tasks (also those not made yet); any thread.
  void cancelTask();
  void cancelOnMainThread();
  bool topTaskCancelled() const;
  Treeloom::Task* topTask() const { return top_.load(); }
  QString getSourceNameOfTask(Treeloom::Task* task) const;
  // Marks the task as one the user was asked about (its failure is then not repeated in the alert).
  void notePrompted(Treeloom::Task* task);

  std::mutex alertLock_;

 private:
  Treeloom::TaskAlertResponse alert(Treeloom::Task* task, Treeloom::TaskErrorCode code, std::vector<std::string>* detail);
  void progress();
  void completed(Treeloom::Task* task, bool counts);
  void recordOutcome(Treeloom::Task* task);
  void changeCloudServiceUsingCount(int delta);

  const TransferDirection direction_;
  QList<PickerItemRef> source_;
  PickerItemRef target_;
  std::atomic<Treeloom::Task*> top_{nullptr};
  std::atomic<int> callbacksReadingTop_{0};  // progress and completion callbacks under way
  std::atomic<int> completed_{0};
  static constexpr std::chrono::nanoseconds kProgressInterval = std::chrono::milliseconds(50);
  std::atomic<int64_t> lastProgressNs_{0};
  std::atomic<bool> cancelRequested_{false};

  std::mutex topMutex_;       // held by a cancel of the tasks and by their deletion
  mutable std::mutex mutex_;  // guards the fields below
  std::condition_variable wake_;
  bool started_ = false;
  std::shared_ptr<Stratoline::CloudService> service_;
  std::shared_ptr<Treeloom::NItem> targetNode_;
  QString serviceName_;
  QString usedServiceName_;
  // Kept as bytes: Qt's shared strings changed on the tasks' threads hide their ordering from the
  // thread checker.
  std::string currentItemName_;
  bool hasCurrentItem_ = false;
  std::function<void()> onAllTaskCompleted_;
  QList<FailedItem> failed_;
  std::set<Treeloom::Task*> prompted_;
  std::set<Treeloom::Task*> recorded_;
  std::map<Treeloom::Task*, QString> reasons_;
  int busyRaised_ = 0;
};

}  // namespace quova
