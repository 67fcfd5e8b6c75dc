// The task editor: the folders to scan, the name (at most 80 characters) and description (at most 250),
// the days between runs (1 to 30), the first run's day and time, and whether sub-folders are scanned.
// Finish checks the fields, writes the task file and the task's schedule, makes the task active and
// posts "QXDFFRefreshNotification". Cloud folders come from DffFolderPicker (the cloud picker in the
// program) on the account chosen in the Add Folder menu: a cloud with several accounts has a sub-menu
// of their e-mail addresses. Runs modally through the prompter.
#pragma once

#include <QDialog>
#include <memory>

#include "core/dff/DffTaskList.h"

class QCheckBox;
class QDateEdit;
class QLineEdit;
class QAction;
class QListWidget;
class QMenu;
class QPushButton;
class QTimeEdit;

namespace quova {

class QXDuplicateFileFinderEditController : public QDialog {
  Q_OBJECT

 public:
  explicit QXDuplicateFileFinderEditController(const QStringList& existingTaskNames, QWidget* parent = nullptr);
  QXDuplicateFileFinderEditController(DffTaskPtr task, const QStringList& existingTaskNames, QWidget* parent = nullptr);
  int runModal();

  QStringList targetFolders;
  QList<CloudFileRecord> cloudFolders;
  qint64 frequency = 7;
  bool inEdit = false;

  QLineEdit* nameLabel() const { return name_; }
  QLineEdit* descriptionLabel() const { return description_; }
  QLineEdit* frequencyLabel() const { return frequency_; }
  QDateEdit* datePicker() const { return date_; }
  QTimeEdit* timePicker() const { return time_; }
  QCheckBox* recurseCheckbox() const { return recurse_; }
  QListWidget* folderListTableView() const { return folders_; }
  QMenu* addFolderMenu() const { return addMenu_; }

  void addItemsFromLocal();
  // The picker of the cloud on the account given ("": the picker's own, as for Linkora).
  void addItemsFromCloud(const QString& cloudName, const QString& accountIdentifier = QString());
  // The menu item of a cloud of several accounts: no account, no new one; one: that account; several:
  // a sub-menu with one item per account, titled with its e-mail address, and no account on the item.
  void configMenuItemWithMultiAccountSupport(QAction* item, const QString& cloudName);
  void removeAction();
  // True when the task was written (the window then closes).
  bool finishAction();
  QDateTime combinedDate() const;
  QString writtenTaskPath() const { return written_; }

 private:
  void build();
  void reloadFolders();
  void showAlert(const QString& text);

  DffTaskPtr editOperation_;
  QStringList existingTaskNames_;
  QLineEdit* name_;
  QLineEdit* description_;
  QLineEdit* frequency_;
  QDateEdit* date_;
  QTimeEdit* time_;
  QCheckBox* recurse_;
  QListWidget* folders_;
  QMenu* addMenu_;
  QString written_;
};

}  // namespace quova
