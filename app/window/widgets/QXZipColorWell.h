// The colour well of an empty archive pane: a plain frame in the colour the view controller gives it
// ("EmptyZipColor") that takes file drags, handing each of the four steps of a drag (entered, updated,
// prepare, perform) with the dragged files to the handler and answering what the handler answers.
#pragma once

#include <QFrame>
#include <QStringList>
#include <functional>

class QMimeData;

namespace quova {

class QXZipColorWell final : public QFrame {
  Q_OBJECT
 public:
  enum class Step { Entered, Updated, Prepare, Perform };
  // Answers whether the step is taken (a copy of the files for the first two).
  using Handler = std::function<bool(Step step, const QStringList& files)>;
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
  bool ask(Step step, const QMimeData* data);
  Handler handler_;
  QColor color_;
};

}  // namespace quova
