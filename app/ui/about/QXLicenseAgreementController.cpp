// The text is written run by run with a QTextCursor, so each style covers exactly its piece and the
// blank lines and blanks between the pieces keep the view's default format. A page the build names no
// address for is shown as plain text, not as a link that leads nowhere.
#include "ui/about/QXLicenseAgreementController.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <QTextCursor>
#include <QVBoxLayout>

#include "base/analytics/QXTallyportHelper.h"
#include "platform/Prompter.h"
#include "platform/UserDefaults.h"
#include "platform/Workspace.h"
#include "ui/about/AboutSettings.h"

namespace quova {
namespace {

std::function<bool(const QUrl&)>& urlOpener() {
  static std::function<bool(const QUrl&)> open = &Workspace::openUrl;
  return open;
}

QTextCharFormat styled(QFont::Weight weight, const QColor& color) {
  QTextCharFormat f;
  f.setFontPointSize(12);
  f.setFontWeight(weight);
  f.setForeground(color);
  return f;
}

// Only a whole web address is a link; a page the build does not name is plain text.
bool isPage(const QUrl& url) {
  const QString scheme = url.scheme().toLower();
  return url.isValid() && !url.host().isEmpty() && (scheme == "http" || scheme == "https");
}

QTextCharFormat linkFormat(const QUrl& url, const QColor& color, const QColor& label) {
  if (!isPage(url)) return styled(QFont::Normal, label);
  QTextCharFormat f = styled(QFont::Normal, color);
  f.setFontUnderline(true);
  f.setAnchor(true);
  f.setAnchorHref(url.toString());
  return f;
}

// A label that shows one link in the link style.
QString linkHtml(const QString& text, const QUrl& url, const QColor& color) {
  if (!isPage(url)) return QString("<span style=\"font-size: 12pt;\">%1</span>").arg(text.toHtmlEscaped());
  return QString("<a href=\"%1\" style=\"color: %3; text-decoration: underline; font-size: 12pt;\">%2</a>")
      .arg(url.toString().toHtmlEscaped(), text.toHtmlEscaped(), color.name());
}

}  // namespace

void QXLicenseAgreementController::setUrlOpener(std::function<bool(const QUrl&)> open) {
  urlOpener() = open ? std::move(open) : std::function<bool(const QUrl&)>(&Workspace::openUrl);
}

QXLicenseAgreementController::QXLicenseAgreementController(QWidget* parent) : QDialog(parent) {
  setObjectName("licenseAgreement");
  setWindowTitle("License Agreement");
  contentTextView_ = new QTextBrowser(this);
  contentTextView_->setObjectName("contentTextView");
  contentTextView_->setOpenLinks(false);
  contentTextView_->setOpenExternalLinks(false);
  connect(contentTextView_, &QTextBrowser::anchorClicked, this, &QXLicenseAgreementController::openLink);
  faqTextField_ = new QLabel(this);
  faqTextField_->setObjectName("faqTextField");
  termsTextField_ = new QLabel(this);
  termsTextField_->setObjectName("termsTextField");
  for (QLabel* field : {faqTextField_, termsTextField_}) {
    field->setTextFormat(Qt::RichText);
    field->setTextInteractionFlags(Qt::TextBrowserInteraction);
    field->setOpenExternalLinks(false);
    connect(field, &QLabel::linkActivated, this, [this](const QString& link) { openLink(QUrl(link)); });
  }
  doNotSendButton_ = new QCheckBox("Do not send anonymous usage analytics", this);
  doNotSendButton_->setObjectName("doNotSendButton");
  // the choice follows the box however it changes (a click, a key, an assistive tool's toggle)
  connect(doNotSendButton_, &QCheckBox::toggled, this, &QXLicenseAgreementController::doNotSendAction);
  auto* ok = new QPushButton(this);
  ok->setObjectName("okButton");
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, [this] {
    hide();
    accept();
  });
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(contentTextView_, 1);
  auto* links = new QHBoxLayout;
  links->addWidget(faqTextField_);
  links->addStretch();
  links->addWidget(termsTextField_);
  layout->addLayout(links);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(doNotSendButton_);
  bottom->addStretch();
  bottom->addWidget(ok);
  layout->addLayout(bottom);
  resize(560, 440);
  // As the window loads: its content and the button's title.
  fillContent();
  ok->setText("OK");
}

void QXLicenseAgreementController::fillContent() {
  // Blue links in the light look; the dark look takes the palette's link colour.
  const QColor label = palette().color(QPalette::Text);
  QColor link(Qt::blue);
  if (palette().color(QPalette::Window).lightness() < 128) {
    link = palette().color(QPalette::Link);
    if (link.lightness() < 128) link = QColor(0x6c, 0xb4, 0xff);  // a palette without a light link colour
  }
  const QTextCharFormat heading = styled(QFont::ExtraBold, label);
  const QTextCharFormat body = styled(QFont::Light, label);
  const QTextCharFormat plain;
  contentTextView_->clear();
  QTextCursor c(contentTextView_->document());
  // "%@\n\n%@ %@\n\n%@ %@\n\n\n\n%@\n\n%@\n\n%@ %@" over the nine pieces.
  c.insertText("License Agreement", heading);
  c.insertText("\n\n", plain);
  c.insertText("\n", body);
  c.insertText(" ", plain);
  c.insertText("End User License Agreement", linkFormat(AboutSettings::endUserAgreementURL(), link, label));
  c.insertText("\n\n", plain);
  c.insertText("\n", body);
  c.insertText(" ", plain);
  c.insertText("Business User License Agreement", linkFormat(AboutSettings::businessUserAgreementURL(), link, label));
  c.insertText("\n\n\n\n", plain);
  c.insertText("Quova Analytics", heading);
  c.insertText("\n\n", plain);
  c.insertText("Help Quova improve its products and services by providing anonymous usage analytics data from your "
               "Quova after installation. You can change this decision later.",
               body);
  c.insertText("\n\n", plain);
  c.insertText("All data collected is collected using privacy-preserving techniques.", body);
  c.insertText(" ", plain);
  c.insertText("Privacy Policy", linkFormat(AboutSettings::privacyPolicyURL(), link, label));
  faqTextField_->setText(linkHtml("EULA & BULA FAQ", AboutSettings::agreementFAQURL(), link));
  termsTextField_->setText(linkHtml("Terms of Use", AboutSettings::termsOfUseURL(), link));
  const QSignalBlocker block(doNotSendButton_);
  doNotSendButton_->setChecked(QXTallyportHelper::sharedQXTallyportHelper().disableTrackEvent());
}

void QXLicenseAgreementController::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  if (event->type() == QEvent::PaletteChange && contentTextView_ != nullptr) fillContent();
}

void QXLicenseAgreementController::doNotSendAction() {
  const bool doNotSend = doNotSendButton_->isChecked();
  UserDefaults::standard().setBool("AnalyticsDoNotSend", doNotSend);
  UserDefaults::standard().synchronize();
  QXTallyportHelper::sharedQXTallyportHelper().setDisableTrackEvent(doNotSend);
}

void QXLicenseAgreementController::openLink(const QUrl& url) {
  if (isPage(url)) urlOpener()(url);
}

int QXLicenseAgreementController::runModal() { return Prompter::shared().runDialog(this); }

}  // namespace quova
