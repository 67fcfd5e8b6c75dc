// The job's password sheet: the password typed twice (in hidden fields, or in plain ones while "Show
// password" is on, where one typed value fills both), the encryption method, and Confirm and Cancel.
// Confirm does nothing until both texts are equal and not empty; a password holds at most 99
// characters (a 100th is cut and beeps). With a delegate the confirmed password goes to it and the
// sheet is reset; without one (the runner) the password and method stay for the caller to read.
// Cancel or closing resets the sheet and restores the last confirmed method.
#pragma once

#include <QDialog>
#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace quova {

class TouchBar;

class QXBackupPasswordDelegate {
 public:
  virtual ~QXBackupPasswordDelegate() = default;
  virtual void encryptWithPassword(const QString& password, int method) = 0;
};

class QXBackupPasswordWindowController : public QDialog {
  Q_OBJECT

 public:
  // The confirm button's title ("Save" when empty).
  explicit QXBackupPasswordWindowController(const QString& confirmButtonTitle = QString(), QWidget* parent = nullptr);
  ~QXBackupPasswordWindowController() override;

  QString password() const { return password_; }
  QString verifyPassword() const { return verifyPassword_; }
  bool showPassword() const { return showPassword_; }
  void setShowPassword(bool show);
  int selectMethod() const { return selectMethod_; }
  int lastConfirmSelectMethod() const { return lastConfirmSelectMethod_; }
  bool passwordsMatch() const { return !password_.isEmpty() && password_ == verifyPassword_; }
  void setDelegate(QXBackupPasswordDelegate* delegate) { delegate_ = delegate; }

  QLineEdit* hiddenNewPassword() const { return hiddenNew_; }
  QLineEdit* hiddenVerifyPassword() const { return hiddenVerify_; }
  QLineEdit* visibleNewPassword() const { return visibleNew_; }
  QLineEdit* visibleVerifyPassword() const { return visibleVerify_; }
  QComboBox* encryptionMethodPopup() const { return methods_; }
  QPushButton* confirmButton() const { return confirm_; }
  QCheckBox* showPasswordBox() const { return show_; }

  void zipButtonClicked();
  void cancelButtonClicked();
  void reset();
  // The touch bar (only where the platform has touch bars): Cancel, and the confirm button under its
  // title, each acting as the sheet's own button.
  TouchBar* touchBar();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void reject() override { cancelButtonClicked(); }

 private:
  std::unique_ptr<TouchBar> touchBar_;
  void textChanged(QLineEdit* field);
  void syncFields();
  void updateConfirm();

  QString password_, verifyPassword_;
  bool showPassword_ = false;
  int selectMethod_ = 0;
  int lastConfirmSelectMethod_ = 0;
  QXBackupPasswordDelegate* delegate_ = nullptr;
  QLineEdit *hiddenNew_, *hiddenVerify_, *visibleNew_, *visibleVerify_;
  QComboBox* methods_;
  QCheckBox* show_;
  QPushButton *confirm_, *cancel_;
  bool syncing_ = false;
};

}  // namespace quova
