// The window's controls.
#include "ui/backup/BackupSubfolderWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace quova {

// Lays out a check box beside a fixed list of names and an OK button that accepts the dialog; it
// holds no values of its own, so the choice is set and read through checkBox() and popup().
BackupSubfolderWindow::BackupSubfolderWindow(QWidget* parent) : QDialog(parent) {
  setObjectName("subfolderSettingWindow");
  setWindowTitle("Sub-folder");
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  check_ = new QCheckBox("Put the zip in a sub-folder named after the", this);
  check_->setObjectName("subFolderCheckBox");
  popup_ = new QComboBox(this);
  popup_->setObjectName("subFolderPopup");
  // The order fixes the indices seen through popup(): 0 weekday, 1 day of month, 2 month, 3 login
  // name.
  popup_->addItems({"Weekday", "Day of month", "Month", "Login name"});
  form->addRow(check_, popup_);
  layout->addLayout(form);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  auto* ok = new QPushButton("OK", this);
  ok->setObjectName("subFolderOkButton");
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  buttons->addWidget(ok);
  layout->addLayout(buttons);
}

}  // namespace quova
