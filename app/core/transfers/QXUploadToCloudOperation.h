// Uploads local files and folders into a cloud folder: the transfer run with the replace and overwrite
// prompts, the backup-job handling of files that exist (cancel the upload, or replace without asking),
// the stop and skip bookkeeping, and after a single file's upload the refresh of the recent cloud files
// record that pointed at the file it replaced. A target that is no cloud folder fails the run before any
// task is made.
#pragma once

#include "core/transfers/QXCloudServiceOperation.h"

namespace quova {

class QXUploadToCloudOperation : public QXCloudServiceOperation {
 public:
  QXUploadToCloudOperation(QXZipArchive* archive, QList<PickerItemRef> sourceItems, PickerItemRef targetFolder);

  QString caption() const override { return "Uploading"; }

  bool replaceIfExist() const { return replaceIfExist_.load(); }
  void setReplaceIfExist(bool on) { replaceIfExist_.store(on); }
  bool stoped() const { return stoped_.load(); }
  bool isCancelledByUser() const { return cancelledByUser_.load(); }
  bool fromShareToClipBoard() const { return fromShare_.load(); }
  void setFromShareToClipBoard(bool on) { fromShare_.store(on); }
  bool cancelDirectlyForJob() const { return cancelForJob_.load(); }
  void setCancelDirectlyForJob(bool on) { cancelForJob_.store(on); }
  bool replaceCancelledByUser() const { return replaceCancelled_.load(); }
  bool uploadZipForJob() const { return zipForJob_.load(); }
  void setUploadZipForJob(bool on) { zipForJob_.store(on); }

  static constexpr const char* kJobFileExistsMessage =
      "This file can not be uploaded because the file already exists and 'Overwrite existing file' was not checked.";

 protected:
  bool checkTarget(QString* reason) override;
  Treeloom::Task* makeTask(const std::shared_ptr<Treeloom::NItem>& node, const std::shared_ptr<Treeloom::NItem>& targetNode,
                           Treeloom::TaskProgressCallback progress, Treeloom::TaskCompletionCallback completion,
                           Treeloom::TaskCompletionCallback itemCompletion, Treeloom::TaskAlertCallback alert) override;
  Treeloom::TaskAlertResponse answerAlert(Treeloom::Task* task, Treeloom::TaskErrorCode code, const QString& detail) override;
  void taskCompleted(Treeloom::Task* task) override;

 private:
  std::atomic<bool> replaceIfExist_{false};
  std::atomic<bool> stoped_{false};
  std::atomic<bool> cancelledByUser_{false};
  std::atomic<bool> fromShare_{false};
  std::atomic<bool> cancelForJob_{false};
  std::atomic<bool> replaceCancelled_{false};
  std::atomic<bool> zipForJob_{false};
};

}  // namespace quova
