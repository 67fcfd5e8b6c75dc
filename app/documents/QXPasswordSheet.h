// The password sheets: the plain one asks for the password of the archive or of a file; the
// confirmation form names the file and has a show-password switch. The password is limited to 99
// characters (typing more beeps). The answer is 1 after OK, 0 after Cancel.
#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace quova {

class QXPasswordSheet : public QDialog {
  Q_OBJECT
 public:
  explicit QXPasswordSheet(bool confirmation = false, QWidget* parent = nullptr);
  QString password() const;
  void setPassword(const QString& password);
  QString fileName() const { return fileName_; }
  void setFileName(const QString& fileName);
  QLabel* currentFileNameLabel() const { return currentFileNameLabel_; }
  QLabel* titleLabel() const { return titleLabel_; }
  QLabel* messagelabel() const { return messageLabel_; }
  QLineEdit* passwordField() const { return field_; }
  static constexpr int kMaxPasswordLength = 99;

 private:
  QString fileName_;
  QLabel* titleLabel_;
  QLabel* messageLabel_;
  QLabel* currentFileNameLabel_;
  QLineEdit* field_;
  QCheckBox* show_ = nullptr;
};

}  // namespace quova
