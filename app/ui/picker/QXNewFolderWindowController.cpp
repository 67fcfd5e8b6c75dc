/*
 * Asks for a folder name and keeps the field, the Create button and canCreate_ in step through
 * controlTextDidChange. That method runs at construction, on each edit, before createFolder
 * accepts and again after the modal run, so a name is checked on each way out.
 */
#include "ui/picker/QXNewFolderWindowController.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/picker/PickerNames.h"
#include "platform/Prompter.h"

namespace quova {

QXNewFolderWindowController::QXNewFolderWindowController(const QString& untitledFolderName, QWidget* parent)
    : QDialog(parent), name_(untitledFolderName) {
  setObjectName("NewFolderWindow");
  setWindowTitle(tr("New Folder"));
  auto* layout = new QVBoxLayout(this);
  auto* name = new QLabel(tr("Name of the new folder:"), this);
  layout->addWidget(name);
  field_ = new QLineEdit(name_, this);
  field_->setObjectName("theNewFolderNameField");
  name->setBuddy(field_);
  field_->setMinimumWidth(280);
  layout->addWidget(field_);
  auto* buttons = new QDialogButtonBox(this);
  cancel_ = buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
  create_ = buttons->addButton(tr("Create"), QDialogButtonBox::AcceptRole);
  create_->setDefault(true);
  layout->addWidget(buttons);
  // textEdited is not sent for setText, so writing the cleaned text back does not call
  // controlTextDidChange again.
  connect(field_, &QLineEdit::textEdited, this, [this] { controlTextDidChange(); });
  connect(create_, &QPushButton::clicked, this, &QXNewFolderWindowController::createFolder);
  connect(cancel_, &QPushButton::clicked, this, &QXNewFolderWindowController::cancel);
  controlTextDidChange();
  field_->selectAll();
}

void QXNewFolderWindowController::controlTextDidChange() {
  const QString typed = field_->text();
  const QString clean = picker::typedFolderName(typed);
  if (clean != typed) {
    // setText moves the cursor to the end; putting it back lets the user go on typing in the
    // middle of a name.
    const int at = field_->cursorPosition();
    field_->setText(clean);
    field_->setCursorPosition(at);
  }
  canCreate_ = picker::canCreateFolderNamed(clean);
  create_->setEnabled(canCreate_);
}

void QXNewFolderWindowController::createFolder() {
  controlTextDidChange();
  if (!canCreate_) return;
  name_ = field_->text();
  hide();
  done(QDialog::Accepted);
}

void QXNewFolderWindowController::cancel() {
  hide();
  done(QDialog::Rejected);
}

void QXNewFolderWindowController::reject() { cancel(); }

int QXNewFolderWindowController::runModal() {
  if (QWidget* w = parentWidget()) move(w->geometry().center() - rect().center());
  const int answer = Prompter::shared().runDialog(this);
  // The prompter may answer Accepted without createFolder having run, so the field is checked and
  // read again here. A name that cannot be created then counts as Cancel.
  if (answer == QDialog::Accepted) {
    controlTextDidChange();
    if (!canCreate_) return 1;
    name_ = field_->text();
    return 0;
  }
  return 1;
}

}  // namespace quova
