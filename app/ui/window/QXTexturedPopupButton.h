// A pop-up button drawn from a picture: its image (the alternate one while it is down or on)
// stretched over the button, the selected item's title centred in white at 11 points. A press of
// either mouse button pops its checkable menu up at the button's top left; a pick from the menu
// selects that item and marks the selection as the user's for the life of the button. Without a
// menu it is a plain button. The zip bar's disc-size selector is one.
#pragma once

#include <QAbstractButton>
#include <QMenu>
#include <QPointer>

class QMenu;

namespace quova {

class QXTexturedPopupButton final : public QAbstractButton {
  Q_OBJECT
 public:
  explicit QXTexturedPopupButton(QWidget* parent = nullptr);

  // The pictures by their window image names; the height becomes the image's.
  void setImages(const QString& image, const QString& alternateImage);
  // The button takes the menu; its items become checkable and item 0 is selected.
  void setButtonMenu(QMenu* menu);
  QMenu* buttonMenu() const { return menu_; }

  QAction* selectedMenuItem() const { return selected_; }
  // Selects an item as the program's choice: manuallySelected() keeps its value.
  void setSelectedMenuItem(QAction* item);
  // The action of the menu's items: the user's pick.
  void menuItemSelected(QAction* item);
  bool manuallySelected() const { return manual_; }

  QSize sizeHint() const override;

 signals:
  // Every change of the selection, the user's and the program's, also to the item already selected.
  void menuItemChanged(QAction* item);

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void select(QAction* item);
  QPointer<QMenu> menu_;
  QPointer<QAction> selected_;
  bool manual_ = false;
  QString image_ = "textured-popup", alternate_ = "textured-popup-on";
};

}  // namespace quova
