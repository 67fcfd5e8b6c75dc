// What both column browsers add to QColumnView: no preview column (the one the column view keeps right
// of a selected file gets no width, so the file's column ends the row), and a horizontal scroll that
// settles on whole columns: once it comes to rest, the nearest column edge in the direction it moved
// becomes the viewport's left edge, and a column a scroll to an item showed keeps its left edge in view.
#pragma once

#include <QObject>
#include <QPointer>

class QAbstractItemView;
class QColumnView;
class QTimer;

namespace quova {

class ColumnSettle : public QObject {
  Q_OBJECT
 public:
  // Sets the view's preview widget and watches its scroll bar.
  explicit ColumnSettle(QColumnView* view);
  // After the view's scrollTo: the column showing the item's siblings (null: none).
  void scrolledTo(QAbstractItemView* column);
  // Settles now (the timer does it 150 ms after the scroll rests).
  void settle();

 private:
  QColumnView* view_;
  QTimer* timer_;
  // The scroll value the last settling left, to tell the direction of the next scroll.
  int settled_ = 0;
  QPointer<QAbstractItemView> scrolledTo_;
};

}  // namespace quova
