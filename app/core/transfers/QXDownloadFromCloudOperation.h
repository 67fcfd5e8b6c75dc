// Downloads cloud files and folders into a local folder: the transfer run with the download column of
// the alert table (retry prompts only; other problems skip the item, which then counts as failed). The
// service counts as busy in the registry while the run lasts. A target that is no local folder fails
// the run before any task is made.
#pragma once

#include <QVariantMap>

#include "core/transfers/QXCloudServiceOperation.h"

namespace quova {

class QXDownloadFromCloudOperation : public QXCloudServiceOperation {
 public:
  QXDownloadFromCloudOperation(QXZipArchive* archive, QList<PickerItemRef> sourceItems, const QString& targetFolder);

  QString caption() const override { return "Downloading"; }
  void setContextInfo(const QVariantMap& info);
  QVariantMap contextInfo() const;
  QList<PickerItemRef> sourceItems() const { return source(); }
  QString targetFolder() const { return target().localPath(); }

  static constexpr const char* kCompletedLogLine = "A Cloud file has already download to cloud: %1";

 protected:
  bool checkTarget(QString* reason) override;
  Treeloom::Task* makeTask(const std::shared_ptr<Treeloom::NItem>& node, const std::shared_ptr<Treeloom::NItem>& targetNode,
                           Treeloom::TaskProgressCallback progress, Treeloom::TaskCompletionCallback completion,
                           Treeloom::TaskCompletionCallback itemCompletion, Treeloom::TaskAlertCallback alert) override;
  void taskCompleted(Treeloom::Task* task) override;
  bool delegateIsProgressWindow() const override;

 private:
  mutable std::mutex contextMutex_;
  QVariantMap contextInfo_;
};

// Marks a delegate as the download progress window, whose missing-file prompt names the service.
class DownloadProgressDelegateMark {
 public:
  virtual ~DownloadProgressDelegateMark() = default;
};

}  // namespace quova
