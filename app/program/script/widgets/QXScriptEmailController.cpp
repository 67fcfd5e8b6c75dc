// The photo sizes are the e-mail operation's codes: 0 full size, then the six steps from the largest.
#include "program/script/widgets/QXScriptEmailController.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/documents/FilterPopup.h"
#include "core/documents/PasswordFields.h"
#include "platform/Prompter.h"
#include "platform/UserDefaults.h"

namespace quova {
namespace {
const QStringList kTypes = {"zip", "zipx", "lha"};
}

QXScriptEmailController::QXScriptEmailController(QWidget* parent) : QDialog(parent) {
  setObjectName("ScriptEmailDialog");
  setWindowTitle(tr("Email"));
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  formatPopup_ = new QComboBox(this);
  formatPopup_->addItems(kTypes);
  connect(formatPopup_, QOverload<int>::of(&QComboBox::activated), this, &QXScriptEmailController::setFormatSelectionIndex);
  form->addRow(tr("Format:"), formatPopup_);
  imagePopup_ = new QComboBox(this);
  imagePopup_->addItems({tr("Full Size"), tr("Largest"), tr("Larger"), tr("Large"), tr("Medium"), tr("Small"),
                         tr("Smaller")});
  connect(imagePopup_, QOverload<int>::of(&QComboBox::activated), this, &QXScriptEmailController::setImageSelectionIndex);
  imageRow_ = imagePopup_;
  form->addRow(tr("Photo size:"), imagePopup_);
  filters_ = new FilterPopup(this);
  filters_->setStoresScriptFilter(true);
  form->addRow(tr("Filter:"), filters_);
  layout->addLayout(form);
  encryptBox_ = new QCheckBox(tr("Encrypt"), this);
  connect(encryptBox_, &QCheckBox::toggled, this, &QXScriptEmailController::setEncrypt);
  layout->addWidget(encryptBox_);
  passwords_ = new PasswordFields(this);
  layout->addWidget(passwords_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  auto* cancelButton = new QPushButton(tr("Cancel"), this);
  auto* composeButton = new QPushButton(tr("Compose"), this);
  composeButton->setDefault(true);
  connect(cancelButton, &QPushButton::clicked, this, &QXScriptEmailController::cancel);
  connect(composeButton, &QPushButton::clicked, this, &QXScriptEmailController::compose);
  buttons->addWidget(cancelButton);
  buttons->addWidget(composeButton);
  layout->addLayout(buttons);
  setHasImages(false);
  filters_->initFilterList();
}

QString QXScriptEmailController::type() const { return kTypes.value(format_, "zip"); }
QString QXScriptEmailController::password() const { return passwords_->password(); }
bool QXScriptEmailController::passwordsMatch() const { return passwords_->passwordsMatch(); }

void QXScriptEmailController::setFormatSelectionIndex(int index) {
  if (index < 0 || index >= kTypes.size()) return;
  format_ = index;
  formatPopup_->setCurrentIndex(index);
  encryptBox_->setEnabled(encryptionEnabled());
}

bool QXScriptEmailController::encryptionEnabled() {
  if (format_ != 2) return true;
  if (encrypt_) setEncrypt(false);
  return false;
}

void QXScriptEmailController::setEncrypt(bool on) {
  encrypt_ = on;
  if (encryptBox_->isChecked() != on) encryptBox_->setChecked(on);
}

void QXScriptEmailController::setHasImages(bool has) {
  hasImages_ = has;
  imageRow_->setEnabled(has);
}

void QXScriptEmailController::setImageSelectionIndex(int index) {
  image_ = index;
  imagePopup_->setCurrentIndex(index);
}

bool QXScriptEmailController::chooseOptionsForEmail() {
  const int code = Prompter::shared().runDialog(this);
  hide();
  return code == QDialog::Accepted;
}

void QXScriptEmailController::compose() {
  if (encrypt_ && !passwordsMatch()) return;
  accept();
}

void QXScriptEmailController::cancel() {
  UserDefaults::standard().setInteger("ScriptSelectFilter", -1);
  reject();
}

}  // namespace quova
