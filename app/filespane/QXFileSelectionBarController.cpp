// Every change emits changed(); the bar's widget shows the state again.
#include "filespane/QXFileSelectionBarController.h"

namespace quova {

// Keeps the state of the selection bar and turns clicks into one of two callbacks, block for
// adding and openArchiveblock for opening. updateMenuActionStr() sets the texts that later calls
// compare, so it has to run before configForArchiveWithAddSupport() and the clicks. addWay_ is
// stored before block runs.
void QXFileSelectionBarController::updateFileSelectionBar(const QString& text) {
  selectionText_ = text;
  emit changed();
}

void QXFileSelectionBarController::updateMenuActionStr(const QString& text) {
  segmentLabel_ = text;
  if (text == "Add To Zip") addWay_ = Add;
  menuActionStr_ = text;
  emit changed();
}

void QXFileSelectionBarController::configForArchiveWithAddSupport(bool support) {
  if (segmentLabel_ == "Add To Zip") {
    mainSegmentEnabled_ = support;
    hideAddItems(!support);
  } else {
    mainSegmentEnabled_ = true;
  }
  emit changed();
}

void QXFileSelectionBarController::hideAddItems(bool hide) {
  mainItemHidden_ = updateHidden_ = freshenHidden_ = moveHidden_ = hide;
  emit changed();
}

void QXFileSelectionBarController::showMultiOptions(bool show, bool limit) {
  updateHidden_ = freshenHidden_ = moveHidden_ = !show;
  // With a limit only Move stays visible of the three.
  if (show && limit) updateHidden_ = freshenHidden_ = true;
  emit changed();
}

void QXFileSelectionBarController::clickMainSegment() {
  if (menuActionStr_ == "Open Zip") {
    openZip();
    return;
  }
  addWay_ = Add;
  addToZip();
}

void QXFileSelectionBarController::chooseMainItem() {
  // Unlike clickMainSegment(), this leaves addWay_ at the way chosen last.
  if (segmentLabel_ == "Add To Zip") addToZip();
  else openZip();
}

void QXFileSelectionBarController::addWaySelect(int way) {
  addWay_ = way;
  addToZip();
}

void QXFileSelectionBarController::updateDarkMode(bool dark) {
  darkMode_ = dark;
  emit changed();
}

void QXFileSelectionBarController::addToZip() {
  // An unset callback makes the click do nothing.
  if (block) block();
}

void QXFileSelectionBarController::openZip() {
  if (openArchiveblock) openArchiveblock();
}

}  // namespace quova
