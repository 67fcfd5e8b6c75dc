// Cloud accounts as the lists show them (see QXCloudServiceAccount.h). A sign-in error of the service's
// domain is shown once as an alert with its text, except a cancelled sign-in (1009), which shows nothing;
// a sign-in of a cloud that has no service here says why (without rclone: that it needs rclone).
#include "core/cloud/QXCloudServiceAccount.h"

#include <QStringList>

#include "core/cloud/QXSingletonCloudServiceDictionary.h"
#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"
#include "platform/Prompter.h"
#include "platform/StringsTable.h"
#include "stratoline/CloudServiceFactory.h"

namespace quova {
namespace {

void Post(const QString& name, const QVariant& object = {}) { NotificationCenter::defaultCenter().post(name, object); }

// Code 1009 is dropped; other errors of the service's domain are shown.
void ShowSignInError(const Stratoline::CloudErrorPtr& error) {
  if (!error || error->domain != Stratoline::kCSErrorDomain || error->code == Stratoline::kCSErrorCancelled) return;
  Prompter::shared().runAlert({QString::fromStdString(error->localizedDescription), {}, {}, AlertRequest::Style::Warning});
}

// A cloud that has no service here: without rclone, only Linkora is served (by a local folder).
void ShowUnavailable(const QString& cloudName) {
  if (!Stratoline::CloudServiceFactory::rcloneAvailable()) {
    Prompter::shared().runAlert({QObject::tr("Signing in to %1 needs rclone.").arg(cloudName),
                                 QObject::tr("Quova reaches %1 through rclone 1.60 or later, which is not installed. "
                                             "Install it (on Debian: sudo apt install rclone), then start Quova again.")
                                     .arg(cloudName),
                                 {},
                                 AlertRequest::Style::Warning});
    return;
  }
  Prompter::shared().runAlert({QObject::tr("%1 cannot be signed in.").arg(cloudName), {}, {}, AlertRequest::Style::Warning});
}

}  // namespace

QString AccountLoadingPlaceholder() {
  return StringsTable::localized(
      "Display this string when user had login in preferences,but information of the account is not loaded.");
}

QString BusyWarningMessage() {
  return StringsTable::localized("MessageText of warning alert for cloud service can not logout right now");
}

QString BusyWarningInformativeText(const QString& cloudName) {
  return StringsTable::localized("InformativeText of warning alert for cloud service can not logout right now")
      .arg(cloudName, cloudName);
}

QXCloudServiceAccount::QXCloudServiceAccount(const QString& name)
    : cloudServiceName_(name), icon_(QString("%1_icon_50X50.png").arg(name)) {}

QXCloudServiceAccount::QXCloudServiceAccount(const QString& name, CloudServicePtr service)
    : QXCloudServiceAccount(name) {
  service_ = std::move(service);
}

std::shared_ptr<QXCloudServiceAccount> QXCloudServiceAccount::create(const QString& name, CloudServicePtr service) {
  return std::make_shared<QXCloudServiceAccount>(name, std::move(service));
}

QVariantMap QXCloudServiceAccount::archived() const { return {{"QXCloudServiceName", cloudServiceName()}}; }

std::shared_ptr<QXCloudServiceAccount> QXCloudServiceAccount::fromArchive(const QVariantMap& archived) {
  return create(archived.value("QXCloudServiceName").toString());
}

#define QX_GETTER(type, name, field) \
  type QXCloudServiceAccount::name() const { \
    std::lock_guard lock(m_);                \
    return field;                            \
  }
QX_GETTER(QString, cloudServiceName, cloudServiceName_)
QX_GETTER(QString, accountName, accountName_)
QX_GETTER(QString, loginButtonTitle, loginButtonTitle_)
QX_GETTER(QString, defaultCloudButtonTitle, defaultCloudButtonTitle_)
QX_GETTER(std::optional<qint64>, available, available_)
QX_GETTER(std::optional<qint64>, total, total_)
QX_GETTER(std::optional<qint64>, used, used_)
QX_GETTER(std::optional<qint64>, freeSpace, free_)
QX_GETTER(std::optional<qint64>, maxUploadSize, maxUploadSize_)
QX_GETTER(QString, spacePlaceHolderString, spacePlaceHolder_)
QX_GETTER(QString, cloudServiceIcon, icon_)
QX_GETTER(CloudServicePtr, getCloudService, service_)
#undef QX_GETTER

void QXCloudServiceAccount::setCloudService(CloudServicePtr service) {
  std::lock_guard lock(m_);
  service_ = std::move(service);
}

void QXCloudServiceAccount::set(QString QXCloudServiceAccount::*field, const QString& value) {
  std::lock_guard lock(m_);
  this->*field = value;
}

QString QXCloudServiceAccount::cloudServiceNameWithAccount() const {
  QString name = cloudServiceName();
  CloudServicePtr service = getCloudService();
  if (name == "Linkora" || !service) return name;
  QString mail = QXSingletonCloudServiceDictionary::getCloudAccountEmailWithAccountIdentifier(
      QString::fromStdString(service->getAccountIdentifier()));
  return mail.isEmpty() ? name : QString("%1(%2)").arg(name, mail);
}

bool QXCloudServiceAccount::cloudServiceIsBusy() const {
  CloudServicePtr service = getCloudService();
  if (!service || !service->isLogin()) return false;
  return QXSingletonCloudServiceDictionary::getInstance().usingCount(cloudServiceName()) != 0;
}

void QXCloudServiceAccount::updateAccountState() {
  CloudServicePtr service = getCloudService();
  if (!service || !service->isLogin()) {
    std::lock_guard lock(m_);
    accountName_ = QString();
    loginButtonTitle_ = "Login";
    available_.reset();
    total_.reset();
    used_.reset();
    free_.reset();
    spacePlaceHolder_ = QString();
    return;
  }
  {
    std::lock_guard lock(m_);
    loginButtonTitle_ = "Log out";
    accountName_ = AccountLoadingPlaceholder();
  }
  std::weak_ptr<QXCloudServiceAccount> weak = weak_from_this();
  QString name = cloudServiceName();
  service->loadAccountInfoWithCompletionBlock(
      [weak, name](std::shared_ptr<const Stratoline::CloudAccountInfo> info, Stratoline::CloudErrorPtr error) {
        MainThread::post([weak, name, info, error] {
          auto self = weak.lock();
          if (error || !info) return Post("QXUpdateAccountInfoFailedNotification", name);
          if (self) self->set(&QXCloudServiceAccount::accountName_, QString::fromStdString(info->userName));
          Post("QXCloudLoadQuotaCompleteNotification");
        });
      });
  service->loadQuotaWithCompletionBlock(
      [weak](std::shared_ptr<const Stratoline::CloudQuota> quota, Stratoline::CloudErrorPtr error) {
        MainThread::post([weak, quota, error] {
          auto self = weak.lock();
          if (error || !quota || !self) return;
          {
            std::lock_guard lock(self->m_);
            self->available_ = quota->available;
            if (quota->total > 0) {
              self->total_ = quota->total;
              self->spacePlaceHolder_ = "free of";
            } else {
              self->total_.reset();
              self->spacePlaceHolder_ = "used of unlimited space";
            }
            self->maxUploadSize_ = quota->maxUploadSize;
            // What is left of a total is its free space, and the rest is in use.
            self->free_.reset();
            self->used_.reset();
            if (quota->free >= 0) self->free_ = quota->free;
            else if (quota->total > 0) self->free_ = std::max<qint64>(0, quota->available);
            if (quota->used >= 0) self->used_ = quota->used;
            else if (quota->total > 0 && self->free_) self->used_ = std::max<qint64>(0, quota->total - *self->free_);
          }
          Post("QXCloudLoadQuotaCompleteNotification");
        });
      });
}

void QXCloudServiceAccount::updateDefaultCloudServiceState() {
  CloudServicePtr service = getCloudService();
  bool isDefault = service && QXSingletonCloudServiceDictionary::getInstance().getDefaultCloudService() == service;
  set(&QXCloudServiceAccount::defaultCloudButtonTitle_, isDefault ? "Default Cloud" : "Set default");
}

void QXCloudServiceAccount::configureDefaultCloudServiceState() {
  QXSingletonCloudServiceDictionary::setAsDefaultCloud(getCloudService());
}

void QXCloudServiceAccount::loginWithComplementedHandler(std::function<void()> handler, std::function<void()> failed) {
  CloudServicePtr service = getCloudService();
  if (!service) {
    ShowUnavailable(cloudServiceName());
    if (failed) MainThread::post(failed);
    return;
  }
  auto self = shared_from_this();
  QString name = cloudServiceName();
  if (service->className() == "LinkoraService") {
    service->login([self, service, handler, failed](Stratoline::CloudErrorPtr error, std::string) {
      MainThread::post([service, handler, failed, error] {
        if (error || !service->isLogin()) {
          if (error) ShowSignInError(error);
          if (failed) failed();
          return;
        }
        if (handler) handler();
        Post("QXAccountNeedUpdateNotification", ServiceVariant(service));
      });
    });
    return;
  }
  QString before = QString::fromStdString(service->getAccountIdentifier());
  service->login([self, service, handler, failed, name, before](Stratoline::CloudErrorPtr error, std::string reported) {
    MainThread::post([self, service, handler, failed, name, before, error, reported] {
      if (error || !service->isLogin()) {
        if (error) ShowSignInError(error);
        if (failed) failed();
        return;
      }
      service->loadAccountInfoWithCompletionBlock(
          [self, service, handler, failed, name, before, reported](std::shared_ptr<const Stratoline::CloudAccountInfo> info,
                                                                   Stratoline::CloudErrorPtr infoError) {
            MainThread::post([self, service, handler, failed, name, before, reported, info, infoError] {
              if (infoError || !info) {
                if (failed) failed();
                return Post("QXUpdateAccountInfoFailedNotification", name);
              }
              QString id = QString::fromStdString(reported);
              if (name == "Dropbox") Post("QXDropboxUpdateAccountIdentifierNotification", QStringList{before, id});
              self->set(&QXCloudServiceAccount::accountName_, QString::fromStdString(info->userName));
              QXSingletonCloudServiceDictionary::getInstance().addCloudAccountIdentifier(
                  id, name, QString::fromStdString(info->email));
              if (handler) MainThread::post(handler);
              Post("QXAccountNeedUpdateNotification", ServiceVariant(service));
            });
          });
    });
  });
  QXSingletonCloudServiceDictionary::getInstance().setLastLoginCloudService(service);
}

void QXCloudServiceAccount::logoutCloudService() {
  CloudServicePtr service = getCloudService();
  if (!service) return;
  QString name = cloudServiceName();
  // The identifier before the service forgets it (a sign-out keeps it, but ask first all the same).
  QString identifier = QString::fromStdString(service->getAccountIdentifier());
  service->logout();
  auto& registry = QXSingletonCloudServiceDictionary::getInstance();
  if (QXSingletonCloudServiceDictionary::isDefaultCloudService(service)) QXSingletonCloudServiceDictionary::removeDefaultCloud();
  if (service->className() != "LinkoraService") registry.removeCloudAccountIdentifier(identifier, name);
  updateAccountState();
  Post("QXCloudLogoutNotification", ServiceVariant(service));
  Post("QXAccountNeedUpdateNotification", ServiceVariant(service));
}

void QXCloudServiceAccount::loginOrLogoutCloudService() {
  if (cloudServiceIsBusy()) {
    Prompter::shared().runAlert({BusyWarningMessage(), BusyWarningInformativeText(cloudServiceName()), {},
                                 AlertRequest::Style::Warning});
    return;
  }
  CloudServicePtr service = getCloudService();
  if (!service) return ShowUnavailable(cloudServiceName());
  if (service->isLogin()) return logoutCloudService();
  QString name = cloudServiceName();
  loginWithComplementedHandler([service, name] {
    if (name != "Linkora") Post("QXCloudLoginNotification", ServiceVariant(service));
  });
}

}  // namespace quova
