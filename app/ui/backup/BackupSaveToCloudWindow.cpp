// The sheet's controls; its pull-down offers iCloud Drive (while a Library folder is set) and the
// clouds with their accounts.
#include "ui/backup/BackupSaveToCloudWindow.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "base/shell/PanelFolders.h"
#include "ui/backup/BackupCloudMenus.h"
#include "ui/backup/JobCloudPicker.h"

namespace quova {

// Builds the sheet once and keeps its answers in values_, which the check boxes update as they are
// toggled and setValues replaces as a whole. The service and folder labels are output: showValues
// fills them from values_. Picking an entry in the pull-down leaves values_ alone; choose stores
// the pair in choice_ and ends the run with kChoosing, and the caller then collects it with
// takeChoice.
BackupSaveToCloudWindow::BackupSaveToCloudWindow(QWidget* parent) : QDialog(parent) {
  setObjectName("saveToCloudWindow");
  setWindowTitle("Save a Copy");
  auto* layout = new QVBoxLayout(this);
  enabled_ = new QCheckBox("Save a copy of the Zip file to the cloud", this);
  enabled_->setObjectName("saveToCloudCheckButton");
  layout->addWidget(enabled_);
  popup_ = new QToolButton(this);
  popup_->setObjectName("saveToCloudPopup");
  popup_->setText("Select cloud service and folder...");
  popup_->setPopupMode(QToolButton::InstantPopup);
  auto* menu = new QMenu(popup_);
  BackupCloudMenus::keepFilled(
      menu,
      [this](QMenu* m) {
        QAction* icloud = m->addAction("iCloud Drive...", this, [this] { choose("iCloud", QString()); });
        // With no iCloud Drive folder the entry stays in the menu but is greyed, so it cannot lead
        // to choose.
        icloud->setEnabled(!PanelFolders::cloudDrivePath().isEmpty());
      },
      [this](const QString& cloud, const QString& id) { choose(cloud, id); });
  popup_->setMenu(menu);
  layout->addWidget(popup_);
  auto* form = new QFormLayout;
  service_ = new QLabel(this);
  // Plain text stops Qt from detecting markup, so an account name holding "<b>" shows exactly as
  // it is spelled.
  service_->setTextFormat(Qt::PlainText);
  service_->setObjectName("cloudServiceDetailTextField");
  folder_ = new QLabel(this);
  folder_->setTextFormat(Qt::PlainText);
  folder_->setObjectName("cloudFolderDetailTextField");
  form->addRow("Service:", service_);
  form->addRow("Folder:", folder_);
  layout->addLayout(form);
  remove_ = new QCheckBox("Move the Zip file to the Trash once the copy is saved", this);
  remove_->setObjectName("removeAfterUploadCheckButton");
  overwrite_ = new QCheckBox("Replace a file of the same name", this);
  overwrite_->setObjectName("overwriteCheckButton");
  layout->addWidget(remove_);
  layout->addWidget(overwrite_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  auto* ok = new QPushButton("OK", this);
  ok->setObjectName("saveToCloudOkButton");
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  buttons->addWidget(ok);
  layout->addLayout(buttons);
  connect(enabled_, &QCheckBox::toggled, this, [this](bool on) { values_.enabled = on; });
  connect(remove_, &QCheckBox::toggled, this, [this](bool on) { values_.remove = on; });
  connect(overwrite_, &QCheckBox::toggled, this, [this](bool on) { values_.overwrite = on; });
}

QString BackupSaveToCloudWindow::serviceText(const Values& v) {
  // No cloud chosen gives an empty label; without this test serviceLabel would still return the
  // brackets of its "%1(%2)" pattern.
  return v.cloudName.isEmpty() ? QString() : JobCloudPicker::serviceLabel(v.cloudName, v.identifier);
}

void BackupSaveToCloudWindow::setValues(const Values& values) {
  values_ = values;
  showValues();
}

BackupSaveToCloudWindow::Values BackupSaveToCloudWindow::values() const { return values_; }

void BackupSaveToCloudWindow::showValues() {
  // setChecked emits toggled when the state changes, and the handler writes the same value back
  // into the box's own field, so loading does not disturb values_.
  enabled_->setChecked(values_.enabled);
  remove_->setChecked(values_.remove);
  overwrite_->setChecked(values_.overwrite);
  service_->setText(serviceText(values_));
  folder_->setText(values_.display);
}

std::optional<std::pair<QString, QString>> BackupSaveToCloudWindow::takeChoice() {
  auto c = choice_;
  // Emptied on reading, so a later run that ends with OK cannot hand out an earlier choice again.
  choice_.reset();
  return c;
}

void BackupSaveToCloudWindow::choose(const QString& cloudName, const QString& identifier) {
  // The entry of an account submenu's parent does nothing.
  if (cloudName != "iCloud" && cloudName != "Linkora" && identifier.isEmpty()) return;
  // Stored before done(), which emits finished at once, so a slot on that signal can already take
  // the choice. kChoosing is 2, apart from Rejected (0) and Accepted (1).
  choice_ = std::make_pair(cloudName, identifier);
  done(kChoosing);
}

}  // namespace quova
