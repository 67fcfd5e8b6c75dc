// The bar under the files pane: the selection's text and the main action's button with its menu of
// add ways (update, freshen, move), following the selection bar's controller. Its border is black in the
// dark look, light grey otherwise.
#pragma once

#include <QFrame>

class QAction;
class QLabel;
class QMenu;
class QToolButton;

namespace quova {

class FileSelectionBarController;

class FileSelectionBarView : public QFrame {
  Q_OBJECT
 public:
  explicit FileSelectionBarView(FileSelectionBarController* controller, QWidget* parent = nullptr);
  QToolButton* mainButton() const { return main_; }
  QMenu* moreActionMenu() const { return menu_; }
  QLabel* selectionLabel() const { return text_; }

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void update();
  FileSelectionBarController* controller_;
  QLabel* text_;
  QToolButton* main_;
  QMenu* menu_;
  QAction *mainItem_, *updateItem_, *freshenItem_, *moveItem_;
};

}  // namespace quova
