// Positions are set by hand, not by a layout: the web view keeps the size it is given.
#include "ui/common/QXHTMLWindow.h"

#include <QCloseEvent>
#include <QFrame>
#include <QTextBrowser>

#include "platform/Prompter.h"

namespace quova {

// Shows an HTML page over an optional accessory view in a window of fixed size. Whatever changes a
// size stores it in webSize_ or accessoryHeight_ and calls relayout(), which places all parts and
// sizes the window from these two.
QXHTMLWindow::QXHTMLWindow(QWidget* parent) : QDialog(parent) {
  setObjectName("htmlWindow");
  webView_ = new QTextBrowser(this);
  webView_->setObjectName("webView");
  webView_->setOpenLinks(false);
  webView_->setOpenExternalLinks(false);
  webView_->setFrameShape(QFrame::NoFrame);
  QFont font("Lucida Grande");
  font.setPointSize(15);
  webView_->document()->setDefaultFont(font);
  connect(webView_, &QTextBrowser::anchorClicked, this, &QXHTMLWindow::linkClicked);
  line_ = new QFrame(this);
  line_->setObjectName("bottomHorizontalLine");
  line_->setFrameShape(QFrame::HLine);
  line_->setFrameShadow(QFrame::Plain);
  line_->setFixedHeight(1);
  relayout();
}

void QXHTMLWindow::setAccessoryView(QWidget* view) {
  if (view == accessory_) return;
  // The old view is left without a parent, so the window no longer deletes it.
  if (accessory_) accessory_->hide(), accessory_->setParent(nullptr);
  accessory_ = view;
  if (view != nullptr) {
    view->setParent(this);
    view->show();
  }
  // The size hint is read once, here; a later change of the hint does not move the window's edge.
  adjustAccessoryViewToSize(view != nullptr ? view->sizeHint().height() : 0);
}

void QXHTMLWindow::setWebViewSize(const QSize& size) { adjustHTMLViewToSize(size); }

void QXHTMLWindow::setCanBeClosed(bool closable) {
  canBeClosed_ = closable;
  // Qt hides a visible window when its flags change, so this belongs before the window is shown.
  setWindowFlag(Qt::WindowCloseButtonHint, closable);
}

void QXHTMLWindow::setHtml(const QString& html, const QUrl& base) {
  webView_->document()->setBaseUrl(base);
  webView_->setSearchPaths({base.toLocalFile()});
  webView_->setHtml(html);
}

int QXHTMLWindow::runModal() { return Prompter::shared().runDialog(this); }

void QXHTMLWindow::closeEvent(QCloseEvent* event) {
  if (!canBeClosed_) return event->ignore();
  QDialog::closeEvent(event);
}

// Escape comes here without a close event, so closeEvent() alone would not keep the window open.
void QXHTMLWindow::reject() {
  if (canBeClosed_) QDialog::reject();
}

void QXHTMLWindow::adjustHTMLViewToSize(const QSize& size) {
  webSize_ = size;
  relayout();
}

void QXHTMLWindow::adjustAccessoryViewToSize(int height) {
  accessoryHeight_ = height;
  relayout();
}

void QXHTMLWindow::relayout() {
  const int w = webSize_.width();
  webView_->setGeometry(0, 0, w, webSize_.height());
  line_->setGeometry(0, webSize_.height(), w, 1);
  if (accessory_) accessory_->setGeometry(0, webSize_.height() + 1, w, accessoryHeight_);
  // With a 560 by 360 page and an accessory 40 high, the line is at 360, the accessory at 361 and
  // the window 401 high.
  setFixedSize(w, webSize_.height() + 1 + accessoryHeight_);
  update();
}

}  // namespace quova
