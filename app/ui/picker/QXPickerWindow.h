// The picker sheet's window and its list view. The window refreshes on Ctrl+R (not a repeat) and
// offers Return to the bottom panel's default button; closing it or Escape is the Cancel button. The
// list view is an outline over the picker's items: a left click on a file row first puts the file's
// name into the save-name field; a right click selects its row only where the picker allows it.
#pragma once

#include <QDialog>
#include <QTreeView>
#include <functional>

namespace quova {

class QXPickerWindow : public QDialog {
  Q_OBJECT
 public:
  explicit QXPickerWindow(QWidget* parent = nullptr);
  std::function<void()> refresh;
  std::function<bool()> pressDefaultButton;
  std::function<void()> closePicker;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void reject() override;
};

class QXCloudPickerOutlineView : public QTreeView {
  Q_OBJECT
 public:
  explicit QXCloudPickerOutlineView(QWidget* parent = nullptr);
  // A left click on a file row: its name.
  std::function<void(const QString& fileName)> fileClicked;
  // Whether a right-clicked row may be selected.
  std::function<bool(const QModelIndex& row)> shouldSelectItem;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
};

}  // namespace quova
