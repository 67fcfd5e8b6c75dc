// The move sheet: the archive's folders as a tree (folders only, the root at the top), the path of the
// folder chosen, and for a single entry a name field to rename it on the way. Its end computes one new
// path per entry (the chosen folder followed by the entry's last component, a folder keeping its "/")
// and reports them for both buttons. One sheet is kept per window; every start rebuilds the tree.
#pragma once

#include <QDialog>
#include <functional>
#include <optional>

#include "core/documents/EntrySheetDelegates.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QStandardItem;
class QStandardItemModel;
class QTreeView;

namespace quova {

class QXZipArchive;

class QXMoveSheet : public QDialog {
  Q_OBJECT
 public:
  explicit QXMoveSheet(QXZipArchive* archive, QWidget* parent = nullptr);

  void setDelegate(MoveSheetDelegate* delegate) { delegate_ = delegate; }
  // The entry at an index path of the archive window's tree (the empty path: the folder at its top;
  // null when there is none).
  using EntryAtIndexPath = std::function<QXZipEntry*(const QList<int>& indexPath)>;
  // `selectionIndexPath`: the window tree's index path of the folder the move starts from (none: the
  // root). A moving folder starts from the one above that path; the folder reached, or the nearest
  // folder above it that the tree shows, is selected.
  void beginSheetModalForArchive(QXZipArchive* archive, const EntryList& originalFiles,
                                 const std::optional<QList<int>>& selectionIndexPath, const EntryAtIndexPath& entryAt);
  void okClicked() { done(QDialog::Accepted); }
  void cancelClicked() { done(QDialog::Rejected); }
  void moveSheetDidEnd(int returnCode);
  // Selects the folder of that path in the tree ("" the root); false when the tree has none.
  bool selectFolder(const QString& path);

  const EntryList& originalFiles() const { return files_; }
  int filesCount() const { return int(files_.size()); }
  const QStringList& theNewPathOfEntries() const { return newPaths_; }
  void removeAllNewPathOfEntriesObjects() { newPaths_.clear(); }
  int returnCode() const { return returnCode_; }
  // The index path the last start selected from.
  const std::optional<QList<int>>& moveIndexPath() const { return moveIndexPath_; }
  QTreeView* navView() const { return tree_; }
  QLineEdit* movePathField() const { return movePath_; }
  QLineEdit* fileNameField() const { return name_; }
  QLabel* fileNameLabel() const { return nameLabel_; }
  QPushButton* okButton() const { return ok_; }

 private:
  void rebuildTree();
  void setMovePath();

  QXZipArchive* archive_;
  MoveSheetDelegate* delegate_ = nullptr;
  EntryList files_;
  QString filepath_;
  QStringList newPaths_;
  std::optional<QList<int>> moveIndexPath_;
  int returnCode_ = 0;
  QStandardItemModel* model_;
  QTreeView* tree_;
  QLineEdit* movePath_;
  QLabel* nameLabel_;
  QLineEdit* name_;
  QPushButton *ok_, *cancel_;
};

}  // namespace quova
