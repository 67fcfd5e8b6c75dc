// The hit test maps the window position into the view's viewport; the search walks rows in order and a
// node's children before its next sibling.
#include "base/shell/ViewUtilities.h"

#include <QImageReader>

namespace quova::ViewUtilities {

TableCellInfo getCellInfo(QAbstractItemView* view, const QPointF& windowPos) {
  TableCellInfo info;
  info.locationInWindow = windowPos;
  QWidget* viewport = view->viewport();
  info.locationInView = viewport->mapFrom(view->window(), windowPos);
  const QModelIndex index = view->indexAt(info.locationInView.toPoint());
  if (index.isValid()) {
    info.row = index.row();
    info.column = index.column();
    info.cellFrame = view->visualRect(index);
    info.cell = index;
  }
  return info;
}

QModelIndex indexPathOfObject(const QAbstractItemModel* model, const QVariant& object, int role, const QModelIndex& parent) {
  if (model == nullptr) return {};
  const int rows = model->rowCount(parent);
  for (int r = 0; r < rows; ++r) {
    const QModelIndex i = model->index(r, 0, parent);
    if (model->data(i, role) == object) return i;
    if (model->hasChildren(i)) {
      const QModelIndex found = indexPathOfObject(model, object, role, i);
      if (found.isValid()) return found;
    }
  }
  return {};
}

QSize pixelSize(const QString& imagePath) {
  QImageReader reader(imagePath);
  const QSize s = reader.size();
  return s.isValid() ? s : QSize();
}

}  // namespace quova::ViewUtilities
