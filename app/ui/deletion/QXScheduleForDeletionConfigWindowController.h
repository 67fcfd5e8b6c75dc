// The deletion schedule dialog of one item or several. For items not all scheduled it reads "Add to the
// Deletion Schedule" and adds them for a number of days (30 to start with; one already scheduled moves
// to that day); when all are scheduled it reads "Change the Deletion Schedule" and changes their day or
// takes them out. It closes after each change and runs modally.
#pragma once

#include <QDateTime>
#include <QDialog>

#include "core/deletion/QXScheduleForDeletionHelper.h"

class QLabel;
class QPushButton;
class QRadioButton;

namespace quova {

class DeletionDaysRow;

class QXScheduleForDeletionConfigWindowController : public QDialog {
  Q_OBJECT
 public:
  explicit QXScheduleForDeletionConfigWindowController(const DeletionNode& node, QWidget* parent = nullptr);
  explicit QXScheduleForDeletionConfigWindowController(const QList<DeletionNode>& nodes, QWidget* parent = nullptr);

  int showModal();

  // Actions.
  void addAction();
  void changeWindowRadioBtnAction();
  void changeExpireDateAction();

  const DeletionNode& node() const { return nodes_.first(); }
  const QList<DeletionNode>& nodes() const { return nodes_; }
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

  QList<DeletionNode> nodes_;  // never empty
  bool underScheduleDeletion_ = false;
  QWidget *addToView_ = nullptr, *editView_ = nullptr;
  DeletionDaysRow *addDays_ = nullptr, *changeDays_ = nullptr;
  QRadioButton *changeExpirationBtn_ = nullptr, *removeExpirationBtn_ = nullptr;
  QWidget* changeExpireDateView_ = nullptr;
  QLabel* removeExpireDateLabel_ = nullptr;
  QPushButton *addBtn_ = nullptr, *applyBtn_ = nullptr;
};

}  // namespace quova
