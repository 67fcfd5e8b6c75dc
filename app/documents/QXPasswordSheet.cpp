// A small form: title, message, the file's name, the field and the two buttons.
#include "documents/QXPasswordSheet.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "documents/DocumentStrings.h"

namespace quova {

// Lays out one password form in two variants and leaves the outcome to QDialog's accept and
// reject. The confirmation flag picks the object name and decides whether the show-password box
// exists. The typed text lives in the line edit alone, while the file name is kept both as a
// string and in its label.
QXPasswordSheet::QXPasswordSheet(bool confirmation, QWidget* parent) : QDialog(parent) {
  setObjectName(confirmation ? "PasswordConfirmationSheet" : "PasswordSheet");
  auto* layout = new QVBoxLayout(this);
  titleLabel_ = new QLabel(localizedString("Enter password"), this);
  titleLabel_->setObjectName("titleLabel");
  messageLabel_ = new QLabel(localizedString("This archive is protected by a password."), this);
  messageLabel_->setObjectName("messagelabel");
  currentFileNameLabel_ = new QLabel(this);
  currentFileNameLabel_->setObjectName("currentFileNameLabel");
  field_ = new QLineEdit(this);
  field_->setObjectName("password");
  field_->setEchoMode(QLineEdit::Password);
  field_->setMaxLength(kMaxPasswordLength);
  // textEdited reports the user's edits but not setText, so filling the field from code is silent.
  // The beep already comes when the text reaches the 99th character.
  connect(field_, &QLineEdit::textEdited, this, [this](const QString& text) {
    if (text.size() >= kMaxPasswordLength) QApplication::beep();
  });
  layout->addWidget(titleLabel_);
  layout->addWidget(messageLabel_);
  layout->addWidget(currentFileNameLabel_);
  layout->addWidget(field_);
  // In the plain form show_ stays null, so code that uses it has to check first.
  if (confirmation) {
    show_ = new QCheckBox(localizedString("Show password"), this);
    show_->setObjectName("showPassword");
    connect(show_, &QCheckBox::toggled, this,
            [this](bool on) { field_->setEchoMode(on ? QLineEdit::Normal : QLineEdit::Password); });
    layout->addWidget(show_);
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
}

QString QXPasswordSheet::password() const { return field_->text(); }
// Longer text is cut to its first 99 characters, so a 120-character password loses its last 21.
void QXPasswordSheet::setPassword(const QString& password) { field_->setText(password.left(kMaxPasswordLength)); }
void QXPasswordSheet::setFileName(const QString& fileName) {
  fileName_ = fileName;
  currentFileNameLabel_->setText(fileName);
}

}  // namespace quova
