// View helpers: the cell a mouse event hits in a table or tree view, the first node of a model that
// represents an object (depth first, pre-order), and the pixel size of an image file.
#pragma once

#include <QAbstractItemView>
#include <QModelIndex>
#include <QPointF>
#include <QRect>
#include <QSize>

namespace quova {

struct TableCellInfo {
  QPointF locationInWindow;
  QPointF locationInView;
  qint64 row = -1;     // -1 when no row is hit
  qint64 column = -1;  // -1 when no column is hit
  QRect cellFrame;
  QModelIndex cell;    // not owned
};

namespace ViewUtilities {

// `windowPos` is the event's position in the view's window.
TableCellInfo getCellInfo(QAbstractItemView* view, const QPointF& windowPos);
// The index whose `role` data equals `object`; invalid when none.
QModelIndex indexPathOfObject(const QAbstractItemModel* model, const QVariant& object, int role = Qt::UserRole,
                              const QModelIndex& parent = {});
// Width and height in pixels of the image file's first frame; empty when it cannot be read.
QSize pixelSize(const QString& imagePath);

}  // namespace ViewUtilities
}  // namespace quova
