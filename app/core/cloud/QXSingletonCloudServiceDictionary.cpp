// The cloud account registry (see QXSingletonCloudServiceDictionary.h). A rejected account is reported
// with an alert run on the main thread later, so its caller returns at once.
#include "core/cloud/QXSingletonCloudServiceDictionary.h"

#include <QDateTime>
#include <QStringList>
#include <optional>

#include "core/cloud/CloudNames.h"
#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"
#include "platform/Prompter.h"
#include "platform/UserDefaults.h"
#include "stratoline/CloudServiceFactory.h"

namespace quova {
namespace {

const char* kIdentifiersKey = "MultiCloudIdentifiers";
const char* kEmailsKey = "CloudEmails";
const char* kDefaultKey = "QXDefaultCloudService";

CloudServicePtr NewService(const QString& cloudName, const QString& identifier) {
  auto kind = CloudNames::accountKindOfName(cloudName);
  if (!kind) return nullptr;
  return Stratoline::CloudServiceFactory::newService(*kind, identifier.toStdString());
}

void Reject(const QString& text) {
  MainThread::post([text] { Prompter::shared().runAlert({"Quova", text, {}, AlertRequest::Style::Warning}); });
}

}  // namespace

QXSingletonCloudServiceDictionary& QXSingletonCloudServiceDictionary::getInstance() {
  static QXSingletonCloudServiceDictionary* registry = new QXSingletonCloudServiceDictionary;
  return *registry;
}

QString QXSingletonCloudServiceDictionary::getCloudServiceName(const Stratoline::CloudService* service) {
  if (!service) return {};
  // A service's class is its cloud's command form with "Service" after it.
  const QString cls = QString::fromStdString(service->className());
  for (const QString& name : CloudNames::all())
    if (cls == CloudNames::commandForm(name) + "Service") return name;
  return {};
}

void QXSingletonCloudServiceDictionary::setAsDefaultCloud(const CloudServicePtr& service) {
  QString name = getCloudServiceName(service);
  QVariantMap record{{"DefaultCloudName", name}};
  if (name != "Linkora") {
    QString identifier = QString::fromStdString(service ? service->getAccountIdentifier() : std::string());
    QString mail = getCloudAccountEmailWithAccountIdentifier(identifier);
    record["DefaultCloudIdentifier"] = identifier;
    record["DefaultCloudMail"] = mail.isNull() ? QString("") : mail;
  }
  UserDefaults::standard().setObject(kDefaultKey, record);
}

bool QXSingletonCloudServiceDictionary::isDefaultCloudService(const CloudServicePtr& service) {
  if (!service) return false;
  QVariantMap record = UserDefaults::standard().dictionaryForKey(kDefaultKey);
  if (!record.contains("DefaultCloudName")) return false;
  QString name = record.value("DefaultCloudName").toString();
  if (getCloudServiceName(service) != name) return false;
  return name == "Linkora" ||
         record.value("DefaultCloudIdentifier").toString() == QString::fromStdString(service->getAccountIdentifier());
}

void QXSingletonCloudServiceDictionary::removeDefaultCloud() { UserDefaults::standard().removeObject(kDefaultKey); }

QString QXSingletonCloudServiceDictionary::getCloudAccountEmailWithAccountIdentifier(const QString& identifier) {
  QVariantMap emails = UserDefaults::standard().dictionaryForKey(kEmailsKey);
  auto it = emails.find(identifier);
  if (it == emails.end()) return QString();
  return it->toString();
}

QString QXSingletonCloudServiceDictionary::generateAccountIdentiferWithCloudName(const QString& cloudName) {
  double now = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
  return QString::asprintf("Quova %s Auth%f", cloudName.toUtf8().constData(), now);
}

CloudServicePtr QXSingletonCloudServiceDictionary::getCloudServiceWithCloudName(const QString& cloudName,
                                                                               const QString& identifier) {
  if (identifier.isEmpty()) return nullptr;
  auto it = multicloud_.find(identifier);
  // An identifier names one cloud's account: another cloud's service is never the answer.
  if (it != multicloud_.end()) return getCloudServiceName(*it) == cloudName ? *it : nullptr;
  CloudServicePtr service = NewService(cloudName, identifier);
  if (service) multicloud_.insert(identifier, service);
  return service;
}

CloudServicePtr QXSingletonCloudServiceDictionary::getDefaultCloudService() {
  QVariantMap record = UserDefaults::standard().dictionaryForKey(kDefaultKey);
  if (!record.contains("DefaultCloudName")) return nullptr;
  QString name = record.value("DefaultCloudName").toString();
  if (name == "Linkora") return Stratoline::CloudServiceFactory::sharedService(Stratoline::CloudKind::Linkora);
  return getCloudServiceWithCloudName(name, record.value("DefaultCloudIdentifier").toString());
}

QString QXSingletonCloudServiceDictionary::getDefaultCloudServiceMail() const {
  QVariantMap record = UserDefaults::standard().dictionaryForKey(kDefaultKey);
  if (!record.contains("DefaultCloudMail")) return QString();
  return record.value("DefaultCloudMail").toString();
}

void QXSingletonCloudServiceDictionary::updateCloudServiceInDefaultQueue(const CloudServicePtr& service) {
  if (isDefaultCloudService(service)) return;
  setAsDefaultCloud(service);
  NotificationCenter::defaultCenter().post("QXAccountNeedUpdateNotification", ServiceVariant(service));
  NotificationCenter::defaultCenter().post("QXDefaultCloudChangedNotification");
}

QVariantMap QXSingletonCloudServiceDictionary::getMutliCloudIdentifierDictionary() {
  QVariantMap copy = UserDefaults::standard().dictionaryForKey(kIdentifiersKey);
  UserDefaults::standard().setObject(kIdentifiersKey, copy);
  return copy;
}

void QXSingletonCloudServiceDictionary::addCloudAccountIdentifier(const QString& identifier, const QString& cloudName,
                                                                  const QString& email) {
  if (!MainThread::isCurrent()) {
    MainThread::post([this, identifier, cloudName, email] { registerAccount(identifier, cloudName, email); });
    return;
  }
  registerAccount(identifier, cloudName, email);
}

void QXSingletonCloudServiceDictionary::registerAccount(const QString& identifier, const QString& cloudName,
                                                        const QString& email) {
  QVariantMap all = UserDefaults::standard().dictionaryForKey(kIdentifiersKey);
  QStringList list = all.value(cloudName).toStringList();
  bool known = list.contains(identifier);
  // A rejected account is signed out (through rclone its remote is deleted, so no token stays), unless
  // its identifier is already a registered account's.
  auto signOutNew = [&] {
    if (known) return;
    if (CloudServicePtr fresh = NewService(cloudName, identifier); fresh && fresh->isLogin()) fresh->logout();
  };
  if (!email.isEmpty()) {
    for (const QString& other : list) {
      if (other != identifier && getCloudAccountEmailWithAccountIdentifier(other) == email) {
        signOutNew();
        Reject("This account is already signed in.");
        return;
      }
    }
  }
  if (list.size() >= maxCloudAccountNumber()) {
    signOutNew();
    Reject(QString("Quova supports a maximum of %1 accounts per cloud.").arg(maxCloudAccountNumber()));
    return;
  }
  if (!known) list.append(identifier);
  all[cloudName] = list;
  UserDefaults::standard().setObject(kIdentifiersKey, all);
  QVariantMap emails = UserDefaults::standard().dictionaryForKey(kEmailsKey);
  emails[identifier] = email;
  UserDefaults::standard().setObject(kEmailsKey, emails);
}

void QXSingletonCloudServiceDictionary::removeCloudAccountIdentifier(const QString& identifier,
                                                                     const QString& cloudName) {
  QVariantMap all = UserDefaults::standard().dictionaryForKey(kIdentifiersKey);
  QStringList list = all.value(cloudName).toStringList();
  list.removeAll(identifier);
  all[cloudName] = list;
  UserDefaults::standard().setObject(kIdentifiersKey, all);
  QVariantMap emails = UserDefaults::standard().dictionaryForKey(kEmailsKey);
  emails.remove(identifier);
  UserDefaults::standard().setObject(kEmailsKey, emails);
}

QMap<QString, CloudServicePtr> QXSingletonCloudServiceDictionary::cloudServiceDictionary() const {
  std::lock_guard lock(m_);
  return shared_;
}

void QXSingletonCloudServiceDictionary::setCloudService(const QString& cloudName, const CloudServicePtr& service) {
  std::lock_guard lock(m_);
  if (service) {
    shared_[cloudName] = service;
  } else {
    shared_.remove(cloudName);
  }
}

CloudServicePtr QXSingletonCloudServiceDictionary::cloudService(const QString& cloudName) const {
  std::lock_guard lock(m_);
  return shared_.value(cloudName);
}

QString QXSingletonCloudServiceDictionary::cloudNameOfService(const CloudServicePtr& service) const {
  std::lock_guard lock(m_);
  QString found;
  for (auto it = shared_.begin(); it != shared_.end(); ++it) {
    if (it.value() == service) found = it.key();
  }
  return found;
}

QMap<QString, int> QXSingletonCloudServiceDictionary::cloudServiceUsingCount() const {
  std::lock_guard lock(m_);
  return usingCount_;
}

int QXSingletonCloudServiceDictionary::usingCount(const QString& cloudName) const {
  std::lock_guard lock(m_);
  return usingCount_.value(cloudName, 0);
}

void QXSingletonCloudServiceDictionary::addUsingCount(const QString& cloudName, int delta) {
  std::lock_guard lock(m_);
  usingCount_[cloudName] = usingCount_.value(cloudName, 0) + delta;
}

CloudServicePtr QXSingletonCloudServiceDictionary::lastLoginCloudService() const {
  std::lock_guard lock(m_);
  return lastLogin_;
}

void QXSingletonCloudServiceDictionary::setLastLoginCloudService(const CloudServicePtr& service) {
  std::lock_guard lock(m_);
  lastLogin_ = service;
}

void QXSingletonCloudServiceDictionary::reset() {
  std::lock_guard lock(m_);
  shared_.clear();
  usingCount_.clear();
  lastLogin_.reset();
  multicloud_.clear();
}

}  // namespace quova
