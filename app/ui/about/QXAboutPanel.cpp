/*
 * Lays out the window once in the constructor and keeps a pointer to the name label alone, because
 * that text is replaced by orderFront while the rest stays as built. Each button leads to a method
 * that creates its dialog on the stack, with the panel as parent, and waits in runModal. The panel
 * itself is not modal, so orderFront returns at once and the caller has to keep the panel alive
 * while it is shown.
 */
#include "ui/about/QXAboutPanel.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/about/QXAcknowledgementController.h"
#include "ui/about/QXLicenseAgreementController.h"

#ifndef QUOVA_APP_VERSION
// The fallback keeps the file compiling when the build sets no version. A definition must include
// its own quotes, since QStringLiteral takes only a string literal.
#define QUOVA_APP_VERSION ""
#endif
#ifndef QUOVA_COPYRIGHT
// The constructor decodes this with fromUtf8, so a definition has to hold UTF-8 bytes.
#define QUOVA_COPYRIGHT ""
#endif

namespace quova {

QXAboutPanel::QXAboutPanel(QWidget* parent)
    : QDialog(parent), appVersion_(QStringLiteral(QUOVA_APP_VERSION)), copyright_(QString::fromUtf8(QUOVA_COPYRIGHT)) {
  setObjectName("aboutPanel");
  setWindowTitle("About");
  setModal(false);
  auto* icon = new QLabel(this);
  icon->setObjectName("appIcon");
  // The size is an upper bound: an icon with only smaller images yields a smaller pixmap, which
  // the centring below keeps in the middle.
  icon->setPixmap(QApplication::windowIcon().pixmap(96, 96));
  icon->setAlignment(Qt::AlignCenter);
  aboutTitleLabel_ = new QLabel("Quova", this);
  aboutTitleLabel_->setObjectName("aboutTitleLabel");
  QFont title = aboutTitleLabel_->font();
  title.setPointSize(18);
  title.setBold(true);
  aboutTitleLabel_->setFont(title);
  aboutTitleLabel_->setAlignment(Qt::AlignCenter);
  auto* version = new QLabel(QString("Version %1").arg(appVersion_), this);
  version->setObjectName("versionLabel");
  version->setAlignment(Qt::AlignCenter);
  version->setTextInteractionFlags(Qt::TextSelectableByMouse);
  auto* copyright = new QLabel(copyright_, this);
  copyright->setObjectName("copyrightLabel");
  copyright->setAlignment(Qt::AlignCenter);
  copyright->setWordWrap(true);
  auto* acknowledgements = new QPushButton("Acknowledgements", this);
  acknowledgements->setObjectName("acknowledgementsButton");
  auto* agreement = new QPushButton("License Agreement", this);
  agreement->setObjectName("licenseAgreementButton");
  connect(acknowledgements, &QPushButton::clicked, this, &QXAboutPanel::showAcknowledgements);
  connect(agreement, &QPushButton::clicked, this, &QXAboutPanel::showLicenseAgreement);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(28, 24, 28, 20);
  layout->addWidget(icon);
  layout->addWidget(aboutTitleLabel_);
  layout->addWidget(version);
  layout->addSpacing(8);
  layout->addWidget(copyright);
  layout->addSpacing(12);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(acknowledgements);
  buttons->addWidget(agreement);
  layout->addLayout(buttons);
  setFixedWidth(360);
}

void QXAboutPanel::orderFront(const QString& appName) {
  show();
  raise();
  activateWindow();
  aboutTitleLabel_->setText(appName);
}

void QXAboutPanel::validateMenuItem(QAction* item, const QString& appName) {
  if (item != nullptr) item->setText(QString("About %1").arg(appName));
}

void QXAboutPanel::showAcknowledgements() {
  // The local dialog is destroyed on return and leaves the panel's children then, so the panel
  // does not delete it again.
  QXAcknowledgementController acknowledgements(this);
  acknowledgements.runModal();
}

void QXAboutPanel::showLicenseAgreement() {
  QXLicenseAgreementController agreement(this);
  agreement.runModal();
}

}  // namespace quova
