// The fields show the stored values after every change; the beep goes through the platform.
#include "core/documents/PasswordFields.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>

#include "platform/Beep.h"

namespace quova {

// Holds one password and one verify value and shows each in two line edits, one secure and one
// plain. Typing goes through controlTextDidChange() into the setters, which store the value, call
// sync() to write it back to the fields, and emit passwordsMatchChanged(). The fields report
// textEdited, which Qt emits for user edits but not for setText(), so sync() cannot start another
// round.
PasswordFields::PasswordFields(QWidget* parent) : QWidget(parent) {
  auto* form = form_ = new QFormLayout(this);
  form->setContentsMargins(0, 0, 0, 0);
  auto field = [this](const char* name, bool secure) {
    auto* e = new QLineEdit(this);
    e->setObjectName(name);
    e->setEchoMode(secure ? QLineEdit::Password : QLineEdit::Normal);
    connect(e, &QLineEdit::textEdited, this, [this, e]() { controlTextDidChange(e); });
    return e;
  };
  secure_ = field("passwordField", true);
  secureVerify_ = field("verifyPasswordField", true);
  plain_ = field("visiblePasswordField", false);
  plainVerify_ = field("visibleVerifyPasswordField", false);
  form->addRow(tr("Password:"), secure_);
  form->addRow(tr("Verify:"), secureVerify_);
  form->addRow(tr("Password:"), plain_);
  form->addRow(tr("Verify:"), plainVerify_);
  showBox_ = new QCheckBox(tr("Show password"), this);
  showBox_->setObjectName("showPassword");
  connect(showBox_, &QCheckBox::toggled, this, &PasswordFields::setShowPassword);
  form->addRow(showBox_);
  sync();
}

void PasswordFields::setPassword(const QString& p) {
  password_ = p;
  sync();
  emit passwordsMatchChanged();
}

void PasswordFields::setVerifyPassword(const QString& v) {
  verify_ = v;
  sync();
  emit passwordsMatchChanged();
}

void PasswordFields::setShowPassword(bool show) {
  if (show_ == show) return;
  // Set before setChecked(), whose toggled signal calls this method again; that inner call then
  // finds no change and returns.
  show_ = show;
  showBox_->setChecked(show);
  setVerifyPassword(password_);
  sync();
}

void PasswordFields::clear() {
  // Comes first because it may copy password_ into verify_; between the two calls below it would
  // fill verify_ again.
  setShowPassword(false);
  setVerifyPassword(QString());
  setPassword(QString());
  sync();
}

void PasswordFields::controlTextDidChange(QLineEdit* field) {
  const QString text = field->text();
  // A plain field stores its own value first, so the sync() in between finds the typed field up to
  // date and leaves its cursor alone.
  if (field == secure_) setPassword(text);
  else if (field == secureVerify_) setVerifyPassword(text);
  else if (field == plain_) setPassword(text), setVerifyPassword(text);
  else if (field == plainVerify_) setVerifyPassword(text), setPassword(text);
  // The limit is applied here, after typing; the setters store a text of any length.
  if (password_.size() > kMaxPassword) {
    setPassword(cutToLimit(password_));
    if (field == plain_ || field == plainVerify_) setVerifyPassword(password_);
    Beep::beep();
  } else if (verify_.size() > kMaxPassword) {
    setVerifyPassword(cutToLimit(verify_));
    Beep::beep();
  }
  sync();
}

QString PasswordFields::cutToLimit(const QString& text) {
  if (text.size() <= kMaxPassword) return text;
  qsizetype n = kMaxPassword;
  // Sizes count UTF-16 units: 98 letters and one emoji make 100, unit 99 is the emoji's first
  // half, so 98 are kept.
  if (text.at(n - 1).isHighSurrogate()) --n;
  return text.left(n);
}

void PasswordFields::sync() {
  // Setting equal text again would move the cursor to the end while the user types in the middle.
  for (QLineEdit* e : {secure_, plain_})
    if (e->text() != password_) e->setText(password_);
  for (QLineEdit* e : {secureVerify_, plainVerify_})
    if (e->text() != verify_) e->setText(verify_);
  form_->setRowVisible(secure_, !show_);
  form_->setRowVisible(secureVerify_, !show_);
  form_->setRowVisible(plain_, show_);
  form_->setRowVisible(plainVerify_, show_);
}

}  // namespace quova
