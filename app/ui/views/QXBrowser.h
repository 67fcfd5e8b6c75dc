// The column browser of the archive pane: QColumnView over the folder tree, whose columns are
// QXBrowserMatrix lists carrying the press rules with their half-second timers, the drag, the keys and
// the rename. Its delegate draws each row's padlock 8 pixels in, the 16-pixel icon at 24 and the name
// from 44, and answers a press on the icon (1) or on the name (5). A typed name is sent once per edit;
// an empty one keeps the editor open. Every column shares the tree controller's selection (a pressed
// folder's new column only once the column view has cleared it). Like the files pane's columns, it
// shows no preview and its scroll settles on whole columns (ColumnSettle).
#pragma once

#include <QColumnView>
#include <QListView>
#include <QPointer>
#include <QStyledItemDelegate>
#include <memory>

#include "ui/views/ViewSupport.h"

class QTimer;


namespace quova {

class ColumnSettle;

class EntryObjectController;

class BrowserDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  // 1 on the icon, 5 on the name, 0 elsewhere.
  static int hitTest(const QRect& cell, const QPoint& pos, const QString& name, const QFontMetrics& metrics);
};

class QXBrowser;

class QXBrowserMatrix : public QListView {
  Q_OBJECT
 public:
  QXBrowserMatrix(QXBrowser* browser, QWidget* parent);
  ViewSupport& support() { return *support_; }
  views::PressInput pressInput(const QPoint& pos, Qt::KeyboardModifiers mods, int clicks) const;
  // The last name sent, by this matrix's current edit (empty once a new edit starts).
  QString editStringBefore() const { return editStringBefore_; }
  // The column of the current folder's entries keeps the selection model it was made with until it is
  // shown (the column view clears the selection of its last column as it shows it), then shares the
  // browser's.
  void shareSelectionOnceShown();
  void shareSelectionIfShown();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void wholeRows();
  QXBrowser* browser_;
  std::unique_ptr<ViewSupport> support_;
  QString editStringBefore_;
  bool sentThisEdit_ = false;
  QPointer<QItemSelectionModel> ownSelection_;
};

class QXBrowser : public QColumnView {
  Q_OBJECT
 public:
  QXBrowser(QXZipArchiveViewController* controller, ViewActions* actions, QWidget* parent);
  QXZipArchiveViewController* controller() const { return controller_; }
  ViewActions* actions() const { return actions_; }
  // After a delete, move or rename: the selection steps back to the row selected in the column before
  // the selected one, which closes the columns right of it, and the tree controller follows.
  void selectionRollbackWithTreeController(EntryObjectController* tree);
  QList<QXBrowserMatrix*> matrices() const;
  void setSelectionModel(QItemSelectionModel* selectionModel) override;
  void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

 protected:
  QAbstractItemView* createColumn(const QModelIndex& rootIndex) override;
  void focusInEvent(QFocusEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QXZipArchiveViewController* controller_;
  ViewActions* actions_;
  ColumnSettle* settle_;
};

}  // namespace quova
