// Plain state with one change signal.
#include "core/filespane/QXExpandedBarController.h"

namespace quova {

void QXExpandedBarController::setActiveNodeName(const QString& name) {
  activeNodeName_ = name;
  emit changed();
}

// Both values are stored before the one signal, so a listener that reads the bar finds cells and
// hidden flag that belong together.
void QXExpandedBarController::setPathCells(const QStringList& cells, bool hidden) {
  pathCells_ = cells;
  pathBarHidden_ = hidden;
  emit changed();
}

void QXExpandedBarController::showSelectedBackground(bool selected) {
  if (!selected && maxButtonHidden_) return;
  selected_ = selected;
  emit changed();
}

void QXExpandedBarController::hideTheMaxZipImageView() { setMaxMode(false); }

void QXExpandedBarController::setMaxMode(bool maximised) {
  // maxImageHidden() is the negation of this flag, so one assignment swaps the button and the
  // image.
  maxButtonHidden_ = maximised;
  emit changed();
}

}  // namespace quova
