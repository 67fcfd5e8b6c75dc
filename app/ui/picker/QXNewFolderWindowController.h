// The dialog that asks for a new cloud folder's name: it proposes a name, turns "/" and "\" into "-"
// as the user types, and keeps Create disabled for an empty name, "." and "..". runModal answers 0 for
// Create and 1 for Cancel, through the prompter.
#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace quova {

class QXNewFolderWindowController : public QDialog {
  Q_OBJECT
 public:
  explicit QXNewFolderWindowController(const QString& untitledFolderName = {}, QWidget* parent = nullptr);
  int runModal();
  QString theNewFolderName() const { return name_; }
  bool canCreateFolder() const { return canCreate_; }
  QLineEdit* theNewFolderNameField() const { return field_; }
  QPushButton* createButton() const { return create_; }
  void createFolder();
  void cancel();
  void controlTextDidChange();
  void reject() override;

 private:
  QString name_;
  bool canCreate_ = true;
  QLineEdit* field_;
  QPushButton* create_;
  QPushButton* cancel_;
};

}  // namespace quova
