// The cover flow of the archive pane: the entries of the folder shown (the folder controller's arranged
// rows, the same as the icon grid and the list below it) as covers, the focused one large in the middle
// with its title and kind under it, the others smaller and shaded at its sides (CoverFlowGeometry).
// Covers are the entries' thumbnails, cached by entry and image version, each side cover's shaded copy
// with them by its shade and the look, so a repaint shades nothing again. Left, Right, Home and End move
// the focus, which selects that row; the list's single selection moves the focus. A double click on the
// focused cover opens it, Space toggles Quick Look, and dragging the focused cover drags its entry out.
#pragma once

#include <QHash>
#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <memory>

#include "core/window/CoverFlowGeometry.h"
#include "ui/views/EntryDrag.h"

class QAbstractItemModel;
class QItemSelectionModel;

namespace quova {

class QXZipArchiveViewController;
class QXZipEntry;
class ViewActions;

class QXImageFlowView : public QWidget {
  Q_OBJECT
 public:
  QXImageFlowView(QXZipArchiveViewController* controller, ViewActions* actions, QWidget* parent);

  int numberOfItems() const;
  QXZipEntry* itemAtIndex(int index) const;
  int focusedIndex() const { return focused_; }
  int selectedIndex() const { return focused_; }
  void setSelectedIndex(int index);
  views::CoverFlowGeometry geometryNow() const;
  int cellIndexAtLocation(QPointF point) const { return geometryNow().cellIndexAtLocation(point); }
  void reloadData();
  void freeCache() { cache_.clear(); }
  // The cache key of the shaded copy of the cover at index last painted (0 for none), for the tests.
  qint64 shadedCoverKey(int index) const;
  std::unique_ptr<EntryDrag> makeDrag() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  QPixmap coverOf(QXZipEntry* entry, int side);
  // The cover with the shade over its own pixels: black in the dark look, else white, at shade × 0.8.
  QPixmap shadedCoverOf(QXZipEntry* entry, int side, double shade, bool dark);
  void followSelection();

  QXZipArchiveViewController* controller_;
  ViewActions* actions_;
  QAbstractItemModel* model_;
  QItemSelectionModel* selection_;
  int focused_ = 0;
  QPoint pressAt_;
  bool mayDrag_ = false;
  struct Cached {
    uint64_t version = 0;
    int side = 0;
    QPixmap pixmap;
    double shade = 0;  // of the shaded copy, made when the shade or the look changes
    bool dark = false;
    QPixmap shaded;
  };
  QHash<const QXZipEntry*, Cached> cache_;
};

}  // namespace quova
