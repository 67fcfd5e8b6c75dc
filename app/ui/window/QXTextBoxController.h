// The test-result window: the report of an archive test, composed by the archive window, in a text
// browser (plain text for resultMsg, which wins when it is not empty; else testMsg's HTML, its tip in
// red), with a button that copies the selected part of the report, or all of it when nothing is
// selected, to the clipboard.
#pragma once

#include <QDialog>
#include <QPushButton>
#include <QTextBrowser>

namespace quova {

class QXTextBoxController : public QDialog {
  Q_OBJECT

 public:
  explicit QXTextBoxController(QWidget* parent = nullptr);

  // Set before the window runs.
  void setTestMsg(const QString& html) { testMsg_ = html; }
  QString testMsg() const { return testMsg_; }
  void setResultMsg(const QString& text) { resultMsg_ = text; }
  QString resultMsg() const { return resultMsg_; }

  // Shows the report and runs the window modally (through the prompter) until OK or its close button.
  void runModal();
  // Puts the report into the browser (runModal does).
  void showReport();
  void onOk();
  void onClipboardCopy();
  // The whole report as plain text.
  QString reportText() const;

  QTextBrowser* msgWebView() const { return browser_; }
  QPushButton* copyButton() const { return copy_; }
  QPushButton* okButton() const { return ok_; }

 private:
  QString testMsg_, resultMsg_;
  QTextBrowser* browser_;
  QPushButton *copy_, *ok_;
};

}  // namespace quova
