// The task manager window: the tasks tab (every task with its status, schedule switch, frequency, time
// and start day; Add, Run, Edit, Delete and Undo) and the results tab (the tasks with results, their
// last run and count; Take action, Dismiss and Dismiss all). It rebuilds its lists on
// "QXDFFRefreshNotification"; closing it carries out the deletion marks. Shown application-modal,
// without blocking.
#pragma once

#include <QWidget>

#include "core/dff/DffTaskList.h"

class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableWidget;

namespace quova {

class QXHighlightBox;

class QXDuplicateFileFinderController : public QWidget {
  Q_OBJECT

 public:
  explicit QXDuplicateFileFinderController(QWidget* parent = nullptr);
  ~QXDuplicateFileFinderController() override;
  void present();

  DffTaskList& list() { return list_; }
  QTableWidget* dffTableView() const { return tasks_; }
  QTableWidget* resultTableView() const { return results_; }
  QXHighlightBox* box(const QString& name) const;
  // The frequency field of a task row.
  QLineEdit* frequencyField(int row) const;

  void refresh();
  void addAction();
  void runAction();
  void editAction();
  void deleteAction();
  void undoDeleteAction();
  void manageTabBtnAction();
  void resultTabBtnAction();
  void resultTakeAction();
  void resultDismissAction();
  void resultDismissAllAction();
  QList<int> selectedRows(QTableWidget* table) const;
  void updateTitleBtnsAfterSelectionChange();
  void updateResultTitleBtnsAfterSelectionChange();

 signals:
  void closed();

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  void fillTaskRow(int row);
  void fillTasks();
  void fillResults();
  void openEditor(const DffTaskPtr& task);
  QXHighlightBox* titleBox(const QString& name, const QString& title, void (QXDuplicateFileFinderController::*act)());

  DffTaskList list_;
  QStackedWidget* pages_;
  QTableWidget* tasks_;
  QTableWidget* results_;
  QPushButton* manageTab_;
  QPushButton* resultTab_;
  bool filling_ = false;
};

}  // namespace quova
