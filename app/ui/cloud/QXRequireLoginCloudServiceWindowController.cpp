// The require-login window (see QXRequireLoginCloudServiceWindowController.h).
#include "ui/cloud/QXRequireLoginCloudServiceWindowController.h"

#include <QDialogButtonBox>
#include <QCoreApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/cloud/QXSingletonCloudServiceDictionary.h"

namespace quova {

QXRequireLoginCloudServiceWindowController::QXRequireLoginCloudServiceWindowController(CloudServicePtr service,
                                                                                     QWidget* parent)
    : QDialog(parent), service_(std::move(service)) {
  setObjectName("RequireLoginCloudServiceWindow");
  QString name = QXSingletonCloudServiceDictionary::getInstance().cloudNameOfService(service_);
  if (name.isEmpty()) name = QXSingletonCloudServiceDictionary::getCloudServiceName(service_);
  icon_ = QString("%1_icon_50X50.png").arg(name);
  setWindowTitle(name);
  auto* layout = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  auto* icon = new QLabel(this);
  icon->setObjectName("icon");
  icon->setFixedSize(50, 50);
  QPixmap picture(QString("%1/../share/quova/images/%2").arg(QCoreApplication::applicationDirPath(), icon_));
  if (picture.isNull()) {
    icon->setText(name.left(1));
    icon->setAlignment(Qt::AlignCenter);
    icon->setStyleSheet("border: 1px solid palette(mid); border-radius: 8px; font-size: 24px;");
  } else {
    icon->setPixmap(picture.scaled(50, 50, Qt::KeepAspectRatio, Qt::SmoothTransformation));
  }
  row->addWidget(icon);
  auto* text = new QLabel(QString("<b>%1 needs you to sign in.</b><br>Sign in to %1 in Preferences › Cloud services, "
                                  "then try again.").arg(name.toHtmlEscaped()),
                          this);
  text->setObjectName("message");
  text->setWordWrap(true);
  row->addWidget(text, 1);
  layout->addLayout(row);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  layout->addWidget(buttons);
}

QXRequireLoginCloudServiceWindowController::~QXRequireLoginCloudServiceWindowController() {
  std::lock_guard lock(m_);
  service_.reset();
  icon_.clear();
}

CloudServicePtr QXRequireLoginCloudServiceWindowController::cloudService() const {
  std::lock_guard lock(m_);
  return service_;
}

QString QXRequireLoginCloudServiceWindowController::cloudServiceIconImage() const {
  std::lock_guard lock(m_);
  return icon_;
}

}  // namespace quova
