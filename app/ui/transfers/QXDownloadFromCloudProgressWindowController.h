// The delegate of cloud downloads that have no archive window to report to (opening a cloud archive, the
// wizard's picked files): a small window the owner shows and hides, the queue those downloads run on, and
// the retry prompt, which offers only Retry and Stop (the apply-to-all box and Skip are hidden). Progress
// is not shown; replace and overwrite prompts answer stop without asking.
#pragma once

#include <QWidget>
#include <memory>

#include "core/documents/QXRetryWindowController.h"
#include "core/transfers/QXDownloadFromCloudOperation.h"
#include "platform/OperationQueue.h"

namespace quova {

class QXDownloadFromCloudProgressWindowController : public QWidget,
                                                    public QXZipOperationDelegate,
                                                    public DownloadProgressDelegateMark {
  Q_OBJECT
 public:
  QXDownloadFromCloudProgressWindowController();
  ~QXDownloadFromCloudProgressWindowController() override;

  OperationQueue& operationQueue() { return *queue_; }
  QXRetryWindowController* retryController() const { return retry_.get(); }

  std::optional<int> replacePromptForOperation(QXZipOperation*, const QString&) override { return 5; }
  std::optional<int> replacePromptForOperation(QXZipOperation*, const QString&, const QString&, const QString&,
                                               bool) override {
    return 5;
  }
  std::optional<int> overwritePromptForOperation(QXZipOperation*, const QString&, const QString&, const QString&) override {
    return 5;
  }
  // On the alerting thread: the retry window, modal on the main thread; Retry gives 0, anything else 5.
  std::optional<int> retryPromptForOperation(QXZipOperation*, const QString& caption, const QString& message,
                                             const QString& title) override;

 private:
  std::unique_ptr<QXRetryWindowController> retry_;
  std::unique_ptr<OperationQueue> queue_;
};

}  // namespace quova
