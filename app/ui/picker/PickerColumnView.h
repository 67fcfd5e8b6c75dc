// The picker's column view: a column view whose columns lay their rows out as rows of one height, so a
// folder of many items makes its column at once.
#pragma once

#include <QColumnView>

namespace quova {

class PickerColumnView : public QColumnView {
  Q_OBJECT
 public:
  explicit PickerColumnView(QWidget* parent = nullptr);

 protected:
  QAbstractItemView* createColumn(const QModelIndex& rootIndex) override;
};

}  // namespace quova
