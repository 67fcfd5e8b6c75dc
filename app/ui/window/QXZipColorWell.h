// The colour well of an empty archive pane: a plain frame in the colour the view controller gives it
// ("EmptyZipColor") that takes drags, handing each of the four steps of a drag (entered, updated,
// prepare, perform) with the drag's data and allowed actions to the handler and answering the action
// the handler gives (IgnoreAction refuses the step).
#pragma once

#include <QFrame>
#include <functional>

class QMimeData;

namespace quova {

class QXZipColorWell final : public QFrame {
  Q_OBJECT
 public:
  enum class Step { Entered, Updated, Prepare, Perform };
  using Handler = std::function<Qt::DropAction(Step step, const QMimeData* data, Qt::DropActions allowed)>;
  explicit QXZipColorWell(QWidget* parent = nullptr);
  void setHandler(Handler handler) { handler_ = std::move(handler); }
  void setColor(const QColor& color);
  QColor color() const { return color_; }

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  Qt::DropAction ask(Step step, const QDropEvent* event);
  Handler handler_;
  QColor color_;
};

}  // namespace quova
