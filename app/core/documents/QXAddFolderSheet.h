// The add-folder sheet: the name of a new, empty folder inside a folder of the archive. Each change of
// the name asks the delegate whether it may be used and shows its reason; OK is enabled only for a
// name of at most 255 units that is not blank and was not refused. A new sheet is made for every use.
#pragma once

#include <QDialog>

#include "core/documents/EntrySheetDelegates.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace quova {

class QXZipArchive;

class QXAddFolderSheet : public QDialog {
  Q_OBJECT
 public:
  explicit QXAddFolderSheet(QWidget* parent = nullptr);

  void setDelegate(AddFolderSheetDelegate* delegate) { delegate_ = delegate; }
  void setParentFolder(QXZipFolder* folder) { parent_ = folder; }
  QXZipFolder* parentFolder() const { return parent_; }
  void beginSheetModalForArchive(QXZipArchive* archive);
  QString folderName() const { return name_; }
  // Checks the name (only when it changed) and stores it.
  void setFolderName(const QString& name);
  QString errorMessage() const { return error_; }
  bool formIsValid() const;
  int returnCode() const { return returnCode_; }
  // How often the delegate was asked.
  int checks() const { return checks_; }
  void okClicked() { done(QDialog::Accepted); }
  void cancelClicked() { done(QDialog::Rejected); }
  void newFolderSheetDidEnd(int returnCode);

  QLineEdit* nameField() const { return field_; }
  QLabel* errorLabel() const { return errorLabel_; }
  QPushButton* okButton() const { return ok_; }

 private:
  AddFolderSheetDelegate* delegate_ = nullptr;
  QXZipFolder* parent_ = nullptr;
  QString name_, error_;
  int returnCode_ = 0;
  int checks_ = 0;
  QLineEdit* field_;
  QLabel* errorLabel_;
  QPushButton *ok_, *cancel_;
};

}  // namespace quova
