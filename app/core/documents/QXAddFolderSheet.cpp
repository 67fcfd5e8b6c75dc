// The field sets the name as it is typed; the reason shows in red under it.
#include "core/documents/QXAddFolderSheet.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/documents/EntryNameRules.h"
#include "core/documents/QXZipArchive.h"
#include "platform/Prompter.h"

namespace quova {

QXAddFolderSheet::QXAddFolderSheet(QWidget* parent) : QDialog(parent) {
  setObjectName("addFolderSheet");
  setWindowTitle(tr("New Folder"));
  auto* layout = new QVBoxLayout(this);
  auto* name = new QLabel(tr("Name of the new folder:"), this);
  layout->addWidget(name);
  field_ = new QLineEdit(this);
  field_->setObjectName("folderNameField");
  name->setBuddy(field_);
  field_->setMinimumWidth(280);
  layout->addWidget(field_);
  errorLabel_ = new QLabel(this);
  errorLabel_->setObjectName("errorMessage");
  // Plain text shows a reason as it is written, so a "<" in it is not taken for markup.
  errorLabel_->setTextFormat(Qt::PlainText);
  errorLabel_->setStyleSheet("color: #c62828;");
  errorLabel_->setWordWrap(true);
  layout->addWidget(errorLabel_);
  auto* buttons = new QDialogButtonBox(this);
  cancel_ = buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
  ok_ = buttons->addButton(tr("OK"), QDialogButtonBox::AcceptRole);
  ok_->setDefault(true);
  // OK has to start disabled here: the field is empty, and setFolderName returns early for a name
  // equal to the stored one, so nothing else would switch it off before the first keystroke.
  ok_->setEnabled(false);
  layout->addWidget(buttons);
  connect(field_, &QLineEdit::textChanged, this, &QXAddFolderSheet::setFolderName);
  connect(ok_, &QPushButton::clicked, this, &QXAddFolderSheet::okClicked);
  connect(cancel_, &QPushButton::clicked, this, &QXAddFolderSheet::cancelClicked);
}

void QXAddFolderSheet::setFolderName(const QString& name) {
  // This ends the loop between field and sheet. Called from code with "Docs", setText below emits
  // textChanged, which calls back in with "Docs"; name_ already holds it, so the delegate is not
  // asked twice. name_ must therefore be stored before setText.
  if (name == name_) return;
  QString reason;
  ++checks_;
  // Without a delegate no name is refused here; formIsValid still applies its own rules.
  const bool valid = !delegate_ || delegate_->isNewFolderNameValid(name, parent_, &reason);
  error_ = valid ? QString() : reason;
  name_ = name;
  if (field_->text() != name) field_->setText(name);
  errorLabel_->setText(error_);
  ok_->setEnabled(formIsValid());
}

bool QXAddFolderSheet::formIsValid() const { return EntryNameRules::addFolderFormIsValid(name_, error_); }

void QXAddFolderSheet::beginSheetModalForArchive(QXZipArchive* archive) {
  field_->setFocus();
  Prompter::shared().beginDialogSheet(archive ? archive->windowForSheet() : nullptr, this,
                                      [this](int code) { newFolderSheetDidEnd(code); });
}

// Runs for OK and Cancel alike, and the delegate is told in both cases, so it has to look at the
// return code before making a folder.
void QXAddFolderSheet::newFolderSheetDidEnd(int returnCode) {
  // A scripted or forced accept of a name the form refuses makes nothing.
  returnCode_ = returnCode == QDialog::Accepted && formIsValid() ? 1 : 0;
  if (delegate_) delegate_->addFolderSheetDismissed(parent_, name_, returnCode_);
}

}  // namespace quova
