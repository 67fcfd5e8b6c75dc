// The registry of cloud accounts the document controller uses, until the cloud-services subsystem
// exists: for each cloud name ("Linkora", "Dropbox", "Google Drive", "OneDrive") its accounts in the
// order they were added, each a real service object (local-folder services, their accounts in folders
// of their own), and the service registered under the cloud's own name. A service's cloud name comes
// from its class name.
#pragma once

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <memory>

namespace Stratoline {
class CloudService;
}

namespace quova {

class CloudRegistry {
 public:
  static CloudRegistry& shared();

  // Adds an account kept in a local folder; answers its service object.
  std::shared_ptr<Stratoline::CloudService> addLocalAccount(const QString& cloudName, const QString& identifier,
                                                            const QString& folder, bool signedIn = true);
  void add(const QString& cloudName, const QString& identifier, std::shared_ptr<Stratoline::CloudService> service);
  void clear();

  // The account identifiers of a cloud, in the registry's order.
  QStringList identifiersForCloud(const QString& cloudName) const;
  std::shared_ptr<Stratoline::CloudService> service(const QString& identifier) const;
  // The service registered under the cloud's name: its first account.
  std::shared_ptr<Stratoline::CloudService> serviceForCloud(const QString& cloudName) const;
  // The e-mail address recorded for an account (its identifier's service's, "" when unknown).
  QString emailForIdentifier(const QString& identifier) const;
  void setEmail(const QString& identifier, const QString& email) { emails_[identifier] = email; }
  // A new identifier for an account still to sign in.
  QString generateAccountIdentifier(const QString& cloudName);

  // "Dropbox" for a DropboxService, and so on ("" for a class of no cloud).
  static QString cloudServiceName(const Stratoline::CloudService* service);
  static QString kindForCloudName(const QString& cloudName);

 private:
  struct Account {
    QString cloudName;
    QString identifier;
    std::shared_ptr<Stratoline::CloudService> service;
  };
  QList<Account> accounts_;
  QMap<QString, QString> emails_;
  int generated_ = 0;
};

}  // namespace quova
