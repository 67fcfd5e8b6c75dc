// The failed deletions: every entry whose deletion failed, with its reason, a check box per row, and a
// Delete button that takes the checked entries out of the schedule and out of the failures at once
// (without a question; the files and folders themselves stay). It runs modally.
#pragma once

#include <QDialog>
#include <QMap>

#include "core/deletion/DeletionCheckedRows.h"

class QPushButton;
class QTableWidget;

namespace quova {

class QXScheduleForDeletionFailedDetailWindowController : public QDialog {
  Q_OBJECT
 public:
  explicit QXScheduleForDeletionFailedDetailWindowController(QWidget* parent = nullptr);

  int showModal();
  void loadScheduledItems();
  void refresh();

  // Actions.
  void selectAllAction();
  void deleteAction();
  void closeAction() { close(); }
  void checkBoxClicked(int row);
  void rowClicked(int row) { checkBoxClicked(row); }

  const QMap<QString, QString>& scheduledItems() const { return scheduledItems_; }
  QStringList selectedItems() const { return checked_.checkedRows(); }

  QTableWidget* tableView() const { return tableView_; }
  QPushButton* deleteBtn() const { return deleteBtn_; }
  QPushButton* selectAllBtn() const { return selectAllBtn_; }

 private:
  void reloadTable();
  void selectionChanged();

  QMap<QString, QString> scheduledItems_;
  DeletionCheckedRows checked_;
  QTableWidget* tableView_;
  QPushButton *deleteBtn_, *selectAllBtn_, *closeBtn_;
};

}  // namespace quova
