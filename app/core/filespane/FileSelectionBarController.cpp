// Every change emits changed(); the bar's widget shows the state again.
#include "core/filespane/FileSelectionBarController.h"

namespace quova {

// Keeps the bar's state and routes its clicks to the two blocks. The label set by
// updateMenuActionStr decides what the later calls do, so it has to be set before
// configForArchiveWithAddSupport.
void FileSelectionBarController::updateFileSelectionBar(const QString& text) {
  selectionText_ = text;
  emit changed();
}

void FileSelectionBarController::updateMenuActionStr(const QString& text) {
  segmentLabel_ = text;
  // Entering the add mode drops a way left from an earlier choice.
  if (text == "Add To Zip") addWay_ = Add;
  menuActionStr_ = text;
  emit changed();
}

void FileSelectionBarController::configForArchiveWithAddSupport(bool support) {
  if (segmentLabel_ == "Add To Zip") {
    mainSegmentEnabled_ = support;
    // This emits changed() too, so observers hear twice in the add mode.
    hideAddItems(!support);
  } else {
    mainSegmentEnabled_ = true;
  }
  emit changed();
}

void FileSelectionBarController::hideAddItems(bool hide) {
  mainItemHidden_ = updateHidden_ = freshenHidden_ = moveHidden_ = hide;
  emit changed();
}

void FileSelectionBarController::showMultiOptions(bool show, bool limit) {
  updateHidden_ = freshenHidden_ = moveHidden_ = !show;
  // With the limit, move is the one extra item still offered.
  if (show && limit) updateHidden_ = freshenHidden_ = true;
  emit changed();
}

void FileSelectionBarController::clickMainSegment() {
  if (menuActionStr_ == "Open Zip") {
    openZip();
    return;
  }
  addWay_ = Add;
  addToZip();
}

void FileSelectionBarController::chooseMainItem() {
  if (segmentLabel_ == "Add To Zip") addToZip();
  else openZip();
}

void FileSelectionBarController::addWaySelect(int way) {
  addWay_ = way;
  addToZip();
}

void FileSelectionBarController::updateDarkMode(bool dark) {
  darkMode_ = dark;
  emit changed();
}

void FileSelectionBarController::addToZip() {
  // The block takes no argument, so addWay_ must be set before this runs.
  if (block) block();
}

void FileSelectionBarController::openZip() {
  if (openArchiveblock) openArchiveblock();
}

}  // namespace quova
