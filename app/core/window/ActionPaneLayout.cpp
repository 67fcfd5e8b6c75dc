// Each rule sets only the handles the option moves; the apply button's offset depends on the
// watermark row, which always shows.
#include "core/window/ActionPaneLayout.h"

namespace quova {

namespace {
double applyTopFor(const ActionPaneOptions& o) { return o.watermark ? 35 : 4; }
}  // namespace

void ActionPaneLayout::toggleEncrypt(bool on, const ActionPaneOptions& o) {
  if (!on) {
    // Turning off closes this row's gap; the apply button's offset stays as it was.
    resizePhotosTop = 0;
    return;
  }
  resizePhotosTop = kOptionStep;
  convertImageTop = o.resizePhotos ? kOptionStep : 0;
  applyButtonTop = applyTopFor(o);
}

void ActionPaneLayout::toggleResizePhotos(bool on, const ActionPaneOptions& o) {
  if (!on) {
    convertImageTop = 0;
    return;
  }
  convertImageTop = kOptionStep;
  applyButtonTop = applyTopFor(o);
}

void ActionPaneLayout::toggleConvertImage(bool on, const ActionPaneOptions& o) {
  if (!on) {
    addWatermarkTop = 0;
    return;
  }
  addWatermarkTop = kOptionStep;
  applyButtonTop = applyTopFor(o);
}

void ActionPaneLayout::toggleAddWatermark(bool on) { applyButtonTop = on ? 35 : 3; }

void ActionPaneLayout::toggleNeedInstallFromZip(bool on) {
  increaseScrollContentHeightForInstall(on);
  shareOrSaveTop = on ? 20 : -70;
}

void ActionPaneLayout::toggleApplyAllButton(const ActionPaneOptions& o) {
  const bool none = o.countOn() == 0;
  applyAllHidden = none;
  // Encryption alone gives 38, encryption with the watermark 70.
  lineTop = none ? 5 : o.watermark ? 70 : 38;
}

void ActionPaneLayout::increaseScrollContentHeightForInstall(bool on) {
  // The flag makes a repeated call change nothing: on twice gives 372 + 90 = 462, and off without
  // an earlier on subtracts nothing.
  if (on && !expandForInstall) {
    scrollViewContentHeight += kInstallBlock;
    expandForInstall = true;
  } else if (!on && expandForInstall) {
    scrollViewContentHeight -= kInstallBlock;
    expandForInstall = false;
  }
}

void ActionPaneLayout::updateScrollFrame(const ActionPaneOptions& o) {
  const int n = o.countOn();
  // `o` must still hold the old state: with encryption and watermark on, 436 - 64 = 372; flags
  // cleared beforehand would subtract nothing.
  if (n > 0) scrollViewContentHeight -= kOptionStep * n;
}

// Convert runs after watermark, so with convert on and watermark off the apply button ends at 4;
// the other order would leave 3. The options' steps are not added to the content height here.
void ActionPaneLayout::layOut(const ActionPaneOptions& o, bool needInstallFromZip) {
  toggleEncrypt(o.encrypt, o);
  toggleResizePhotos(o.resizePhotos, o);
  toggleAddWatermark(o.watermark);
  toggleConvertImage(o.convertImage, o);
  toggleNeedInstallFromZip(needInstallFromZip);
  toggleApplyAllButton(o);
}

}  // namespace quova
