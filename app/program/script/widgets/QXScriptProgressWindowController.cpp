// The rows' views live in the scroll area's document view at fixed positions: row i of n at
// y = (n - 1 - i) * h, so the first row added is at the top. The window keeps its position and width.
#include "program/script/widgets/QXScriptProgressWindowController.h"

#include <QGuiApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>
#include <algorithm>

#include "program/script/widgets/QXScriptProgressController.h"

namespace quova {

// Keeps the list of rows and the window that shows them. Adding or finishing a row changes the
// list and then runs the whole layout again, which sizes the window and shows or closes it. The
// lock is recursive because both callers still hold it when they enter the layout. The shared
// object is not destroyed at exit, so its widgets are not torn down after the application object.
QXScriptProgressWindowController& QXScriptProgressWindowController::sharedProgressWindow() {
  static QXScriptProgressWindowController* shared = new QXScriptProgressWindowController;
  return *shared;
}

void QXScriptProgressWindowController::loadWindow() {
  if (window_) return;
  window_ = new QWidget(nullptr, Qt::Window);
  window_->setObjectName("ScriptProgressWindow");
  window_->setWindowTitle(QObject::tr("Quova"));
  window_->resize(440, 72);
  scroll_ = new QScrollArea(window_);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setFrameShape(QFrame::NoFrame);
  doc_ = new QWidget;
  scroll_->setWidget(doc_);
  scroll_->setWidgetResizable(false);
}

QWidget* QXScriptProgressWindowController::window() {
  loadWindow();
  return window_;
}
QScrollArea* QXScriptProgressWindowController::scrollView() {
  loadWindow();
  return scroll_;
}
QWidget* QXScriptProgressWindowController::docView() {
  loadWindow();
  return doc_;
}

std::vector<std::shared_ptr<QXScriptProgressController>> QXScriptProgressWindowController::activeControllers() const {
  std::lock_guard lock(lock_);
  // Returns a copy, so a caller can walk it while rows join or leave.
  return rows_;
}

void QXScriptProgressWindowController::addProgressController(const std::shared_ptr<QXScriptProgressController>& row) {
  std::lock_guard lock(lock_);
  // Without its delegate set, a row that ends would just detach itself and stay in rows_.
  row->setDelegate(this);
  rows_.push_back(row);
  layoutControllers();
}

void QXScriptProgressWindowController::progressControllerFinished(const std::shared_ptr<QXScriptProgressController>& row) {
  std::lock_guard lock(lock_);
  // The argument must not refer to an element of rows_, since this erases that element and the row
  // is still used below.
  rows_.erase(std::remove(rows_.begin(), rows_.end(), row), rows_.end());
  if (QWidget* v = row->view()) v->setParent(nullptr);
  row->detach();
  layoutControllers();
}

void QXScriptProgressWindowController::layoutControllers() {
  std::lock_guard lock(lock_);
  loadWindow();
  if (rows_.empty()) {
    // Closing hides the window but does not delete it, so the next row shows the same one.
    window_->close();
    return;
  }
  const int h = rows_.front()->view()->height();
  const int n = int(rows_.size());
  const int width = window_->width();
  // With rows 52 high, three rows give 176; seven give 280, over a document 364 high.
  window_->resize(width, std::min(n, 5) * h + 20);
  scroll_->setGeometry(0, 0, width, window_->height());
  const int scroller = n > 5 ? scroll_->verticalScrollBar()->sizeHint().width() : 0;
  doc_->resize(width - scroller, n * h);
  for (int i = 0; i < n; ++i) {
    QWidget* v = rows_[size_t(i)]->view();
    v->setParent(doc_);
    v->setGeometry(v->x(), (n - 1 - i) * h, doc_->width(), v->height());
    // Changing a widget's parent hides it, so each view is shown again.
    v->show();
  }
  window_->show();
  if (QGuiApplication::platformName() != "offscreen") {  // the offscreen platform cannot raise
    window_->raise();
    window_->activateWindow();
  }
}

}  // namespace quova
