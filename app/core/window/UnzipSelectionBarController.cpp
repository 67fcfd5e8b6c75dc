// The menu keeps seven of its eight items; the one taken out waits in tempItem_ for the other mode.
#include "core/window/UnzipSelectionBarController.h"

namespace quova {

// Holds the bar's text, mode and more-actions menu, and answers a click either by running the
// unzip block or by telling the caller which menu to open. Changing the mode leaves the menu as it
// is; the two alternatives are swapped when segment 1 is clicked or changeMoreActionMenuItem is
// called directly.
UnzipSelectionBarController::UnzipSelectionBarController(QStringList moreActionItems, QObject* parent)
    : QObject(parent), menu_(std::move(moreActionItems)) {}

void UnzipSelectionBarController::updateUnzipSelectionBar(const QString& text) {
  text_ = text;
  emit changed();
}

void UnzipSelectionBarController::setIsExpandedMode(bool expanded) {
  expanded_ = expanded;
  emit changed();
}

UnzipSelectionBarController::Click UnzipSelectionBarController::segmentButtonClick(int segment) {
  if (segment == 0) {
    if (expanded_) {
      if (unzip_) unzip_();
      return Click::Unzipped;
    }
    return Click::ShowUnzipMenu;
  }
  if (segment == 1) {
    changeMoreActionMenuItem();
    return Click::ShowMoreActionMenu;
  }
  return Click::None;
}

const QStringList& UnzipSelectionBarController::destinationMenu() {
  static const QStringList places{tr("Desktop"), tr("Downloads"), tr("Documents"), tr("The Archive's Folder"),
                                  tr("Last Unzip Folder"), tr("Choose a Folder...")};
  return places;
}

void UnzipSelectionBarController::destinationChosen(int index) {
  // The index is cast straight to Place, so destinationMenu must list its titles in the enum's
  // order.
  if (index >= 0 && index <= ChooseFolder && destination_) destination_(Place(index));
}

void UnzipSelectionBarController::moreActionChosen(const QString& title) {
  if (menu_.contains(title) && moreAction_) moreAction_(title);
}

void UnzipSelectionBarController::unzipAction() {
  if (expanded_ && unzip_) unzip_();
}

void UnzipSelectionBarController::changeMoreActionMenuItem() {
  if (menu_.size() == 8) {
    tempItem_ = menu_.takeAt(expanded_ ? 0 : 1);
    arrangedFor_ = expanded_;
  } else if (menu_.size() == 7) {
    if (expanded_ == arrangedFor_) return;
    // With alternatives A and B, A, C and a held B become A, B, C again; taking the first then
    // leaves B, C and holds A.
    menu_.insert(1, tempItem_);
    tempItem_ = menu_.takeAt(0);
    arrangedFor_ = expanded_;
  }
  emit changed();
}

}  // namespace quova
