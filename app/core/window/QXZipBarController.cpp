// Every change ends in changed(), which the bar's widget answers by drawing the state again.
#include "core/window/QXZipBarController.h"

#include <QApplication>

#include "core/documents/QXZipOperation.h"
#include "core/window/WindowHost.h"

namespace quova {

// disc_ is an index into this list, and setZippedSize steps to a neighbour to find a smaller or
// larger disc, so the sizes must stay in ascending order.
const QList<int>& QXZipBarController::discSizesMegaBytes() {
  static const QList<int> sizes{650, 700, 4700, 8500, 25000, 50000};
  return sizes;
}

QXZipBarController::QXZipBarController(WindowHost* collaborators, QObject* parent)
    : QObject(parent), collaborators_(collaborators) {
  discCapacity_ = bytesFromMegaBytes(discSizesMegaBytes()[disc_]);
}

void QXZipBarController::setMode(int mode) {
  // Progress leaves burnMode_ alone, so stopMonitoring can return to the mode that was
  // interrupted. This is recorded before the early return, which skips the signal when the mode is
  // unchanged.
  if (mode != Progress) burnMode_ = mode == Burn;
  if (mode == mode_) return;
  mode_ = mode;
  updateStatsVisibility();
  emit changed();
}

void QXZipBarController::startMonitoringOperation(QXZipOperation* operation, bool isCloudTransfer) {
  setMode(Progress);
  progressPercentage = 0;
  // Read before the toggle below, since afterwards the strip is showing and there would be no
  // record that it had been hidden.
  hidesAfterFinished_ = hostHidden_ && hostHidden_();
  // A weak pointer, so monitoring doesn't keep a finished operation alive.
  operation_ = operation ? operation->weak_from_this() : std::weak_ptr<Operation>();
  operationDescription = operation ? operation->caption() : QString();
  monitoring_ = true;
  if (hidesAfterFinished_ && toggleHost_) toggleHost_();
  downloading_ = isCloudTransfer;
  displayCompletedAndSum = false;
  cancelEnabled_ = true;
  emit changed();
}

void QXZipBarController::stopMonitoring() {
  // An operation's progress interrupts burn mode; only the archive view ends it.
  setMode(burnMode_ ? Burn : Status);
  // The callback is a toggle, not a hide: if the strip is already hidden again, calling it would
  // show it, so the current state is checked first.
  if (hidesAfterFinished_ && hostHidden_ && !hostHidden_() && toggleHost_) toggleHost_();
  monitoring_ = false;
  operation_.reset();
  emit changed();
}

// Cancel stays disabled until the next startMonitoringOperation. The lock keeps the operation
// alive during the call; if it has already gone, only the button changes.
void QXZipBarController::cancelOperation() {
  cancelEnabled_ = false;
  if (auto op = operation_.lock()) static_cast<QXZipOperation*>(op.get())->cancel();
  emit changed();
}

void QXZipBarController::setProgress(int64_t percent, int64_t remaining, int64_t sum) {
  progressPercentage = percent;
  remainingItemCount = remaining;
  sumOfOperateItems = sum;
  emit changed();
}

void QXZipBarController::updateStatsVisibility() {
  statsVisible_ = !(mode_ == Burn || (zipped_ == 0 && unzipped_ == 0));
}

void QXZipBarController::setUnzippedSize(uint64_t bytes) {
  unzipped_ = bytes;
  updateStatsVisibility();
  emit changed();
}

// Each call moves the disc by at most one place, and not at all after a user's choice. With 700
// selected and 600,000,000 bytes, 650 also fits, so it steps down. With 650 selected and
// 5,000,000,000 bytes, three calls pass 700 and 4700 to reach 8500. A total equal to the capacity
// counts as fitting.
void QXZipBarController::setZippedSize(uint64_t bytes) {
  zipped_ = bytes;
  updateStatsVisibility();
  const auto& sizes = discSizesMegaBytes();
  const uint64_t cap = uint64_t(bytesFromMegaBytes(sizes[disc_]));
  if (!manual_) {
    if (cap >= zipped_ && disc_ > 0 && uint64_t(bytesFromMegaBytes(sizes[disc_ - 1])) >= zipped_)
      --disc_;
    else if (cap < zipped_ && disc_ < sizes.size() - 1)
      ++disc_;
  }
  discCapacity_ = bytesFromMegaBytes(sizes[disc_]);
  emit changed();
}

// An index outside the list is ignored. A call with byUser false changes the disc but leaves an
// earlier manual choice in force.
void QXZipBarController::selectDisc(int index, bool byUser) {
  if (index < 0 || index >= discSizesMegaBytes().size()) return;
  disc_ = index;
  if (byUser) manual_ = true;
  discCapacity_ = bytesFromMegaBytes(discSizesMegaBytes()[disc_]);
  emit changed();
}

// Rounds down and isn't capped: 975,000,000 bytes on a 650 disc gives 150. A capacity of zero
// gives 0 rather than a division by zero.
int QXZipBarController::discPercentage() const {
  return discCapacity_ > 0 ? int(zipped_ * 100 / uint64_t(discCapacity_)) : 0;
}

QString QXZipBarController::discPercentageText() const {
  return QApplication::translate("ZipBar", "%1 % of a:").arg(discPercentage());
}

void QXZipBarController::burnToDisc() {
  if (zipped_ == 0) {
    burnChecked = false;
    collaborators_->beep();
    emit changed();
    return;
  }
  // The flag is cleared before the delegate runs, so the delegate sees it unset; the sheet's code
  // is passed on whatever its value.
  collaborators_->beginBurnSheet([this](int code) {
    burnChecked = false;
    if (burnDelegate) burnDelegate(code);
    emit changed();
  });
}

void QXZipBarController::changeGoBackButtonState(bool enabled) {
  goBack_ = enabled;
  emit changed();
}

void QXZipBarController::showSelectedBackground(bool selected) {
  selected_ = selected;
  emit changed();
}

void QXZipBarController::setPath(const PathBarCells& cells) {
  path_ = cells;
  emit changed();
}

}  // namespace quova
