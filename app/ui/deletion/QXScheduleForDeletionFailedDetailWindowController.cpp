// The rows are the failure dictionary's keys in its order; a delete writes the remaining failures back.
#include "ui/deletion/QXScheduleForDeletionFailedDetailWindowController.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/deletion/QXScheduleForDeletionHelper.h"
#include "platform/Prompter.h"
#include "ui/deletion/DeletionTables.h"

namespace quova {

// Lists the recorded failures and lets the user drop checked ones from the schedule. The helper's
// failure map is copied into scheduledItems_, and its keys, the paths, become the rows of
// checked_, so a row number means the same path in the table, the map and the checks. Clicks and
// Select All change only checked_, then redraw the table and the buttons. A delete changes the
// copy, writes it back and reloads all through refresh().
QXScheduleForDeletionFailedDetailWindowController::QXScheduleForDeletionFailedDetailWindowController(QWidget* parent)
    : QDialog(parent) {
  setObjectName("QXScheduleForDeletionFailedDetailWindowController");
  setWindowTitle("Failed Deletions");
  resize(620, 380);
  tableView_ = DeletionTables::make(this, {"checkbox", "location", "reason"}, {"", "Location", "Reason"},
                                    [this](int row) { rowClicked(row); });
  tableView_->setAccessibleName("Failed items");
  tableView_->setColumnWidth(2, 240);
  selectAllBtn_ = new QPushButton("Select All", this);
  selectAllBtn_->setObjectName("selectAllBtn");
  deleteBtn_ = new QPushButton("Remove from the Schedule", this);
  deleteBtn_->setObjectName("deleteBtn");
  closeBtn_ = new QPushButton("Close", this);
  closeBtn_->setObjectName("closeBtn");
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(selectAllBtn_);
  buttons->addWidget(deleteBtn_);
  buttons->addStretch();
  buttons->addWidget(closeBtn_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tableView_, 1);
  layout->addLayout(buttons);
  connect(selectAllBtn_, &QPushButton::clicked, this, &QXScheduleForDeletionFailedDetailWindowController::selectAllAction);
  connect(deleteBtn_, &QPushButton::clicked, this, &QXScheduleForDeletionFailedDetailWindowController::deleteAction);
  connect(closeBtn_, &QPushButton::clicked, this, &QXScheduleForDeletionFailedDetailWindowController::closeAction);
  refresh();
}

int QXScheduleForDeletionFailedDetailWindowController::showModal() { return Prompter::shared().runDialog(this); }

void QXScheduleForDeletionFailedDetailWindowController::loadScheduledItems() {
  scheduledItems_ = QXScheduleForDeletionHelper::failedInfo();
  // QMap gives its keys in sorted order, the same order in which reloadTable walks the map;
  // checkBoxClicked relies on that match to find the path of a row.
  checked_.setRows(scheduledItems_.keys());
}

void QXScheduleForDeletionFailedDetailWindowController::refresh() {
  // No check outlives a refresh, which is why the button's title can go straight back to "Select
  // All" below.
  checked_.clear();
  loadScheduledItems();
  reloadTable();
  selectionChanged();
  selectAllBtn_->setText("Select All");
  selectAllBtn_->setEnabled(!scheduledItems_.isEmpty());
}

void QXScheduleForDeletionFailedDetailWindowController::reloadTable() {
  // The count comes first, so that each row exists before its cells are set; surplus rows from a
  // longer list go away here.
  DeletionTables::setRowCount(tableView_, int(scheduledItems_.size()));
  int row = 0;
  for (auto it = scheduledItems_.cbegin(); it != scheduledItems_.cend(); ++it, ++row) {
    // The handler holds the row number and not the path, since the cell outlives the entry it
    // first showed.
    DeletionTables::setCheckCell(tableView_, row, checked_.isChecked(it.key()), [this, row] { checkBoxClicked(row); });
    DeletionTables::setTextCell(tableView_, row, 1, it.key(), true);
    DeletionTables::setTextCell(tableView_, row, 2, it.value(), false);
  }
}

void QXScheduleForDeletionFailedDetailWindowController::selectionChanged() { deleteBtn_->setEnabled(checked_.anyChecked()); }

void QXScheduleForDeletionFailedDetailWindowController::checkBoxClicked(int row) {
  const QStringList rows = checked_.rows();
  // A row beyond the current paths is ignored, so the lookup below can't run past the list.
  if (row < 0 || row >= rows.size()) return;
  checked_.toggle(rows[row]);
  selectAllBtn_->setText(checked_.selectButtonTitle());
  // This can run inside the check box's own click. The number of rows is unchanged, so the clicked
  // cell is updated and not destroyed under its handler.
  reloadTable();
  selectionChanged();
}

void QXScheduleForDeletionFailedDetailWindowController::selectAllAction() {
  checked_.toggleAll();
  selectAllBtn_->setText(checked_.selectButtonTitle());
  reloadTable();
  selectionChanged();
}

void QXScheduleForDeletionFailedDetailWindowController::deleteAction() {
  // The loop changes the map and the store but not checked_, so the set of paths to delete stays
  // the same throughout.
  for (const QString& path : checked_.checkedRows()) {
    scheduledItems_.remove(path);
    QXScheduleForDeletionHelper::deleteDeletionScheduledForFullPath(path);
  }
  // Written once, before refresh() reads the failures again; the other way round the removed
  // entries would come back. With three failures and two checked, one is written.
  QXScheduleForDeletionHelper::setFailedInfo(scheduledItems_);
  refresh();
}

}  // namespace quova
