// The wizard's sub-folder window: whether the zip goes into a sub-folder of its folder and how the
// sub-folder is named (weekday, day of month, month, login name), closed with OK. The wizard connects
// its controls to the job's settings.
#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;

namespace quova {

class BackupSubfolderWindow final : public QDialog {
  Q_OBJECT

 public:
  explicit BackupSubfolderWindow(QWidget* parent = nullptr);
  QCheckBox* checkBox() const { return check_; }
  QComboBox* popup() const { return popup_; }

 private:
  QCheckBox* check_ = nullptr;
  QComboBox* popup_ = nullptr;
};

}  // namespace quova
