// The service factory: remembers the application's name and the clouds it enabled, and makes the
// services. Until network services exist, an enabled cloud is served by local-folder services below the
// configured base folder, one folder per cloud and account.
#include "stratoline/CloudServiceFactory.h"

#include <map>
#include <mutex>

#include "LocalBackend.h"
#include "stratoline/LocalFolderService.h"

namespace Stratoline {
namespace {

struct FactoryState {
  std::mutex m;
  std::string appName;
  std::string localBase;
  std::map<CloudKind, bool> enabled;
  std::map<CloudKind, std::shared_ptr<CloudService>> shared;
};

FactoryState& State() {
  static FactoryState* s = new FactoryState;
  return *s;
}

std::shared_ptr<CloudService> Make(FactoryState& s, CloudKind kind, const std::string& account) {
  if (s.localBase.empty() || !IsSafeComponent(account)) return nullptr;
  if (kind != CloudKind::Linkora && !s.enabled[kind]) return nullptr;
  LocalFolderService::Options options;
  options.accountFolder = s.localBase + "/" + CloudKindName(kind) + "/" + account;
  options.accountIdentifier = account;
  options.kindName = CloudKindName(kind);
  return LocalFolderService::create(options);
}

}  // namespace

std::string CloudKindName(CloudKind kind) {
  switch (kind) {
    case CloudKind::Linkora: return "Linkora";
    case CloudKind::Dropbox: return "Dropbox";
    case CloudKind::GoogleDrive: return "GoogleDrive";
    case CloudKind::OneDrive: return "OneDrive";
  }
  return "Unknown";
}

void CloudServiceFactory::setAppName(const std::string& name) {
  std::lock_guard<std::mutex> lock(State().m);
  State().appName = name;
}

std::string CloudServiceFactory::appName() {
  std::lock_guard<std::mutex> lock(State().m);
  return State().appName;
}

void CloudServiceFactory::enableService(CloudKind kind, const std::string& clientId, const std::string&) {
  std::lock_guard<std::mutex> lock(State().m);
  State().enabled[kind] = !clientId.empty();
}

void CloudServiceFactory::setLocalFolderBase(const std::string& folder) {
  std::lock_guard<std::mutex> lock(State().m);
  State().localBase = folder;
  State().shared.clear();
}

std::shared_ptr<CloudService> CloudServiceFactory::sharedService(CloudKind kind) {
  auto& s = State();
  std::lock_guard<std::mutex> lock(s.m);
  auto& service = s.shared[kind];
  if (!service) service = Make(s, kind, "shared");
  return service;
}

std::shared_ptr<CloudService> CloudServiceFactory::newService(CloudKind kind, const std::string& accountIdentifier) {
  auto& s = State();
  std::lock_guard<std::mutex> lock(s.m);
  return Make(s, kind, accountIdentifier);
}

}  // namespace Stratoline
