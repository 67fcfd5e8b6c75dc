// The list's controls follow the checked rows through the list rules; every apply writes through to the
// store and reloads from it.
#include "ui/deletion/QXScheduleForDeletionWindowController.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "core/deletion/DeletionScheduleListRules.h"
#include "core/deletion/QXScheduleForDeletionHelper.h"
#include "platform/Prompter.h"
#include "ui/common/QXIntOnlyTextField.h"
#include "ui/deletion/DeletionDaysRow.h"
#include "ui/deletion/DeletionPrompts.h"
#include "ui/deletion/DeletionTables.h"

namespace quova {

// Shows the scheduled items and changes or removes the checked ones. scheduledItems_ is a copy of
// the store in display order, and checked_ holds the same rows as keys, so both must be reordered
// together. Each change of the checks goes through selectionChanged, which has the list rules
// decide which options are enabled, what the days row shows and which radio button is chosen.
// Applying asks the rules again what to do, writes to the store through the helper, then calls
// refresh(), which drops the checks and reloads. The constructor loads the list only after the
// widgets exist, because loading and selectionChanged use them.
QXScheduleForDeletionWindowController::QXScheduleForDeletionWindowController(QWidget* parent) : QDialog(parent) {
  setObjectName("QXScheduleForDeletionWindowController");
  setWindowTitle("Deletion Schedule");
  resize(640, 440);

  tableView_ = DeletionTables::make(this, {"checkbox", "fullPath", "expireDateString", "daysLeft"},
                                    {"", "Location", "Deletion Date", "Days Left"}, [this](int row) { rowClicked(row); });
  tableView_->setAccessibleName("Scheduled items");
  tableView_->horizontalHeader()->setSortIndicatorShown(true);
  // Column -1 means no sort arrow. It is set before the signal is connected, so the list opens in
  // the store's order without a sort.
  tableView_->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
  tableView_->horizontalHeader()->setSectionsClickable(true);
  connect(tableView_->horizontalHeader(), &QHeaderView::sortIndicatorChanged, this, [this](int column, Qt::SortOrder order) {
    const QString key = DeletionTables::identifier(tableView_, column);
    // The check-box column has nothing to sort by, and a column without an identifier gives an
    // empty key; both leave the order as it is.
    if (!key.isEmpty() && key != "checkbox") sortBy(key, order);
  });

  selectAllBtn_ = new QPushButton("Select All", this);
  selectAllBtn_->setObjectName("selectAllBtn");

  configExpirationView_ = new QGroupBox("For the checked items", this);
  configExpirationView_->setObjectName("configExpirationView");
  changeExpirationBtn_ = new QRadioButton("Delete in", configExpirationView_);
  changeExpirationBtn_->setObjectName("changeExpirationBtn");
  removeExpirationBtn_ = new QRadioButton("Remove from the deletion schedule", configExpirationView_);
  removeExpirationBtn_->setObjectName("removeExpirationBtn");
  changeExpirationView_ = new QWidget(configExpirationView_);
  changeExpirationView_->setObjectName("changeExpirationView");
  days_ = new DeletionDaysRow("days, on", QString(), changeExpirationView_);
  removeExpirationLabel_ = new QLabel("The files and folders stay where they are.", configExpirationView_);
  removeExpirationLabel_->setTextFormat(Qt::PlainText);
  removeExpirationLabel_->setObjectName("removeExpirationLabel");
  applyBtn_ = new QPushButton("Apply", configExpirationView_);
  applyBtn_->setObjectName("applyBtn");
  closeBtn_ = new QPushButton("Close", this);
  closeBtn_->setObjectName("closeBtn");

  auto* changeRow = new QHBoxLayout(changeExpirationView_);
  changeRow->setContentsMargins(0, 0, 0, 0);
  changeRow->addWidget(days_);
  auto* options = new QGridLayout(configExpirationView_);
  options->addWidget(changeExpirationBtn_, 0, 0);
  options->addWidget(changeExpirationView_, 0, 1);
  options->addWidget(removeExpirationBtn_, 1, 0);
  options->addWidget(removeExpirationLabel_, 1, 1);
  options->addWidget(applyBtn_, 2, 1, Qt::AlignRight);
  options->setColumnStretch(1, 1);

  auto* top = new QHBoxLayout;
  top->addWidget(selectAllBtn_);
  top->addStretch();
  auto* bottom = new QHBoxLayout;
  bottom->addStretch();
  bottom->addWidget(closeBtn_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(tableView_, 1);
  layout->addWidget(configExpirationView_);
  layout->addLayout(bottom);

  connect(selectAllBtn_, &QPushButton::clicked, this, &QXScheduleForDeletionWindowController::selectAllAction);
  // the options follow the chosen button however it is chosen (a click, a key, an assistive tool)
  connect(changeExpirationBtn_, &QRadioButton::toggled, this, &QXScheduleForDeletionWindowController::radioBtnAction);
  connect(removeExpirationBtn_, &QRadioButton::toggled, this, &QXScheduleForDeletionWindowController::radioBtnAction);
  connect(applyBtn_, &QPushButton::clicked, this, &QXScheduleForDeletionWindowController::applyBtnAction);
  connect(closeBtn_, &QPushButton::clicked, this, &QXScheduleForDeletionWindowController::closeAction);

  loadScheduledItems();
  reloadTable();
  // With nothing checked yet, this puts the options and radio buttons into the state the rules
  // give for an empty choice.
  selectionChanged();
}

int QXScheduleForDeletionWindowController::showModal() { return Prompter::shared().runDialog(this); }

QString QXScheduleForDeletionWindowController::keyOf(const QXScheduleForDeletionTaskItem& item) {
  // The key joins path and day with a control character that is unlikely in a path, so the two
  // parts don't run together. The same path with another expiry day is a different key, so a key
  // taken before a date change no longer matches the item after it.
  return item.fullPath + QChar(0x1f) + item.expireDateString();
}

void QXScheduleForDeletionWindowController::loadScheduledItems() {
  scheduledItems_ = QXScheduleForDeletionHelper::allScheduledItems();
  QStringList keys;
  for (const auto& item : scheduledItems_) keys << keyOf(item);
  // The keys go in with the same order as scheduledItems_, one for each row.
  checked_.setRows(keys);
  selectAllBtn_->setEnabled(!scheduledItems_.isEmpty());
}

void QXScheduleForDeletionWindowController::refresh() {
  // The checks are dropped before the reload, so selectionChanged then sees an empty choice and
  // the title can be reset without asking checked_.
  checked_.clear();
  loadScheduledItems();
  reloadTable();
  selectionChanged();
  selectAllBtn_->setText("Select All");
  selectAllBtn_->setEnabled(!scheduledItems_.isEmpty());
}

// Returns copies in display order. They remain usable after scheduledItems_ is sorted or reloaded.
QList<QXScheduleForDeletionTaskItem> QXScheduleForDeletionWindowController::selectedItems() const {
  QList<QXScheduleForDeletionTaskItem> out;
  for (const auto& item : scheduledItems_)
    if (checked_.isChecked(keyOf(item))) out << item;
  return out;
}

QDateTime QXScheduleForDeletionWindowController::expireDate() const { return days_->expireDate(); }

void QXScheduleForDeletionWindowController::reloadTable() {
  DeletionTables::setRowCount(tableView_, int(scheduledItems_.size()));
  for (int row = 0; row < scheduledItems_.size(); ++row) {
    const auto& item = scheduledItems_[row];
    // The row number is looked up in scheduledItems_ at click time. After a sort, the cell of row
    // 0 still reports 0 and so toggles whichever item is now first.
    DeletionTables::setCheckCell(tableView_, row, checked_.isChecked(keyOf(item)), [this, row] { checkBoxClicked(row); });
    DeletionTables::setTextCell(tableView_, row, 1, item.fullPath, true);
    DeletionTables::setTextCell(tableView_, row, 2, item.expireDateString(), false);
    DeletionTables::setTextCell(tableView_, row, 3, QString::number(item.daysLeft()), false);
  }
}

void QXScheduleForDeletionWindowController::checkBoxClicked(int row) {
  // Guards the index below against a row the list doesn't have.
  if (row < 0 || row >= scheduledItems_.size()) return;
  checked_.toggle(keyOf(scheduledItems_[row]));
  selectAllBtn_->setText(checked_.selectButtonTitle());
  // The reload runs within the cell's own click, which works because the row count is unchanged
  // and the cells are reused.
  reloadTable();
  selectionChanged();
}

void QXScheduleForDeletionWindowController::rowClicked(int row) { checkBoxClicked(row); }

void QXScheduleForDeletionWindowController::selectAllAction() {
  checked_.toggleAll();
  selectAllBtn_->setText(checked_.selectButtonTitle());
  reloadTable();
  selectionChanged();
}

void QXScheduleForDeletionWindowController::sortBy(const QString& key, Qt::SortOrder order) {
  auto less = [&key](const QXScheduleForDeletionTaskItem& a, const QXScheduleForDeletionTaskItem& b) {
    // Compared as numbers: as text, "10" would come before "9". The day strings below are compared
    // as text, and any other key sorts by path.
    if (key == "daysLeft") return a.daysLeft() < b.daysLeft();
    if (key == "expireDateString") return a.expireDateString() < b.expireDateString();
    return a.fullPath < b.fullPath;
  };
  std::stable_sort(scheduledItems_.begin(), scheduledItems_.end(), less);
  // Descending is the ascending result turned round, so ties turn round too: A and B, both with 5
  // days left, come out as B, A.
  if (order == Qt::DescendingOrder) std::reverse(scheduledItems_.begin(), scheduledItems_.end());
  QStringList keys;
  for (const auto& item : scheduledItems_) keys << keyOf(item);
  // checked_ gets the new order, so that its rows match the table again. The keys themselves are
  // the same, so the options need no update.
  checked_.setRows(keys);
  reloadTable();
}

void QXScheduleForDeletionWindowController::setOptionsEnabled(bool enabled) {
  // findChildren goes through all levels, so this sets the radio buttons, labels and Apply as well
  // as the field and stepper inside the days row.
  for (QWidget* w : configExpirationView_->findChildren<QWidget*>()) w->setEnabled(enabled);
}

void QXScheduleForDeletionWindowController::selectionChanged() {
  QList<int> daysLeft;
  for (const auto& item : selectedItems()) daysLeft << item.daysLeft();
  const DeletionListControls c = DeletionScheduleListRules::controlsFor(daysLeft);
  // The blanket setting comes first; the lines further down narrow it for single options and would
  // be undone if it came later.
  setOptionsEnabled(c.enabled);
  selectMultiExpireDates_ = c.multipleDays;
  // With nothing checked the days row keeps its last number, as there is no item to take one from.
  if (!daysLeft.isEmpty()) {
    // Sets field, stepper and label together. For several different days the next lines then
    // replace the text and clear the label, so they have to follow this call.
    days_->setDays(c.stepperValue);
    if (c.multipleDays) {
      days_->daysField()->setText(c.daysText);
      days_->clearLabel();
    }
  }
  changeExpirationView_->setEnabled(c.enabled && c.dateOptionsEnabled);
  // Enabling a parent in Qt doesn't revive a child that was disabled by its own call, as
  // setOptionsEnabled does, so each child is set as well.
  for (QWidget* w : changeExpirationView_->findChildren<QWidget*>()) w->setEnabled(c.enabled && c.dateOptionsEnabled);
  changeExpirationBtn_->setEnabled(c.enabled && c.changeOptionEnabled);
  {
    // shown as the rules have it, not as a choice of the user's
    const QSignalBlocker change(changeExpirationBtn_), remove(removeExpirationBtn_);
    // Both calls are needed: a checked button of an exclusive pair ignores setChecked(false), so
    // when remove is to be chosen, it is the second call that switches the pair. With the signals
    // blocked, radioBtnAction doesn't run, and the label is set by hand below.
    changeExpirationBtn_->setChecked(c.changeChosen);
    removeExpirationBtn_->setChecked(!c.changeChosen);
  }
  // The remove label reads as active only while the remove option is chosen.
  removeExpirationLabel_->setEnabled(c.enabled && !c.changeChosen);
}

void QXScheduleForDeletionWindowController::radioBtnAction() {
  const bool change = changeExpirationBtn_->isChecked();
  removeExpirationLabel_->setEnabled(!change);
  // With several different days among the checked items, the date options stay disabled even when
  // "Delete in" is chosen.
  const bool dateOptions = change && !selectMultiExpireDates_;
  changeExpirationView_->setEnabled(dateOptions);
  // The children are set one by one for the same reason as in selectionChanged.
  for (QWidget* w : changeExpirationView_->findChildren<QWidget*>()) w->setEnabled(dateOptions);
}

void QXScheduleForDeletionWindowController::applyBtnAction() {
  // Taken before anything is written, so the loops below work through a fixed list whatever
  // happens to the store.
  const QList<QXScheduleForDeletionTaskItem> checked = selectedItems();
  switch (DeletionScheduleListRules::applyFor(changeExpirationBtn_->isChecked(), selectMultiExpireDates_,
                                              days_->daysField()->text())) {
    case DeletionListApply::AskRemove:
      // A no leaves the checks, the options and the store as they were, so the user can go on from
      // there.
      if (!DeletionPrompts::confirmRemoval()) return;
      for (const auto& item : checked) QXScheduleForDeletionHelper::deleteDeletionScheduledForFullPath(item.fullPath);
      refresh();
      return;
    // Nothing is written in this case, but the checks are still cleared and the list is read
    // again.
    case DeletionListApply::RefreshOnly:
      refresh();
      return;
    // The checks are kept here, so the user can fill in the days and apply again.
    case DeletionListApply::EmptyDays:
      DeletionPrompts::postEmptyDaysAlert();
      return;
    case DeletionListApply::Change:
      // Every checked item gets the one pending date of the days row. refresh() waits until the
      // loop is done, then shows the new days from the store.
      for (const auto& item : checked) QXScheduleForDeletionHelper::changeDeletionScheduledForItem(item, expireDate());
      refresh();
      return;
  }
}

}  // namespace quova
