// The sheet that renames one item of the files pane: a name field holding the item's name less its
// extension, where "/" and "\" become "-" as they are typed, with Rename and Cancel. It answers the
// target path (the item's path with its last component replaced by the typed name) and the return code
// (1 Rename, 0 Cancel); a name typed in place in a view goes the same way without the sheet showing.
#pragma once

#include <QDialog>
#include <functional>

#include "core/filespane/QXBaseNode.h"

class QLineEdit;

namespace quova {

class FileRenameSheet : public QDialog {
  Q_OBJECT
 public:
  using Done = std::function<void(const QString& targetPath, int returnCode, const NodePtr& item)>;
  explicit FileRenameSheet(QWidget* parent = nullptr);

  void setDelegate(Done done) { delegate_ = std::move(done); }
  // Shows the sheet for the item on the window (modal without one).
  void beginSheetModelToRenameFile(const NodePtr& item, QWidget* window);
  // The in-place path: the node, its return code, then the name.
  void setOriginalNode(const NodePtr& item) { item_ = item; }
  void setReturnCode(int code) { returnCode_ = code; }
  void renameFile(const QString& name);

  QLineEdit* nameField() const { return field_; }
  NodePtr originalNode() const { return item_; }
  // The item's name less its extension, as the field starts.
  static QString baseName(const QString& name);
  static QString extension(const QString& name);
  static QString sanitized(QString name);

 private:
  QLineEdit* field_;
  NodePtr item_;
  int returnCode_ = 0;
  Done delegate_;
};

}  // namespace quova
