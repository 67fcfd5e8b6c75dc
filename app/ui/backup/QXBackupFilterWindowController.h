// The job's filter window: the list of filters, and the include and exclude patterns of the one chosen,
// each list with its add and delete buttons, and the sample label of the first filter. The rules live in
// BackupFilterModel; the window shows its lists, hands it each click and finished edit, shows its
// messages through the prompter and starts editing the row it asks for.
#pragma once

#include <QDialog>
#include <memory>

#include "core/backup/BackupFilterModel.h"

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace quova {

class TouchBar;

class QXBackupFilterWindowController final : public QDialog {
  Q_OBJECT

 public:
  explicit QXBackupFilterWindowController(QWidget* parent = nullptr);
  ~QXBackupFilterWindowController() override;

  BackupFilterModel& model() { return model_; }
  void updateFromBackupFile(const QList<BackupFilter>& filters);
  // Runs the window modally through the prompter; the model is written back when it closes.
  void showModal();

  QListWidget* includeList() const { return include_; }
  QListWidget* excludeList() const { return exclude_; }
  QListWidget* filterList() const { return filters_; }
  // The touch bar (only where the platform has touch bars): one OK that closes the window as its OK
  // button does. Making it clears the application's own bar.
  TouchBar* touchBar();

 private:
  void reload();
  void showMessage(const QString& message);
  void edited(BackupFilterModel::List list, QListWidgetItem* item);
  std::optional<QString> editingText(QListWidget* list) const;

  BackupFilterModel model_;
  QListWidget* filters_;
  QListWidget* include_;
  QListWidget* exclude_;
  QPushButton* deleteFilter_;
  QPushButton* deleteInclude_;
  QPushButton* deleteExclude_;
  QLabel* sample_;
  bool reloading_ = false;
  std::unique_ptr<TouchBar> touchBar_;
};

}  // namespace quova
