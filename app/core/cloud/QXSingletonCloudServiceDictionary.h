// The one registry of the cloud services the application talks to: the shared service of each cloud by
// display name, the service of each account asked for by identifier, a busy count per cloud, the service
// whose sign-in started last, and the account bookkeeping kept in the user defaults ("MultiCloudIdentifiers",
// "CloudEmails", "QXDefaultCloudService"): at most three accounts a cloud and one e-mail address once per
// cloud. The maps are used from the main thread; the busy counts and the shared services are locked, so
// any thread may read them.
#pragma once

#include <QMap>
#include <QString>
#include <QVariantMap>
#include <mutex>

#include "core/cloud/CloudServiceVariant.h"

namespace quova {

class QXSingletonCloudServiceDictionary {
 public:
  static QXSingletonCloudServiceDictionary& getInstance();

  // "OneDrive", "Google Drive", "Dropbox", "Linkora" by the service's class name; "" for any other.
  static QString getCloudServiceName(const Stratoline::CloudService* service);
  static QString getCloudServiceName(const CloudServicePtr& service) { return getCloudServiceName(service.get()); }
  static void setAsDefaultCloud(const CloudServicePtr& service);
  static bool isDefaultCloudService(const CloudServicePtr& service);
  static void removeDefaultCloud();
  // The stored e-mail address, or a null string.
  static QString getCloudAccountEmailWithAccountIdentifier(const QString& identifier);
  // "Quova %@ Auth%f": the display name and the time in seconds since 1970.
  static QString generateAccountIdentiferWithCloudName(const QString& cloudName);

  // The account's service, made on first use; nothing for an empty identifier, another name, or an
  // identifier whose service is another cloud's.
  CloudServicePtr getCloudServiceWithCloudName(const QString& cloudName, const QString& identifier);
  CloudServicePtr getDefaultCloudService();
  QString getDefaultCloudServiceMail() const;
  void updateCloudServiceInDefaultQueue(const CloudServicePtr& service);
  QVariantMap getMutliCloudIdentifierDictionary();
  // Registers a signed-in account or rejects it (same e-mail, or the cloud's accounts all taken) with an
  // alert; a rejected new account is signed out. Runs on the main thread (posted there from others).
  void addCloudAccountIdentifier(const QString& identifier, const QString& cloudName, const QString& email);
  void removeCloudAccountIdentifier(const QString& identifier, const QString& cloudName);
  int maxCloudAccountNumber() const { return 3; }

  // The shared services by display name, and the display name of one (the last key holding it).
  QMap<QString, CloudServicePtr> cloudServiceDictionary() const;
  void setCloudService(const QString& cloudName, const CloudServicePtr& service);
  CloudServicePtr cloudService(const QString& cloudName) const;
  QString cloudNameOfService(const CloudServicePtr& service) const;
  // Busy counts (a missing entry counts 0).
  QMap<QString, int> cloudServiceUsingCount() const;
  int usingCount(const QString& cloudName) const;
  void addUsingCount(const QString& cloudName, int delta);

  QMap<QString, CloudServicePtr>& multicloudServiceDictionary() { return multicloud_; }
  CloudServicePtr lastLoginCloudService() const;
  void setLastLoginCloudService(const CloudServicePtr& service);

  // For tests: every map emptied.
  void reset();

 private:
  QXSingletonCloudServiceDictionary() = default;
  void registerAccount(const QString& identifier, const QString& cloudName, const QString& email);

  mutable std::mutex m_;
  QMap<QString, CloudServicePtr> shared_;
  QMap<QString, int> usingCount_;
  CloudServicePtr lastLogin_;
  QMap<QString, CloudServicePtr> multicloud_;
};

}  // namespace quova
