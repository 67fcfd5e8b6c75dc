// The password sheet: asks for the password of an archive (or of one file) while an operation waits.
// It holds a hidden and a visible field bound to one password, shows one of them, and keeps the
// password at most 99 characters: the 100th typed or pasted character beeps and is cut off. It is
// begun on the document's window (centred on the screen when the document has none) and tells its
// delegate the answer: 1 after OK, 0 after Cancel. The confirmation form names the file and has a
// show-password switch.
#pragma once

#include <QDialog>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace quova {

class QXZipArchive;

class QXPasswordSheet : public QDialog {
  Q_OBJECT
 public:
  using Delegate = std::function<void(QXPasswordSheet* sheet, int returnCode)>;

  explicit QXPasswordSheet(bool confirmation = false, QWidget* parent = nullptr);
  QString password() const { return password_; }
  void setPassword(const QString& password);
  bool showPassword() const { return showPassword_; }
  void setShowPassword(bool show);
  QString fileName() const { return fileName_; }
  void setFileName(const QString& fileName);
  int returnCode() const { return returnCode_; }
  void setDelegate(Delegate delegate) { delegate_ = std::move(delegate); }

  // Begins the sheet on the document's window (main thread); the field's text is selected so that
  // typing replaces the previous entry.
  void beginSheetModalForArchive(QXZipArchive* archive);
  void okClicked();
  void cancelClicked();
  // The sheet's end: stores the code and tells the delegate.
  void passwordSheetDidEnd(int returnCode);

  QLabel* currentFileNameLabel() const { return currentFileNameLabel_; }
  QLabel* titleLabel() const { return titleLabel_; }
  QLabel* messagelabel() const { return messageLabel_; }
  QLineEdit* hiddenPassword() const { return hidden_; }
  QLineEdit* visiblePassword() const { return visible_; }
  // The field on show.
  QLineEdit* passwordField() const;
  // How often the length limit beeped.
  int beeps() const { return beeps_; }
  static constexpr int kMaxPasswordLength = 99;

 private:
  void fieldEdited(QLineEdit* field, const QString& text);

  QString password_;
  QString fileName_;
  bool showPassword_ = false;
  int returnCode_ = 0;
  int beeps_ = 0;
  Delegate delegate_;
  QLabel* titleLabel_;
  QLabel* messageLabel_;
  QLabel* currentFileNameLabel_;
  QLineEdit* hidden_;
  QLineEdit* visible_;
  QCheckBox* show_ = nullptr;
};

}  // namespace quova
