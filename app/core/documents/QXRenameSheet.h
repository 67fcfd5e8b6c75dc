// The rename sheet: a new name for an archive entry or for the open archive's own file, and in its
// burn form the name a new archive is burned under. The field shows the name without its extension
// (the archive's extension stands beside it), turns "/" and "\" into "-" as typed and refuses "." and
// ".." with a beep. Both buttons end the sheet and report to the delegate, which looks at the code.
// One sheet is kept per window and reused: every start sets the entry and the old name.
#pragma once

#include <QDialog>

#include "core/documents/EntrySheetDelegates.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace quova {

class QXZipArchive;

class QXRenameSheet : public QDialog {
  Q_OBJECT
 public:
  explicit QXRenameSheet(bool renameForBurn = false, QWidget* parent = nullptr);

  void setDelegate(RenameSheetDelegate* delegate) { delegate_ = delegate; }
  // An entry of the archive.
  void beginSheetModalForArchive(QXZipArchive* archive, const EntryPtr& entry);
  // The archive's own file (also the burn form's start).
  void beginSheetModalForArchive(QXZipArchive* archive);
  // What a start sets, without showing the sheet.
  void prepareForArchive(QXZipArchive* archive, const EntryPtr& entry);
  void prepareForArchive(QXZipArchive* archive);
  // Checks the name and reports it with the current return code.
  void renameFile(const QString& name);
  void renameClicked();
  void cancelClicked();
  void renameSheetDidEnd(int returnCode);

  bool isRenameForBurn() const { return forBurn_; }
  EntryPtr originalEntry() const { return entry_; }
  void setOriginalEntry(const EntryPtr& entry) { entry_ = entry; }
  QString oldName() const { return oldName_; }
  QString targetPath() const { return targetPath_; }
  int returnCode() const { return returnCode_; }
  void setReturnCode(int code) { returnCode_ = code; }
  QLineEdit* fileNameField() const { return field_; }
  QLabel* archiveNameExtensionLabel() const { return extension_; }
  QPushButton* okButton() const { return ok_; }
  QPushButton* cancelButton() const { return cancel_; }

 private:
  void begin(QXZipArchive* archive);

  bool forBurn_;
  RenameSheetDelegate* delegate_ = nullptr;
  EntryPtr entry_;
  QString oldName_, targetPath_;
  int returnCode_ = 0;
  QLabel* title_;
  QLineEdit* field_;
  QLabel* extension_;
  QPushButton *ok_, *cancel_;
};

}  // namespace quova
