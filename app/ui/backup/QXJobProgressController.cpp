// The progress window and its thread-safe adapter.
#include "ui/backup/QXJobProgressController.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWindow>

#include "platform/MainThread.h"
#include "ui/backup/QXJobProgressIndicator.h"

namespace quova {

// Builds a modeless dialog that shows a run's state and percentage, and lets other threads drive
// it through an adapter. The adapter holds the window in a QPointer, so calls that reach the main
// thread after the window is gone do nothing. Cancel, Escape and closing the window end in the
// same handler, which hides the window and tells the delegate if one is set.
QXJobProgressController::QXJobProgressController(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Quova Job");
  setObjectName("QXJobProgressController");
  setModal(false);
  auto* layout = new QVBoxLayout(this);
  label_ = new QLabel(this);
  // Names in the state line may contain markup characters; plain text shows them literally.
  label_->setTextFormat(Qt::PlainText);
  label_->setMinimumWidth(360);
  label_->setTextFormat(Qt::PlainText);
  bar_ = new QXJobProgressIndicator(this);
  cancel_ = new QPushButton("Cancel", this);
  auto* row = new QHBoxLayout;
  row->addStretch();
  row->addWidget(cancel_);
  layout->addWidget(label_);
  layout->addWidget(bar_);
  layout->addLayout(row);
  connect(cancel_, &QPushButton::clicked, this, &QXJobProgressController::cancelClicked);
}

void QXJobProgressController::setCurrentState(const QString& state) { label_->setText(state); }

void QXJobProgressController::setCurrentPercent(qint64 percent) { bar_->updateProgressIndicator(double(percent)); }

void QXJobProgressController::cancelClicked() {
  hide();
  if (delegate_ != nullptr) delegate_->jobProgressControllerCancelClicked();
}

void QXJobProgressController::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  // Restoring also raises WindowStateChange; isMinimized() lets only the minimising through.
  if (event->type() == QEvent::WindowStateChange && isMinimized()) {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w != this && w->isVisible()) w->showMinimized();
  }
}

JobProgressAdapter::JobProgressAdapter() {
  MainThread::runAndWait([this] { window_ = new QXJobProgressController; });
}

JobProgressAdapter::~JobProgressAdapter() {
  // The queued call may run after this adapter is destroyed, so it captures its own QPointer and
  // not this.
  QPointer<QXJobProgressController> w = window_;
  MainThread::post([w] {
    if (w) w->deleteLater();
  });
}

void JobProgressAdapter::setDelegate(JobProgressDelegate* delegate) {
  MainThread::runAndWait([this, delegate] {
    if (window_) window_->setDelegate(delegate);
  });
}

void JobProgressAdapter::showWithState(const QString& state) {
  MainThread::runAndWait([this, state] {
    if (!window_) return;
    window_->setCurrentState(state);
    window_->show();
  });
}

void JobProgressAdapter::setCurrentState(const QString& state) {
  MainThread::runAndWait([this, state] {
    if (window_) window_->setCurrentState(state);
  });
}

void JobProgressAdapter::setCurrentPercent(int64_t percent) {
  QPointer<QXJobProgressController> w = window_;
  MainThread::post([w, percent] {
    if (w) w->setCurrentPercent(percent);
  });
}

void JobProgressAdapter::dismiss() {
  MainThread::runAndWait([this] {
    // close() on a visible QDialog would run reject(), which here counts as Cancel and notifies
    // the delegate; hide() does not.
    if (window_) window_->hide();
  });
}

}  // namespace quova
