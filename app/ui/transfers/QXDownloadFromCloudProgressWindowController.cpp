// The window's layout and the retry prompt's two choices.
#include "ui/transfers/QXDownloadFromCloudProgressWindowController.h"

#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/documents/MainHop.h"

namespace quova {

// Shows a small parentless window with a bar that never gets a value. A download's retry question
// is answered by filling one reused retry window, hiding two of its controls and running it
// modally.
QXDownloadFromCloudProgressWindowController::QXDownloadFromCloudProgressWindowController()
    : QWidget(nullptr, Qt::Window), retry_(std::make_unique<QXRetryWindowController>()),
      queue_(std::make_unique<OperationQueue>(1)) {
  setObjectName("DownloadFromCloudProgressWindow");
  setWindowTitle("Downloading");
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel("Downloading from the cloud\u2026", this));
  auto* bar = new QProgressBar(this);
  // Equal minimum and maximum make Qt draw a busy indicator instead of a percentage.
  bar->setRange(0, 0);
  bar->setMinimumWidth(280);
  layout->addWidget(bar);
}

QXDownloadFromCloudProgressWindowController::~QXDownloadFromCloudProgressWindowController() {
  // Cancelling comes before the wait, and both run while retry_ still exists for an operation that
  // may be asking.
  queue_->cancelAllOperations();
  queue_->waitUntilAllOperationsAreFinished();
}

std::optional<int> QXDownloadFromCloudProgressWindowController::retryPromptForOperation(QXZipOperation*, const QString& caption,
                                                                                        const QString& message,
                                                                                        const QString& title) {
  // The same window serves every prompt, so an earlier apply-to-all choice is cleared first.
  retry_->resetApplyToAll();
  retry_->setTitile(title);
  retry_->setCaption(caption);
  retry_->setDetail(message);
  QXRetryWindowController* window = retry_.get();
  // The controls are hidden before showModal, so the user never sees them.
  hopAndWait([window] {
    window->applyAllButton()->hide();
    window->skipButton()->hide();
  });
  return window->showModal() == 1 ? 0 : 5;
}

}  // namespace quova
