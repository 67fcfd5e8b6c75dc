// The four password fields of the add panels' accessory, the drop window and the scripted add and
// e-mail dialogs: a secure pair and a plain pair, the plain one shown while "show password" is on. A
// secure field sets its own value; a plain field sets both, so the two always match there. A password
// longer than 99 characters is cut to 99 with a beep (the verify field likewise), never between the
// two halves of a surrogate pair; turning "show password" on or off copies the password into the
// verify field.
#pragma once

#include <QWidget>

class QCheckBox;
class QFormLayout;
class QLineEdit;

namespace quova {

class PasswordFields : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kMaxPassword = 99;
  // The first 99 characters of a longer text, one fewer where the 99th opens a surrogate pair.
  static QString cutToLimit(const QString& text);
  explicit PasswordFields(QWidget* parent = nullptr);

  QString password() const { return password_; }
  QString verifyPassword() const { return verify_; }
  void setPassword(const QString& p);
  void setVerifyPassword(const QString& v);
  bool passwordsMatch() const { return !password_.isEmpty() && password_ == verify_; }
  bool showPassword() const { return show_; }
  void setShowPassword(bool show);
  // What typing in one of the fields does.
  void controlTextDidChange(QLineEdit* field);
  // Clears both passwords and turns "show password" off.
  void clear();

  QLineEdit* passwordField() const { return secure_; }
  QLineEdit* verifyPasswordField() const { return secureVerify_; }
  QLineEdit* visiblePasswordField() const { return plain_; }
  QLineEdit* visibleVerifyPasswordField() const { return plainVerify_; }
  QCheckBox* showPasswordButton() const { return showBox_; }

 signals:
  void passwordsMatchChanged();

 private:
  void sync();

  QString password_, verify_;
  bool show_ = false;
  QLineEdit *secure_, *secureVerify_, *plain_, *plainVerify_;
  QCheckBox* showBox_;
  QFormLayout* form_;
};

}  // namespace quova
