// The installer picker: a small modal window listing the installers of an archive (each row its entry's
// file name with the icon of its type), with Install and Cancel. Install with no row chosen says so
// and the picker stays; a chosen row is the answer.
#pragma once

#include <QDialog>

#include "core/documents/QXZipEntry.h"

class QListWidget;
class QPushButton;

namespace quova {

class QXInstallerPickerWindowController final : public QDialog {
  Q_OBJECT
 public:
  explicit QXInstallerPickerWindowController(QWidget* parent = nullptr);
  void makeInstallerArray(const EntryList& entries);
  const EntryList& installers() const { return installers_; }
  // The row last chosen (losing the choice keeps it); null before any.
  EntryPtr selectedInstaller() const { return selected_; }
  QListWidget* installersTableView() const { return list_; }
  QPushButton* installerButton() const { return install_; }
  QPushButton* cancelButton() const { return cancel_; }
  // Runs it through the prompter until a row is chosen and installed, or it is cancelled (null).
  EntryPtr runModal();
  // The alert of an Install with no row chosen.
  static void showNothingSelectedAlert();

  void accept() override;

 private:
  EntryList installers_;
  EntryPtr selected_;
  QListWidget* list_;
  QPushButton* install_;
  QPushButton* cancel_;
};

}  // namespace quova
