// What a job run needs of its progress window and its password sheet, so that the run (QtCore) does
// not depend on widgets: the window classes in widgets/ implement these, and whoever starts runs hands
// the runner a BackupWindows that makes them. Every JobProgressWindow call may come from any thread.
#pragma once

#include <QString>
#include <memory>
#include <optional>

namespace quova {

class JobProgressDelegate {
 public:
  virtual ~JobProgressDelegate() = default;
  // The user pressed Cancel (main thread).
  virtual void jobProgressControllerCancelClicked() = 0;
};

class JobProgressWindow {
 public:
  virtual ~JobProgressWindow() = default;
  // Not retained; cleared before the delegate goes.
  virtual void setDelegate(JobProgressDelegate* delegate) = 0;
  // Loads the window, sets its state line and shows it.
  virtual void showWithState(const QString& state) = 0;
  // Sets the state line; returns once it is set.
  virtual void setCurrentState(const QString& state) = 0;
  // Queues the bar's new value (a percentage) and returns at once.
  virtual void setCurrentPercent(int64_t percent) = 0;
  // Orders the window out.
  virtual void dismiss() = 0;
};

struct JobPasswordAnswer {
  QString password;
  int method = 0;  // 0 AES-256, 1 AES-128, 2 Zip 2.0
};

class BackupWindows {
 public:
  virtual ~BackupWindows() = default;
  virtual std::shared_ptr<JobProgressWindow> makeProgressWindow() = 0;
  // The password sheet with the confirm button "Encrypt", run application-modally (main thread);
  // nothing when cancelled or closed.
  virtual std::optional<JobPasswordAnswer> askPassword() = 0;
};

}  // namespace quova
