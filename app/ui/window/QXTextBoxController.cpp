// The browser never follows links or loads anything; the copy takes the browser's text cursor.
#include "ui/window/QXTextBoxController.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QTextDocumentFragment>
#include <QVBoxLayout>

#include "core/documents/DocumentStrings.h"
#include "platform/Prompter.h"

namespace quova {

QXTextBoxController::QXTextBoxController(QWidget* parent) : QDialog(parent) {
  setObjectName("QXTextBoxController");
  setWindowTitle(localizedString("Test Result"));
  auto* layout = new QVBoxLayout(this);
  browser_ = new QTextBrowser(this);
  browser_->setObjectName("msgWebView");
  browser_->setOpenLinks(false);
  browser_->setOpenExternalLinks(false);
  layout->addWidget(browser_, 1);
  auto* buttons = new QHBoxLayout;
  copy_ = new QPushButton(localizedString("CopyToClip"), this);
  copy_->setObjectName("CopyToClip");
  connect(copy_, &QPushButton::clicked, this, &QXTextBoxController::onClipboardCopy);
  buttons->addWidget(copy_);
  buttons->addStretch();
  ok_ = new QPushButton(localizedString("OK"), this);
  ok_->setObjectName("srbOK");
  ok_->setDefault(true);
  connect(ok_, &QPushButton::clicked, this, &QXTextBoxController::onOk);
  buttons->addWidget(ok_);
  layout->addLayout(buttons);
  resize(560, 420);
}

// The plain-text branch shows angle brackets and ampersands as they are, where setHtml() would
// read them as formatting. A message set later appears only after another call.
void QXTextBoxController::showReport() {
  if (!resultMsg_.isEmpty()) browser_->setPlainText(resultMsg_);
  else browser_->setHtml(testMsg_);
}

void QXTextBoxController::runModal() {
  showReport();
  Prompter::shared().runDialog(this);
}

// accept() ends the modal run and hides the window without deleting it, so its messages can still
// be read.
void QXTextBoxController::onOk() { accept(); }

// Works from the messages, not the browser, so it also answers before showReport(). Its choice
// between the two must stay that of showReport(), or a copy would differ from what is shown.
QString QXTextBoxController::reportText() const {
  if (!resultMsg_.isEmpty()) return resultMsg_;
  return QTextDocumentFragment::fromHtml(testMsg_).toPlainText();
}

void QXTextBoxController::onClipboardCopy() {
  // The selection's paragraph separators become newlines.
  QString selected = browser_->textCursor().selectedText();
  // selectedText() gives U+2029 between paragraphs and U+2028 at line breaks inside one, so two
  // selected lines would otherwise be copied without a newline between them.
  selected.replace(QChar::ParagraphSeparator, '\n').replace(QChar::LineSeparator, '\n');
  QApplication::clipboard()->setText(selected.isEmpty() ? reportText() : selected);
}

}  // namespace quova
