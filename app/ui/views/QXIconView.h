// The icon grid of the archive pane: QListView in icon mode on a uniform 114 x 105 grid. A delegate
// paints each item's picture (its thumbnail once made) with its selection box (radius 4) and the
// item's two-line label (IconItemLabel), and edits the name in place; rubber bands stay the view's
// own. A press on the name of a selected item opens the editor at once where the format renames; an
// empty name brings the old one back.
#pragma once

#include <QListView>
#include <QStyledItemDelegate>
#include <functional>
#include <memory>

#include "ui/views/ViewSupport.h"

namespace quova {

class IconGridDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  static constexpr QSize kItemSize{114, 105};
  static constexpr int kPicture = 64;
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return kItemSize; }
  static QRect pictureRect(const QRect& item);
  static QRect nameRect(const QRect& item);
  // Whether the item's name is being edited (its label then draws no highlight).
  std::function<bool(const QModelIndex&)> editing;
};

class QXIconView : public QListView {
  Q_OBJECT
 public:
  QXIconView(QXZipArchiveViewController* controller, ViewActions* actions, QWidget* parent);
  ViewSupport& support() { return *support_; }
  views::PressInput pressInput(const QPoint& pos, Qt::KeyboardModifiers mods, int clicks) const;
  int numberOfItemsPerRow() const;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  std::unique_ptr<ViewSupport> support_;
};

}  // namespace quova
