// The agreement window: the end-user and business-user terms with links to their full text, the
// analytics notice with the privacy policy, two link fields (the agreements' questions and the terms
// of use) and the check box by which the user opts out of usage analytics. Run modally; "OK" and
// closing the window both end the run. Links open in the browser, web pages only.
#pragma once

#include <QDialog>
#include <QUrl>
#include <functional>

class QCheckBox;
class QLabel;
class QTextBrowser;

namespace quova {

class QXLicenseAgreementController : public QDialog {
  Q_OBJECT

 public:
  explicit QXLicenseAgreementController(QWidget* parent = nullptr);
  int runModal();
  // Builds the agreement text: nine runs in headings, body text and links.
  void fillContent();
  // The check box's action: stores "AnalyticsDoNotSend" and tells the analytics bridge at once.
  void doNotSendAction();

  QTextBrowser* contentTextView() const { return contentTextView_; }
  QLabel* faqTextField() const { return faqTextField_; }
  QLabel* termsTextField() const { return termsTextField_; }
  QCheckBox* doNotSendButton() const { return doNotSendButton_; }
  // How links are opened (the desktop's browser unless a test sets another).
  static void setUrlOpener(std::function<bool(const QUrl&)> open);

 protected:
  // The text takes the new look's colours.
  void changeEvent(QEvent* event) override;

 private:
  void openLink(const QUrl& url);

  QTextBrowser* contentTextView_ = nullptr;
  QLabel* faqTextField_ = nullptr;
  QLabel* termsTextField_ = nullptr;
  QCheckBox* doNotSendButton_ = nullptr;
};

}  // namespace quova
