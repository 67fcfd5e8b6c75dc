// The sign-in prompt (see QXListWindowView.h). Without a picture of its own it shows the cloud's name.
#include "ui/cloud/QXListWindowView.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <algorithm>

#include "core/cloud/QXCloudServiceAccount.h"
#include "platform/NotificationCenter.h"

namespace quova {

QXListWindowView::QXListWindowView(QWidget* parent) : QWidget(parent) { setObjectName("cloudLoginPrompt"); }

void QXListWindowView::updateUI() {
  delete picture_;
  delete button_;
  picture_ = new QLabel(this);
  picture_->setGeometry(0, 0, width(), height());
  picture_->setAlignment(Qt::AlignCenter);
  if (currentCloudServiceLoginImage.isNull()) {
    // The text stands below the button, where the picture would show the cloud's name.
    picture_->setGeometry(0, 210, width(), std::max(0, height() - 210));
    picture_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    picture_->setText(QString("<h2>%1</h2><p>Sign in to browse your %1 files.</p>").arg(currentCloudServiceName.toHtmlEscaped()));
  } else {
    picture_->setPixmap(currentCloudServiceLoginImage);
    picture_->setScaledContents(true);
  }
  button_ = new QPushButton(this);
  button_->setObjectName("loginButton");
  button_->setGeometry(250, 150, 227, 47);
  // A picture button draws its own face; the text one is a plain push button, so it reads as one.
  button_->setFlat(!currentCloudServiceLoginButtonImage.isNull());
  const QString signIn = QString("Sign in to %1").arg(currentCloudServiceName);
  if (currentCloudServiceLoginButtonImage.isNull()) {
    button_->setText(signIn);
  } else {
    // the picture shows the words; the tooltip and the accessible name say them
    button_->setIcon(QIcon(currentCloudServiceLoginButtonImage));
    button_->setIconSize(QSize(227, 47));
    button_->setToolTip(signIn);
    button_->setAccessibleName(signIn);
  }
  connect(button_, &QPushButton::clicked, this, &QXListWindowView::loginAction);
  picture_->show();
  button_->show();
}

void QXListWindowView::loginAction() {
  auto account = QXCloudServiceAccount::create(currentCloudServiceName, cloudService);
  QPointer<QXListWindowView> self(this);
  CloudServicePtr service = cloudService;
  bool add = isAddCloud, recent = isRencentCloudFile;
  account->loginWithComplementedHandler([self, service, add, recent] {
    auto& center = NotificationCenter::defaultCenter();
    if (add) {
      center.post("QXCloudLoginNotification", ServiceVariant(service));
    } else if (recent) {
      QString cls = QString::fromStdString(service->className());
      center.post("RecnetCloudFileNeedLoginCloud", cls.left(cls.lastIndexOf("Service")));
    } else {
      center.post("QXFileExpandedCloudNeedUpdateNotification", ServiceVariant(service));
      if (self && self->expandedModeBlock) self->expandedModeBlock();
    }
    if (self && self->window()) self->window()->close();
  });
}

}  // namespace quova
