// The list shows each entry's file name (an application's without its extension, as the entry gives it).
#include "ui/window/QXInstallerPickerWindowController.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/Prompter.h"
#include "platform/Workspace.h"

namespace quova {

QXInstallerPickerWindowController::QXInstallerPickerWindowController(QWidget* parent) : QDialog(parent) {
  setObjectName("QXInstallerPickerWindowController");
  setWindowTitle(tr("Install"));
  auto* layout = new QVBoxLayout(this);
  auto* caption = new QLabel(tr("Choose the installer to install:"), this);
  layout->addWidget(caption);
  list_ = new QListWidget(this);
  list_->setObjectName("InstallerItemView");
  list_->setIconSize(QSize(32, 32));
  list_->setMinimumSize(320, 180);
  layout->addWidget(list_, 1);
  auto* row = new QHBoxLayout;
  row->addStretch();
  cancel_ = new QPushButton(tr("Cancel"), this);
  cancel_->setObjectName("cancalButton");
  install_ = new QPushButton(tr("Install"), this);
  install_->setObjectName("installerButton");
  install_->setDefault(true);
  row->addWidget(cancel_);
  row->addWidget(install_);
  layout->addLayout(row);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  // This goes to the override below, which refuses to close without a choice. Cancel uses the
  // plain reject() and needs none.
  connect(install_, &QPushButton::clicked, this, &QXInstallerPickerWindowController::accept);
  // A chosen row, not the current one a focus-in gives the list.
  connect(list_, &QListWidget::itemSelectionChanged, this, [this] {
    const QList<QListWidgetItem*> chosen = list_->selectedItems();
    const int row = chosen.isEmpty() ? -1 : list_->row(chosen.first());
    // List rows and installers_ share their indexes, since makeInstallerArray() adds one item per
    // entry in order. With nothing selected the row is -1 and the earlier choice stays.
    if (row >= 0 && row < installers_.size()) selected_ = installers_.at(row);
  });
}

void QXInstallerPickerWindowController::makeInstallerArray(const EntryList& entries) {
  installers_ = entries;
  list_->clear();
  for (const EntryPtr& e : entries) {
    const QString name = e->filename();
    // Only the icon lookup gets the lower-case name; the row shows the name as the entry gives it.
    list_->addItem(new QListWidgetItem(Workspace::iconForFile(name.toLower()), name));
  }
  // No row starts out highlighted, so the user has to pick one.
  list_->setCurrentRow(-1);
  list_->clearSelection();
}

void QXInstallerPickerWindowController::showNothingSelectedAlert() {
  Prompter::shared().runAlert({tr("Please select a installer to install"), {}, {tr("OK")}, AlertRequest::Style::Informational});
}

void QXInstallerPickerWindowController::accept() {
  if (!selected_) {
    showNothingSelectedAlert();
    // Returning without the base call keeps the dialog open.
    return;
  }
  QDialog::accept();
}

EntryPtr QXInstallerPickerWindowController::runModal() {
  for (;;) {
    if (Prompter::shared().runDialog(this) != QDialog::Accepted) return nullptr;
    // The choice is checked again because the code from runDialog() alone does not prove that one
    // was made. Without one, the alert is shown and the dialog runs again; any code but Accepted
    // ends the loop with null.
    if (selected_) return selected_;
    showNothingSelectedAlert();
  }
}

}  // namespace quova
