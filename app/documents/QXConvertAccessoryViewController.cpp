// The password entries are enabled only while encryption is on.
#include "documents/QXConvertAccessoryViewController.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>

#include "documents/FilterPopup.h"
#include "documents/PasswordFields.h"
#include "platform/UserDefaults.h"

namespace quova {

// Builds the convert options form and answers, from the widgets' current state, the questions its
// owner asks: archive type, picture size, filter and password. A format choice runs through
// setFormatSelectionIndex, which adjusts the encryption box before it tells the owner. The getters
// keep no copies, so their answers follow the widgets at once. encrypt() is the base that
// password() and passwordsMatch() build on.
QXConvertAccessoryViewController::QXConvertAccessoryViewController(QWidget* parent)
    : QWidget(parent),
      fileTypes_(new QComboBox(this)),
      quality_(new QComboBox(this)),
      useFilter_(new QCheckBox(tr("Only files that pass the filter"), this)),
      filter_(new FilterPopup(this)),
      encrypt_(new QCheckBox(tr("Encrypt"), this)),
      passwords_(new PasswordFields(this)) {
  setObjectName("ZipAndEmail");
  fileTypes_->setObjectName("fileTypes");
  fileTypes_->addItems({tr("Zip"), tr("Zipx"), tr("LHA")});
  quality_->setObjectName("imageQuality");
  // The item's index is the resize option: 0 keeps the pictures, 1 (2880 x 2304) to 6 (640 x 480).
  quality_->addItems({tr("Full Size"), tr("Largest"), tr("Larger"), tr("Large"), tr("Medium"), tr("Small"), tr("Smaller")});
  useFilter_->setObjectName("useFilter");
  encrypt_->setObjectName("encrypt");
  filter_->initFilterList();
  auto* form = new QFormLayout(this);
  form->addRow(tr("Format:"), fileTypes_);
  form->addRow(tr("Photos:"), quality_);
  auto* filterRow = new QHBoxLayout;
  filterRow->addWidget(useFilter_);
  filterRow->addWidget(filter_, 1);
  form->addRow(filterRow);
  form->addRow(encrypt_);
  form->addRow(passwords_);
  // A stored default outside 0 to 2 falls back to Zip, so 5 or -1 selects index 0. This runs
  // before the connections and does not call the owner.
  const qint64 format = UserDefaults::standard().integerForKey("prefsDefaultFormat");
  fileTypes_->setCurrentIndex(format >= 0 && format < 3 ? int(format) : 0);
  // Both check boxes start unchecked, and toggled fires only on a change, so the starting disabled
  // state has to be set by hand.
  passwords_->setEnabled(false);
  filter_->setEnabled(false);
  connect(useFilter_, &QCheckBox::toggled, filter_, &QWidget::setEnabled);
  connect(encrypt_, &QCheckBox::toggled, passwords_, &QWidget::setEnabled);
  // activated comes from the user's choice and not from setCurrentIndex, so the handler can set
  // the index again without calling itself.
  connect(fileTypes_, &QComboBox::activated, this, [this](int index) { setFormatSelectionIndex(index); });
  if (fileTypes_->currentIndex() == 2) encrypt_->setEnabled(false);
}

int QXConvertAccessoryViewController::formatSelectionIndex() const { return fileTypes_->currentIndex(); }

void QXConvertAccessoryViewController::setFormatSelectionIndex(int index) {
  fileTypes_->setCurrentIndex(index);
  const bool lha = index == 2;
  // Unchecking a checked box emits toggled, which also disables the password entries.
  if (lha) encrypt_->setChecked(false);
  encrypt_->setEnabled(!lha);
  if (setSelectedFormatIndex) setSelectedFormatIndex(index);
}

QString QXConvertAccessoryViewController::selectedArchiveType() const {
  switch (fileTypes_->currentIndex()) {
    case 0: return QStringLiteral("com.quova.zip-archive");
    case 1: return QStringLiteral("com.quova.zipx-archive");
    case 2: return QStringLiteral("public.archive.lha");
    default: return {};
  }
}

// value() gives an empty string for an index outside the list, such as -1 when nothing is
// selected.
QString QXConvertAccessoryViewController::selectedArchiveTypeExtension() const {
  static const QStringList kTypes{"zip", "zipx", "lha"};
  return kTypes.value(fileTypes_->currentIndex());
}

int QXConvertAccessoryViewController::imageQualitySelectionIndex() const { return quality_->currentIndex(); }

qint64 QXConvertAccessoryViewController::selectFilterIndex() const {
  return useFilter_->isChecked() ? filter_->currentIndex() : -1;
}

// The enabled test matters because setEncrypt can check the box while LHA keeps it disabled.
bool QXConvertAccessoryViewController::encrypt() const { return encrypt_->isChecked() && encrypt_->isEnabled(); }
void QXConvertAccessoryViewController::setEncrypt(bool on) { encrypt_->setChecked(on); }

// Empty both when encryption is off and when the entries do not match; passwordsMatch() tells the
// two cases apart.
QString QXConvertAccessoryViewController::password() const {
  return encrypt() && passwordsMatch() ? passwords_->password() : QString();
}

bool QXConvertAccessoryViewController::passwordsMatch() const { return !encrypt() || passwords_->passwordsMatch(); }

}  // namespace quova
