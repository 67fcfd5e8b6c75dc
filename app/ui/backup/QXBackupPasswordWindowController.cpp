// The password sheet. Each edit of one of the four fields updates the two texts as the sheet's rules
// say, then all four fields are brought in line with them (without re-entering the edit handler).
#include "ui/backup/QXBackupPasswordWindowController.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/UserDefaults.h"
#include "ui/backup/JobTouchBarButtons.h"

namespace quova {

// Keeps a password sheet's state in two texts, a show flag and a method number, with the widgets
// as views of it. Typing, the show box and reset() change that state first and then call
// syncFields(), which fills and shows the right fields and ends by enabling or disabling the
// confirm button. Confirming hands the password to the delegate and then resets; with no delegate
// the state stays as it was typed. The method number is held twice, as chosen and as last
// confirmed, so an abandoned choice can be put back.
QXBackupPasswordWindowController::QXBackupPasswordWindowController(const QString& confirmButtonTitle, QWidget* parent)
    : QDialog(parent) {
  setWindowTitle("Password");
  setObjectName("QXBackupPasswordWindowController");
  hiddenNew_ = new QLineEdit(this);
  hiddenVerify_ = new QLineEdit(this);
  visibleNew_ = new QLineEdit(this);
  visibleVerify_ = new QLineEdit(this);
  for (QLineEdit* f : {hiddenNew_, hiddenVerify_}) f->setEchoMode(QLineEdit::Password);
  hiddenNew_->setObjectName("hiddenNewPassword");
  hiddenVerify_->setObjectName("hiddenVerifyPassword");
  visibleNew_->setObjectName("visibleNewPassword");
  visibleVerify_->setObjectName("visibleVerifyPassword");
  methods_ = new QComboBox(this);
  // The position in this list is the number kept in selectMethod_ and handed to the delegate, so
  // the order of the entries is part of their meaning.
  methods_->addItems({"256-bit AES encryption (strong)", "128-bit AES encryption", "Zip 2.0 encryption (legacy)"});
  show_ = new QCheckBox("Show password", this);
  confirm_ = new QPushButton(confirmButtonTitle.isEmpty() ? QString("Save") : confirmButtonTitle, this);
  confirm_->setDefault(true);
  cancel_ = new QPushButton("Cancel", this);

  auto* form = new QFormLayout;
  form->addRow("Password:", hiddenNew_);
  form->addRow("Password:", visibleNew_);
  form->addRow("Verify:", hiddenVerify_);
  form->addRow("Verify:", visibleVerify_);
  form->addRow("Encryption:", methods_);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(show_);
  buttons->addStretch();
  buttons->addWidget(cancel_);
  buttons->addWidget(confirm_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addLayout(buttons);

  // textEdited comes only from the user's typing, not from setText(), so filling the fields in
  // syncFields() does not come back here.
  for (QLineEdit* f : {hiddenNew_, hiddenVerify_, visibleNew_, visibleVerify_})
    connect(f, &QLineEdit::textEdited, this, [this, f] { textChanged(f); });
  connect(show_, &QCheckBox::toggled, this, &QXBackupPasswordWindowController::setShowPassword);
  connect(methods_, &QComboBox::activated, this, [this](int index) { selectMethod_ = index; });
  connect(confirm_, &QPushButton::clicked, this, &QXBackupPasswordWindowController::zipButtonClicked);
  connect(cancel_, &QPushButton::clicked, this, &QXBackupPasswordWindowController::cancelButtonClicked);

  const qint64 method = UserDefaults::standard().integerForKey("prefsEncryptionMethod");
  // A stored number outside 0 to 2, such as 7, falls back to 0. Both copies start equal, so a
  // reset before any confirmation returns to the preference.
  selectMethod_ = lastConfirmSelectMethod_ = (method >= 0 && method <= 2) ? int(method) : 0;
  methods_->setCurrentIndex(selectMethod_);
  syncFields();
}

void QXBackupPasswordWindowController::setShowPassword(bool show) {
  showPassword_ = show;
  // A shown password always matches its confirmation.
  verifyPassword_ = password_;
  // setChecked() emits toggled, which enters this method once more; by then the box agrees with
  // show, so it goes no deeper.
  if (show_->isChecked() != show) show_->setChecked(show);
  syncFields();
}

void QXBackupPasswordWindowController::textChanged(QLineEdit* field) {
  if (syncing_) return;
  if (field == hiddenNew_) password_ = field->text();
  else if (field == hiddenVerify_) verifyPassword_ = field->text();
  else if (field == visibleNew_) password_ = verifyPassword_ = field->text();
  else if (field == visibleVerify_) verifyPassword_ = password_ = field->text();
  // Both texts are cut (a shown password fills both, which must still match).
  if (password_.size() >= 100 || verifyPassword_.size() >= 100) {
    password_.truncate(99);
    verifyPassword_.truncate(99);
    QApplication::beep();
  }
  syncFields();
}

void QXBackupPasswordWindowController::syncFields() {
  syncing_ = true;
  // A field is written only when its text differs. setText() moves the cursor to the end, which
  // would disturb typing in the middle of a password.
  for (auto [f, text] : {std::pair{hiddenNew_, password_}, std::pair{visibleNew_, password_},
                         std::pair{hiddenVerify_, verifyPassword_}, std::pair{visibleVerify_, verifyPassword_}})
    if (f->text() != text) f->setText(text);
  hiddenNew_->setVisible(!showPassword_);
  hiddenVerify_->setVisible(!showPassword_);
  visibleNew_->setVisible(showPassword_);
  visibleVerify_->setVisible(showPassword_);
  // Hiding only the field would leave its "Password:" or "Verify:" label behind, so the whole form
  // row is switched.
  if (auto* form = findChild<QFormLayout*>()) {
    form->setRowVisible(hiddenNew_, !showPassword_);
    form->setRowVisible(hiddenVerify_, !showPassword_);
    form->setRowVisible(visibleNew_, showPassword_);
    form->setRowVisible(visibleVerify_, showPassword_);
  }
  syncing_ = false;
  updateConfirm();
}

void QXBackupPasswordWindowController::updateConfirm() { confirm_->setEnabled(passwordsMatch()); }

void QXBackupPasswordWindowController::zipButtonClicked() {
  // The touch bar's button also comes here, without regard to whether confirm_ is enabled.
  if (!passwordsMatch()) return;
  if (delegate_ != nullptr) {
    // The method is recorded before reset(), which copies it back into selectMethod_, and the
    // password is handed over before reset() clears it.
    lastConfirmSelectMethod_ = selectMethod_;
    delegate_->encryptWithPassword(password_, selectMethod_);
    reset();
  }
  done(1);
}

void QXBackupPasswordWindowController::cancelButtonClicked() {
  reset();
  done(0);
}

void QXBackupPasswordWindowController::closeEvent(QCloseEvent* event) {
  // QDialog's handler calls reject() on a visible dialog, and that cancels and resets again; a
  // second reset() changes nothing.
  reset();
  QDialog::closeEvent(event);
  setResult(0);
}

void QXBackupPasswordWindowController::reset() {
  // The texts are cleared before the box is unchecked, because unchecking runs setShowPassword(),
  // which copies password_ over verifyPassword_ and refreshes the fields.
  password_.clear();
  verifyPassword_.clear();
  showPassword_ = false;
  show_->setChecked(false);
  selectMethod_ = lastConfirmSelectMethod_;
  methods_->setCurrentIndex(selectMethod_);
  syncFields();
}

QXBackupPasswordWindowController::~QXBackupPasswordWindowController() = default;

TouchBar* QXBackupPasswordWindowController::touchBar() {
  if (!TouchBar::available()) return nullptr;
  if (!touchBar_) {
    touchBar_ = std::make_unique<TouchBar>("QXBackupWindowController.maintouchBar");
    const QString group = "QXBackupPasswordWindowController.groupItem";
    addJobTouchButton(*touchBar_, group + ".cancel", "Cancel", true, [this] { cancelButtonClicked(); });
    addJobTouchButton(*touchBar_, group + ".ok", confirm_->text(), true, [this] { zipButtonClicked(); });
  }
  return touchBar_.get();
}

}  // namespace quova
