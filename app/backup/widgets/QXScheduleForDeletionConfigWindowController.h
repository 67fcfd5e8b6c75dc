// The deletion schedule dialog of one item. For an item that is not scheduled it reads "Add to the
// Deletion Schedule" and adds it for a number of days (30 to start with); for a scheduled one it reads
// "Change the Deletion Schedule" and changes its day or takes it out. It closes after each change and
// runs modally.
#pragma once

#include <QDateTime>
#include <QDialog>

#include "backup/QXScheduleForDeletionHelper.h"

class QLabel;
class QPushButton;
class QRadioButton;

namespace quova {

class DeletionDaysRow;

class QXScheduleForDeletionConfigWindowController : public QDialog {
  Q_OBJECT
 public:
  explicit QXScheduleForDeletionConfigWindowController(const DeletionNode& node, QWidget* parent = nullptr);

  int showModal();

  // Actions.
  void addAction();
  void changeWindowRadioBtnAction();
  void changeExpireDateAction();

  const DeletionNode& node() const { return node_; }
  bool underScheduleDeletion() const { return underScheduleDeletion_; }
  QDateTime expireDate() const;

  QWidget* addToView() const { return addToView_; }
  QWidget* editView() const { return editView_; }
  DeletionDaysRow* addDaysRow() const { return addDays_; }
  DeletionDaysRow* changeDaysRow() const { return changeDays_; }
  QRadioButton* changeExpirationBtn() const { return changeExpirationBtn_; }
  QRadioButton* removeExpirationBtn() const { return removeExpirationBtn_; }
  QWidget* changeExpireDateView() const { return changeExpireDateView_; }
  QLabel* removeExpireDateLabel() const { return removeExpireDateLabel_; }
  QPushButton* addButton() const { return addBtn_; }
  QPushButton* applyButton() const { return applyBtn_; }

 private:
  void buildAddView();
  void buildEditView();
  void windowDidLoad();

  DeletionNode node_;
  bool underScheduleDeletion_ = false;
  QWidget *addToView_ = nullptr, *editView_ = nullptr;
  DeletionDaysRow *addDays_ = nullptr, *changeDays_ = nullptr;
  QRadioButton *changeExpirationBtn_ = nullptr, *removeExpirationBtn_ = nullptr;
  QWidget* changeExpireDateView_ = nullptr;
  QLabel* removeExpireDateLabel_ = nullptr;
  QPushButton *addBtn_ = nullptr, *applyBtn_ = nullptr;
};

}  // namespace quova
