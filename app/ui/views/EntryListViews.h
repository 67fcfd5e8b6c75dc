// The row-based views of the archive pane on QTreeView: the outline of the folder tree (the list view)
// and the flat tables (the flat list, and the list under the cover flow). Both take the press rules of
// their kind instead of the tree view's own selection handling, rename a selected row's name after half
// a second, commit an edit with Return without moving on and abandon it with Escape, drag the selection
// out (a table the selection it had when the drag began), and hand drops to the pane. The name column
// draws a 16-pixel icon 8 pixels in and the name from 28, which is also where a press counts as on it.
#pragma once

#include <QHash>
#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <memory>

#include "ui/views/ViewSupport.h"

namespace quova {

class ListNameDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  static QRect iconRect(const QRect& cell);
  static QRect textRect(const QRect& cell, const QString& text, const QFontMetrics& metrics);
};

// The other columns' delegate: a row's size hint is kept per text and font, so fitting a column to its
// contents lays out each distinct text once (a date or a kind repeats over thousands of rows) rather
// than every measured row's text again at every change of the rows.
class ColumnTextDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  // Forgets the kept sizes (the view's style or font changed).
  void forgetSizes() {
    sizes_.clear();
    shapeKey_.clear();
  }

 private:
  mutable QHash<QString, QSize> sizes_;
  mutable const QStyle* shapeStyle_ = nullptr;
  mutable QStyleOptionViewItem::ViewItemFeatures shapeFeatures_;
  mutable QStyle::State shapeState_;
  mutable Qt::Alignment shapeAlignment_;
  mutable QFont shapeFont_;
  mutable QString shapeKey_;
};

// A header whose last clicked section is drawn bold.
class BoldSortHeader : public QHeaderView {
  Q_OBJECT
 public:
  explicit BoldSortHeader(QWidget* parent);
  int boldSection() const { return bold_; }

 protected:
  void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

 private:
  int bold_ = -1;
};

class EntryListView : public QTreeView {
  Q_OBJECT
 public:
  enum class Kind { Outline, Table };
  EntryListView(Kind kind, QXZipArchiveViewController* controller, ViewActions* actions, QWidget* parent);
  // The header's sections stay clickable (they sort) with any model.
  void setModel(QAbstractItemModel* model) override;
  ViewSupport& support() { return *support_; }
  Kind kind() const { return kind_; }
  // What a press at the point hits.
  views::PressInput pressInput(const QPoint& pos, Qt::KeyboardModifiers mods, int clicks) const;
  // The table's copy of the selection taken when its drag began.
  const EntryList& storedSelection() const { return stored_; }
  // A table under the cover flow: Left and Right also step the folder's selection.
  void setStepsArraySelection(bool steps) { stepsArray_ = steps; }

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
  void changeEvent(QEvent* event) override;

 private:
  Kind kind_;
  ColumnTextDelegate* columnText_ = nullptr;
  std::unique_ptr<ViewSupport> support_;
  EntryList stored_;
  bool stepsArray_ = false;
};

}  // namespace quova
