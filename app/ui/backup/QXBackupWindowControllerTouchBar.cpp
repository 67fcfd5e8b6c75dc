// The job wizard's touch bar. Only the buttons are items: the bar's fixed spaces have nothing to show
// or press on this platform.
#include <QPushButton>

#include "ui/backup/BackupSubfolderWindow.h"
#include "ui/backup/BackupWatermarkWindow.h"
#include "ui/backup/JobTouchBarButtons.h"
#include "ui/backup/QXBackupWindowController.h"

namespace quova {

TouchBar* QXBackupWindowController::touchBar() {
  if (!TouchBar::available()) return nullptr;
  if (touchBar_) return touchBar_.get();
  touchBar_ = std::make_unique<TouchBar>("QXBackupWindowController.maintouchBar");
  TouchBar& bar = *touchBar_;
  const QString group = "QXBackupWindowController.groupItem";
  if (showingWatermarkSetting_) {
    addJobTouchButton(bar, group, "OK", true, [w = watermarkWindow_] { w->accept(); });
  } else if (showingSubfolderSetting_) {
    addJobTouchButton(bar, group, "OK", true, [w = subfolderWindow_] { w->accept(); });
  } else {
    addJobTouchButton(bar, group + ".close", "Close", true, [this] { closeBackupWindow(); });
    addJobTouchButton(bar, group + ".back", "< Back", currentIndex_ > 0, [this] { backClicked(); });
    addJobTouchButton(bar, group + ".next", "Next >", currentIndex_ < 5, [this] { nextClicked(); });
    addJobTouchButton(bar, group + ".finish", "Finish", finish_->isEnabled(), [this] { finishClicked(); });
  }
  return touchBar_.get();
}

void QXBackupWindowController::resetTouchBar() {
  // Later: a press on the old bar may be what changed the page.
  if (TouchBar::available() && touchBar_) touchBar_.release()->deleteLater();
}

void QXBackupWindowController::closeBackupWindow() {
  if (windowShouldClose()) done(QDialog::Rejected);
}

}  // namespace quova
