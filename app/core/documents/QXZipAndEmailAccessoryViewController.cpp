// The match indicator is a label whose "image" property names the picture it shows. The photo size
// follows the pop-up's current item, however it was chosen.
#include "core/documents/QXZipAndEmailAccessoryViewController.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QVBoxLayout>

#include "core/documents/FilterPopup.h"
#include "core/documents/PasswordFields.h"
#include "platform/UserDefaults.h"

namespace quova {
namespace {
const QStringList kExtensions = {"zip", "zipx", "lha"};
const QStringList kTypes = {"com.quova.zip-archive", "com.quova.zipx-archive", "public.archive.lha"};
}  // namespace

QXZipAndEmailAccessoryViewController::QXZipAndEmailAccessoryViewController(QWidget* parent) : QWidget(parent) {
  setObjectName("ZipAndEmailAccessory");
  auto* layout = new QVBoxLayout(this);
  auto* form = form_ = new QFormLayout;
  formatPopup_ = new QComboBox(this);
  formatPopup_->setObjectName("fileTypes");
  formatPopup_->addItems({tr("Zip"), tr("Zipx"), tr("LHA")});
  connect(formatPopup_, QOverload<int>::of(&QComboBox::activated), this,
          &QXZipAndEmailAccessoryViewController::setFormatSelectionIndex);
  form->addRow(tr("Format:"), formatPopup_);
  imagePopup_ = new QComboBox(this);
  imagePopup_->setObjectName("imageSize");
  imagePopup_->addItems({tr("Full Size"), tr("Largest"), tr("Larger"), tr("Large"), tr("Medium"), tr("Small"),
                         tr("Smaller")});
  connect(imagePopup_, &QComboBox::currentIndexChanged, this,
          &QXZipAndEmailAccessoryViewController::setImageQualitySelectionIndex);
  form->addRow(tr("Photo size:"), imagePopup_);
  filters_ = new FilterPopup(this);
  filters_->setObjectName("filterSelectButton");
  useFilter_ = new QCheckBox(tr("Only files that pass the filter"), this);
  useFilter_->setObjectName("useFilter");
  useFilter_->hide();
  connect(useFilter_, &QCheckBox::toggled, this, [this](bool on) { filters_->setEnabled(on || !filterOptional_); });
  auto* filterRow = new QVBoxLayout;
  filterRow->addWidget(filters_);
  filterRow->addWidget(useFilter_);
  form->addRow(tr("Filter:"), filterRow);
  layout->addLayout(form);
  auto* encryptRow = new QHBoxLayout;
  encryptBox_ = new QCheckBox(tr("Encrypt"), this);
  connect(encryptBox_, &QCheckBox::toggled, this, &QXZipAndEmailAccessoryViewController::setEncrypt);
  encryptRow->addWidget(encryptBox_);
  match_ = new QLabel(this);
  match_->setObjectName("matchIndicator");
  encryptRow->addWidget(match_);
  encryptRow->addStretch();
  layout->addLayout(encryptRow);
  passwords_ = new PasswordFields(this);
  connect(passwords_, &PasswordFields::passwordsMatchChanged, this, &QXZipAndEmailAccessoryViewController::updateMatch);
  for (QLineEdit* f : {passwords_->passwordField(), passwords_->verifyPasswordField(), passwords_->visiblePasswordField(),
                       passwords_->visibleVerifyPasswordField()})
    connect(f, &QLineEdit::textEdited, this, &QXZipAndEmailAccessoryViewController::updateMatch);
  layout->addWidget(passwords_);
  filters_->initFilterList();
  setFormatSelectionIndex(int(UserDefaults::standard().integerForKey("prefsDefaultFormat")));
  setEncrypt(false);
}

void QXZipAndEmailAccessoryViewController::setFormatSelectionIndex(int index) {
  if (index < 0 || index >= kExtensions.size()) index = 0;
  format_ = index;
  formatPopup_->setCurrentIndex(index);
  encryptBox_->setEnabled(encryptionEnabled());
  if (setSelectedFormatIndex) setSelectedFormatIndex(index);
}

void QXZipAndEmailAccessoryViewController::setFormatSelectionByType(const QString& extension) {
  const int i = int(kExtensions.indexOf(extension.toLower()));
  if (i >= 0) setFormatSelectionIndex(i);
}

void QXZipAndEmailAccessoryViewController::setFormatShown(bool shown) { form_->setRowVisible(formatPopup_, shown); }

QString QXZipAndEmailAccessoryViewController::selectedArchiveType() const { return kTypes.value(format_); }
QString QXZipAndEmailAccessoryViewController::selectedArchiveTypeExtension() const { return kExtensions.value(format_); }

bool QXZipAndEmailAccessoryViewController::encryptionEnabled() {
  if (format_ != 2) return true;
  if (encrypt_) setEncrypt(false);
  return false;
}

void QXZipAndEmailAccessoryViewController::setEncrypt(bool on) {
  if (on && format_ == 2) on = false;
  encrypt_ = on;
  if (encryptBox_->isChecked() != on) encryptBox_->setChecked(on);
  passwords_->setEnabled(on);
  updateMatch();
}

QString QXZipAndEmailAccessoryViewController::password() const { return passwords_->password(); }
QString QXZipAndEmailAccessoryViewController::verifyPassword() const { return passwords_->verifyPassword(); }

bool QXZipAndEmailAccessoryViewController::passwordsMatch() const { return !encrypt_ || passwords_->passwordsMatch(); }

QString QXZipAndEmailAccessoryViewController::matchImage() const {
  if (!encrypt_) return {};
  return passwords_->password() == passwords_->verifyPassword() ? "pwd_ok" : "pwd_no";
}

void QXZipAndEmailAccessoryViewController::updateMatch() {
  const QString image = matchImage();
  match_->setProperty("image", image);
  const QStyle::StandardPixmap icon = image == "pwd_ok" ? QStyle::SP_DialogApplyButton : QStyle::SP_MessageBoxWarning;
  match_->setPixmap(image.isEmpty() ? QPixmap() : style()->standardIcon(icon).pixmap(16, 16));
}

void QXZipAndEmailAccessoryViewController::makePasswordTextFieldFirstResponder() {
  QLineEdit* field = passwords_->showPassword() ? passwords_->visiblePasswordField() : passwords_->passwordField();
  field->setFocus(Qt::OtherFocusReason);
}

void QXZipAndEmailAccessoryViewController::setImageQualitySelectionIndex(int index) {
  if (index < 0 || index >= imagePopup_->count()) return;
  image_ = index;
  imagePopup_->setCurrentIndex(index);
}

void QXZipAndEmailAccessoryViewController::setEnableToResizeImage(bool on) {
  resizeEnabled_ = on;
  imagePopup_->setEnabled(on);
}

int QXZipAndEmailAccessoryViewController::selectFilterIndex() const {
  if (filterOptional_ && !useFilter_->isChecked()) return -1;
  return filters_->selectFilterIndex();
}

void QXZipAndEmailAccessoryViewController::setFilterOptional(bool on) {
  filterOptional_ = on;
  useFilter_->setVisible(on);
  filters_->setEnabled(!on || useFilter_->isChecked());
}

}  // namespace quova
