// Only one of the two views is the dialog's content: the add view for items not all scheduled when the
// dialog was made, else the edit view, filled from the first item's record.
#include "ui/deletion/QXScheduleForDeletionConfigWindowController.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/deletion/DeletionExpiry.h"
#include "platform/Prompter.h"
#include "ui/common/QXIntOnlyTextField.h"
#include "ui/deletion/DeletionDaysRow.h"
#include "ui/deletion/DeletionPrompts.h"

namespace quova {

// Asks for a number of days and writes the resulting expiry date for one or more items, or takes
// them out of the schedule. The constructor settles once, from the helper's answers, whether all
// items are scheduled, and windowDidLoad builds the one matching view; the widgets of the other
// stay null for the dialog's life. The days row keeps the pending date, which the actions read
// through expireDate() and pass to QXScheduleForDeletionHelper item by item. An action that
// succeeds ends in accept(); one that is stopped early leaves the dialog open.
QXScheduleForDeletionConfigWindowController::QXScheduleForDeletionConfigWindowController(const DeletionNode& node,
                                                                                         QWidget* parent)
    : QXScheduleForDeletionConfigWindowController(QList<DeletionNode>{node}, parent) {}

// An empty list is replaced by one default node, so that node() and the first() calls always have
// an element. It also keeps all_of from running over an empty range, which would count as all
// scheduled.
QXScheduleForDeletionConfigWindowController::QXScheduleForDeletionConfigWindowController(
    const QList<DeletionNode>& nodes, QWidget* parent)
    : QDialog(parent), nodes_(nodes.isEmpty() ? QList<DeletionNode>{DeletionNode{}} : nodes) {
  setObjectName("QXScheduleForDeletionConfigWindowController");
  // One unscheduled item is enough for the add view: of three items with two scheduled, the result
  // is false. It must be known before windowDidLoad, which picks the view by it.
  underScheduleDeletion_ = std::all_of(nodes_.begin(), nodes_.end(), [](const DeletionNode& n) {
    return QXScheduleForDeletionHelper::hasDeletionScheduledForNode(n);
  });
  windowDidLoad();
}

int QXScheduleForDeletionConfigWindowController::showModal() { return Prompter::shared().runDialog(this); }

void QXScheduleForDeletionConfigWindowController::buildAddView() {
  addToView_ = new QWidget(this);
  addToView_->setObjectName("addToView");
  const QString what = nodes_.size() == 1 ? QString("Delete this item from your computer or cloud in:")
                                          : QString("Delete these %1 items from your computer or cloud in:")
                                                .arg(nodes_.size());
  auto* text = new QLabel(what, addToView_);
  addDays_ = new DeletionDaysRow("days (on", ")", addToView_);
  addDays_->daysField()->setObjectName("addExpireDaysTextField");
  addBtn_ = new QPushButton("Add", addToView_);
  addBtn_->setObjectName("addBtn");
  addBtn_->setDefault(true);
  auto* layout = new QVBoxLayout(addToView_);
  layout->addWidget(text);
  layout->addWidget(addDays_);
  layout->addWidget(addBtn_, 0, Qt::AlignRight);
  connect(addBtn_, &QPushButton::clicked, this, &QXScheduleForDeletionConfigWindowController::addAction);
}

void QXScheduleForDeletionConfigWindowController::buildEditView() {
  editView_ = new QWidget(this);
  editView_->setObjectName("editView");
  changeExpirationBtn_ = new QRadioButton("Delete in", editView_);
  changeExpirationBtn_->setObjectName("changeExpirationBtn");
  removeExpirationBtn_ = new QRadioButton("Remove from the deletion schedule", editView_);
  removeExpirationBtn_->setObjectName("removeExpirationBtn");
  changeExpireDateView_ = new QWidget(editView_);
  changeExpireDateView_->setObjectName("changeExpireDateView");
  changeDays_ = new DeletionDaysRow("days (on", ")", changeExpireDateView_);
  changeDays_->daysField()->setObjectName("changeExpireDaysTextField");
  auto* dateRow = new QHBoxLayout(changeExpireDateView_);
  dateRow->setContentsMargins(0, 0, 0, 0);
  dateRow->addWidget(changeDays_);
  removeExpireDateLabel_ =
      new QLabel(nodes_.size() == 1 ? "The item stays where it is." : "The items stay where they are.", editView_);
  removeExpireDateLabel_->setTextFormat(Qt::PlainText);
  removeExpireDateLabel_->setObjectName("removeExpireDateLabel");
  applyBtn_ = new QPushButton("Apply", editView_);
  applyBtn_->setObjectName("applyBtn");
  applyBtn_->setDefault(true);
  auto* layout = new QGridLayout(editView_);
  layout->addWidget(changeExpirationBtn_, 0, 0);
  layout->addWidget(changeExpireDateView_, 0, 1);
  layout->addWidget(removeExpirationBtn_, 1, 0);
  layout->addWidget(removeExpireDateLabel_, 1, 1);
  layout->addWidget(applyBtn_, 2, 1, Qt::AlignRight);
  layout->setColumnStretch(1, 1);
  // Checked before the signals are connected, so changeWindowRadioBtnAction doesn't run here and
  // the next line has to grey the remove label itself.
  changeExpirationBtn_->setChecked(true);
  removeExpireDateLabel_->setEnabled(false);
  // the options follow the chosen button however it is chosen (a click, a key, an assistive tool)
  connect(changeExpirationBtn_, &QRadioButton::toggled, this,
          &QXScheduleForDeletionConfigWindowController::changeWindowRadioBtnAction);
  // Switching from one button to the other toggles both, so the slot runs twice. That does no
  // harm, as it works from the buttons' state and not from the signal.
  connect(removeExpirationBtn_, &QRadioButton::toggled, this,
          &QXScheduleForDeletionConfigWindowController::changeWindowRadioBtnAction);
  connect(applyBtn_, &QPushButton::clicked, this, &QXScheduleForDeletionConfigWindowController::changeExpireDateAction);
}

void QXScheduleForDeletionConfigWindowController::windowDidLoad() {
  auto* layout = new QVBoxLayout(this);
  if (!underScheduleDeletion_) {
    setWindowTitle("Add to the Deletion Schedule");
    buildAddView();
    layout->addWidget(addToView_);
    // This also sets the row's pending date, so Add works at once, without any typing or stepping.
    addDays_->setDays(DeletionExpiry::kDialogDays);
    addDays_->daysField()->setFocus();
  } else {
    setWindowTitle("Change the Deletion Schedule");
    buildEditView();
    layout->addWidget(editView_);
    // The record of the first item stands for all of them. Where the others are due on different
    // days, the view doesn't show it, and applying a change gives every item the same day.
    const auto record = QXScheduleForDeletionHelper::findScheduledItemWithFullPath(
        QXScheduleForDeletionHelper::getFullPathWithNode(nodes_.first()));
    // Without a record the row starts at 0 days and keeps the label worked out from that.
    const int days = record ? record->daysLeft() : 0;
    changeDays_->setDays(days);
    // The stored day key goes in after setDays, which writes a label of its own; in the other
    // order the computed day would replace the stored one.
    if (record) changeDays_->setLabelKey(record->expireDateString());
    changeDays_->daysField()->setFocus();
  }
  // The window keeps to the size its content asks for, so the user can't resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

// Reads the row that was built; the other pointer is null. This holds because
// underScheduleDeletion_ isn't changed after the view is chosen.
QDateTime QXScheduleForDeletionConfigWindowController::expireDate() const {
  return underScheduleDeletion_ ? changeDays_->expireDate() : addDays_->expireDate();
}

void QXScheduleForDeletionConfigWindowController::addAction() {
  // In the edit view there is no add row, so the action does nothing there.
  if (!addDays_) return;
  // A text that gives no number of days ends the action before anything is written, and the dialog
  // stays open for another try.
  if (!DeletionExpiry::daysFromText(addDays_->daysField()->text())) {
    DeletionPrompts::postEmptyDaysAlert();
    return;
  }
  // Each item is asked again, because underScheduleDeletion_ is false for a mixture too. With A
  // scheduled and B not, A has its date changed and B is added, both with the same date.
  for (const DeletionNode& n : std::as_const(nodes_)) {
    if (QXScheduleForDeletionHelper::hasDeletionScheduledForNode(n))
      QXScheduleForDeletionHelper::changeDeletionScheduledForNode(n, expireDate());
    else
      QXScheduleForDeletionHelper::addDeletionScheduledForNode(n, expireDate());
  }
  accept();
}

void QXScheduleForDeletionConfigWindowController::changeWindowRadioBtnAction() {
  if (!editView_) return;
  const bool change = changeExpirationBtn_->isChecked();
  changeExpireDateView_->setEnabled(change);
  removeExpireDateLabel_->setEnabled(!change);
}

void QXScheduleForDeletionConfigWindowController::changeExpireDateAction() {
  // The public action can be called in the add view as well, where the buttons and the days row
  // used below are null.
  if (!editView_) return;
  if (!DeletionExpiry::daysFromText(changeDays_->daysField()->text())) {
    DeletionPrompts::postEmptyDaysAlert();
    return;
  }
  if (changeExpirationBtn_->isChecked()) {
    for (const DeletionNode& n : std::as_const(nodes_))
      QXScheduleForDeletionHelper::changeDeletionScheduledForNode(n, expireDate());
    accept();
    return;
  }
  // Answering no keeps the dialog open with nothing removed; only a yes reaches the loop and
  // closes it.
  if (!DeletionPrompts::confirmRemoval()) return;
  for (const DeletionNode& n : std::as_const(nodes_)) QXScheduleForDeletionHelper::deleteDeletionScheduledForNode(n);
  accept();
}

}  // namespace quova
