// An icon-mode list view that ignores presses on empty space: a click between the items neither
// clears nor changes the selection (and starts no rubber band); a press on an item selects and drags
// as usual.
#pragma once

#include <QListView>

namespace quova {

class QXItemView final : public QListView {
  Q_OBJECT
 public:
  explicit QXItemView(QWidget* parent = nullptr);
  // The item under a point of the viewport (invalid for empty space).
  QModelIndex viewAtPoint(const QPoint& point) const { return indexAt(point); }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  bool ignoring_ = false;
};

}  // namespace quova
