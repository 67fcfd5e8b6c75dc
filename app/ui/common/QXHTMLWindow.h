// The HTML dialog window: a text browser (no scripts; a clicked link goes to `linkClicked`, the page
// never navigates) above the accessory view, with a one-pixel line between them. Resizing either part
// keeps the window's top-left corner and changes its height by the difference.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QUrl>

class QFrame;
class QTextBrowser;

namespace quova {

class QXHTMLWindow : public QDialog {
  Q_OBJECT

 public:
  explicit QXHTMLWindow(QWidget* parent = nullptr);

  QTextBrowser* webView() const { return webView_; }
  QWidget* accessoryView() const { return accessory_; }
  QFrame* bottomHorizontalLine() const { return line_; }
  // Puts the view in the accessory's place; the window follows its height.
  void setAccessoryView(QWidget* view);
  void setWebViewSize(const QSize& size);
  bool canBeClosed() const { return canBeClosed_; }
  void setCanBeClosed(bool closable);
  // Shows the page with `base` for its relative links and pictures.
  void setHtml(const QString& html, const QUrl& base);
  // The stepped modal run (through the prompter).
  int runModal();
  // Ignored while the window cannot be closed.
  void reject() override;

 signals:
  void linkClicked(const QUrl& url);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void adjustHTMLViewToSize(const QSize& size);
  void adjustAccessoryViewToSize(int height);
  void relayout();

  QTextBrowser* webView_ = nullptr;
  QFrame* line_ = nullptr;
  QPointer<QWidget> accessory_;
  QSize webSize_{560, 360};
  int accessoryHeight_ = 0;
  bool canBeClosed_ = true;
};

}  // namespace quova
