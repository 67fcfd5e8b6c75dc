// A background of the zip bar that takes file drags: each step of a drag (entered, updated, prepare,
// perform) goes with the drag's data to the window's drop handling, and its answer stands, except
// that a performed drop is always reported to the source as not taken (the window has handled the
// files itself). The bar draws the picture under it.
#pragma once

#include <QWidget>

#include "ui/window/QXZipColorWell.h"

namespace quova {

class QXDragAndDropImageView final : public QWidget {
  Q_OBJECT
 public:
  using Step = QXZipColorWell::Step;
  using Handler = QXZipColorWell::Handler;
  explicit QXDragAndDropImageView(QWidget* parent = nullptr);
  void setHandler(Handler handler) { handler_ = std::move(handler); }

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  Qt::DropAction ask(Step step, const QDropEvent* event);
  Handler handler_;
};

}  // namespace quova
