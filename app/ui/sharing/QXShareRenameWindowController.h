// Names a file before it is shared: the name without its extension is editable, the extension is
// shown apart and kept. A typed name holding "/" or "\" is not taken (the last accepted one stays).
// Return is Continue. The answer: 0 continue, 1 cancel.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace quova {

class QXShareRenameWindowController : public QDialog {
  Q_OBJECT

 public:
  explicit QXShareRenameWindowController(QWidget* parent = nullptr);

  int showModalWithFileName(const QString& name);
  // The accepted name with the extension.
  QString newFileName() const { return fileNameWithoutExt_ + fileExt_; }
  QString fileNameWithoutExt() const { return fileNameWithoutExt_; }
  QString fileExt() const { return fileExt_; }
  void setFileName(const QString& name);
  void controlTextDidChange(const QString& text);
  void reject() override { done(1); }

  // The copy of the file under the name the user chose in the window (the suggested share name
  // first), or empty when cancelled or the copy failed (after an alert).
  static QString makeUserDefineFileNameForShareWithOrignalPath(const QString& path);

  QLineEdit* fileNameField() const { return name_; }
  QLabel* fileExtensionField() const { return ext_; }
  QPushButton* continueButton() const { return continue_; }

 private:
  QString fileNameWithoutExt_, fileExt_;
  QLineEdit* name_;
  QLabel* ext_;
  QPushButton* continue_;
};

}  // namespace quova
