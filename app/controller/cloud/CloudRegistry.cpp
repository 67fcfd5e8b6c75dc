// Accounts are kept in a list (the order of the multi-account menus); lookups walk it.
#include "controller/cloud/CloudRegistry.h"

#include "stratoline/LocalFolderService.h"

namespace quova {

// Keeps one process-wide list of accounts, each joining a cloud name and an identifier to a shared
// service object. addLocalAccount builds such a service and hands it to add; the lookups then walk
// the list from the front, so the earliest match wins. E-mail addresses sit in a separate map
// keyed by identifier, so one can be recorded with or without an account.
CloudRegistry& CloudRegistry::shared() {
  static CloudRegistry registry;
  return registry;
}

// Drops the spaces, so "Google Drive" becomes "GoogleDrive". The copy is needed because remove()
// edits the string in place.
QString CloudRegistry::kindForCloudName(const QString& cloudName) {
  QString kind = cloudName;
  return kind.remove(' ');
}

QString CloudRegistry::cloudServiceName(const Stratoline::CloudService* service) {
  if (service == nullptr) return {};
  const QString cls = QString::fromStdString(service->className());
  if (cls == "LinkoraService") return "Linkora";
  if (cls == "DropboxService") return "Dropbox";
  if (cls == "GoogleDriveService") return "Google Drive";
  if (cls == "OneDriveService") return "OneDrive";
  return {};
}

std::shared_ptr<Stratoline::CloudService> CloudRegistry::addLocalAccount(const QString& cloudName,
                                                                         const QString& identifier,
                                                                         const QString& folder, bool signedIn) {
  Stratoline::LocalFolderService::Options o;
  o.accountFolder = folder.toStdString();
  o.accountIdentifier = identifier.toStdString();
  o.kindName = kindForCloudName(cloudName).toStdString();
  o.signedIn = signedIn;
  std::shared_ptr<Stratoline::CloudService> s = Stratoline::LocalFolderService::create(o);
  add(cloudName, identifier, s);
  return s;
}

// Duplicates are accepted: a second account with the same identifier shows up in
// identifiersForCloud, but service() keeps answering with the first.
void CloudRegistry::add(const QString& cloudName, const QString& identifier,
                        std::shared_ptr<Stratoline::CloudService> service) {
  accounts_ << Account{cloudName, identifier, std::move(service)};
}

// generated_ keeps its count, so identifiers made after a clear do not repeat earlier ones.
void CloudRegistry::clear() {
  accounts_.clear();
  emails_.clear();
}

QStringList CloudRegistry::identifiersForCloud(const QString& cloudName) const {
  QStringList out;
  for (const Account& a : accounts_)
    if (a.cloudName == cloudName) out << a.identifier;
  return out;
}

std::shared_ptr<Stratoline::CloudService> CloudRegistry::service(const QString& identifier) const {
  for (const Account& a : accounts_)
    if (a.identifier == identifier) return a.service;
  return nullptr;
}

std::shared_ptr<Stratoline::CloudService> CloudRegistry::serviceForCloud(const QString& cloudName) const {
  for (const Account& a : accounts_)
    if (a.cloudName == cloudName) return a.service;
  return nullptr;
}

// A recorded address wins, even an empty one; otherwise an identifier that has a service gets a
// localhost address.
QString CloudRegistry::emailForIdentifier(const QString& identifier) const {
  if (emails_.contains(identifier)) return emails_.value(identifier);
  return service(identifier) ? identifier + "@localhost" : QString();
}

// One counter serves all clouds: a first call for "Dropbox" gives "Dropbox-new-1", and the next
// one, for "Google Drive", gives "GoogleDrive-new-2".
QString CloudRegistry::generateAccountIdentifier(const QString& cloudName) {
  return QString("%1-new-%2").arg(kindForCloudName(cloudName)).arg(++generated_);
}

}  // namespace quova
