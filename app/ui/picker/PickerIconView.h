// The picker's icon grid: a list view in icon mode whose arrow keys step over the items the picker
// does not allow (the grid's stepping rules), Shift extending the selection over allowed items only.
// A large folder's grid is laid out in batches between events.
#pragma once

#include <QListView>

namespace quova {

class PickerIconView : public QListView {
  Q_OBJECT
 public:
  explicit PickerIconView(QWidget* parent = nullptr);
  int numberOfItemsPerRow() const;
  static constexpr int kLayoutBatch = 4096;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace quova
