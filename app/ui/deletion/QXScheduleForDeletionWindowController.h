// The deletion schedule's list: every scheduled entry with its full path, expiry day and days left, a
// check box per row (a click on the row toggles it too; the check boxes are the only selection), and
// the options for the checked entries: change their expiry to a number of days from today, or take them
// out of the schedule. It reads the store when made and after each change, and runs modally.
#pragma once

#include <QDateTime>
#include <QDialog>
#include <QList>

#include "core/deletion/DeletionCheckedRows.h"
#include "core/deletion/QXScheduleForDeletionTaskItem.h"

class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace quova {

class DeletionDaysRow;

class QXScheduleForDeletionWindowController : public QDialog {
  Q_OBJECT
 public:
  explicit QXScheduleForDeletionWindowController(QWidget* parent = nullptr);

  int showModal();
  void loadScheduledItems();
  void refresh();

  // Actions.
  void selectAllAction();
  void radioBtnAction();
  void applyBtnAction();
  void closeAction() { close(); }
  // A row's check box, and a click on the row.
  void checkBoxClicked(int row);
  void rowClicked(int row);
  // A new sort order by a column ("fullPath", "expireDateString", "daysLeft").
  void sortBy(const QString& key, Qt::SortOrder order);

  const QList<QXScheduleForDeletionTaskItem>& scheduledItems() const { return scheduledItems_; }
  QList<QXScheduleForDeletionTaskItem> selectedItems() const;
  QDateTime expireDate() const;
  bool selectMultiExpireDates() const { return selectMultiExpireDates_; }

  QTableWidget* tableView() const { return tableView_; }
  QGroupBox* configExpirationView() const { return configExpirationView_; }
  QWidget* changeExpirationView() const { return changeExpirationView_; }
  QRadioButton* changeExpirationBtn() const { return changeExpirationBtn_; }
  QRadioButton* removeExpirationBtn() const { return removeExpirationBtn_; }
  DeletionDaysRow* daysRow() const { return days_; }
  QLabel* removeExpirationLabel() const { return removeExpirationLabel_; }
  QPushButton* selectAllBtn() const { return selectAllBtn_; }
  QPushButton* applyBtn() const { return applyBtn_; }

 private:
  static QString keyOf(const QXScheduleForDeletionTaskItem& item);
  void reloadTable();
  void selectionChanged();
  void setOptionsEnabled(bool enabled);

  QList<QXScheduleForDeletionTaskItem> scheduledItems_;
  DeletionCheckedRows checked_;
  bool selectMultiExpireDates_ = false;

  QTableWidget* tableView_;
  QGroupBox* configExpirationView_;
  QWidget* changeExpirationView_;
  QRadioButton *changeExpirationBtn_, *removeExpirationBtn_;
  DeletionDaysRow* days_;
  QLabel* removeExpirationLabel_;
  QPushButton *selectAllBtn_, *applyBtn_, *closeBtn_;
};

}  // namespace quova
