// The job progress window: the state line ("Adding NAME", "Uploading NAME", ...), the image bar and
// Cancel. It is shown as an ordinary window, never modally; minimising it minimises every window of
// the application. JobProgressAdapter makes it safe to feed from the run's threads: the state line is
// set on the main thread and waited for, the bar's value is queued.
#pragma once

#include <QDialog>
#include <QPointer>

#include "core/backup/JobProgressWindow.h"

class QLabel;
class QPushButton;

namespace quova {

class QXJobProgressIndicator;

class QXJobProgressController : public QDialog {
  Q_OBJECT

 public:
  explicit QXJobProgressController(QWidget* parent = nullptr);

  void setDelegate(JobProgressDelegate* delegate) { delegate_ = delegate; }
  JobProgressDelegate* delegate() const { return delegate_; }
  QLabel* currentFileLabel() const { return label_; }
  QXJobProgressIndicator* progressIndicator() const { return bar_; }
  QPushButton* cancelButton() const { return cancel_; }

  // Main thread.
  void setCurrentState(const QString& state);
  void setCurrentPercent(qint64 percent);
  // Cancel: the window goes, then the delegate is told.
  void cancelClicked();

 protected:
  void changeEvent(QEvent* event) override;
  void reject() override { cancelClicked(); }

 private:
  QLabel* label_;
  QXJobProgressIndicator* bar_;
  QPushButton* cancel_;
  JobProgressDelegate* delegate_ = nullptr;
};

// The window as a run sees it; callable from any thread.
class JobProgressAdapter final : public JobProgressWindow {
 public:
  JobProgressAdapter();
  ~JobProgressAdapter() override;
  void setDelegate(JobProgressDelegate* delegate) override;
  void showWithState(const QString& state) override;
  void setCurrentState(const QString& state) override;
  void setCurrentPercent(int64_t percent) override;
  void dismiss() override;
  QXJobProgressController* window() const { return window_.data(); }

 private:
  QPointer<QXJobProgressController> window_;
};

}  // namespace quova
