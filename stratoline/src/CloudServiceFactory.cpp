// The service factory: remembers the application's name and the clouds it enabled, and makes the
// services: through rclone when it is installed, else local-folder services (see CloudServiceFactory.h).
#include "stratoline/CloudServiceFactory.h"

#include <cstdlib>
#include <map>
#include <mutex>

#include "LocalBackend.h"
#include "Rclone.h"
#include "RcloneRemotes.h"
#include "RcloneService.h"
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

std::string XdgLocalBase() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  std::string data;
  if (xdg && *xdg == '/') {
    data = xdg;
  } else {
    const char* home = std::getenv("HOME");
    if (!home || !*home) return {};
    data = std::string(home) + "/.local/share";
  }
  return data + "/Quova/Clouds";
}

std::shared_ptr<CloudService> MakeLocal(FactoryState& s, const std::string& base, CloudKind kind,
                                        const std::string& account) {
  if (base.empty() || !IsSafeComponent(account)) return nullptr;
  if (kind != CloudKind::Linkora && !s.enabled[kind]) return nullptr;
  LocalFolderService::Options options;
  options.accountFolder = base + "/" + CloudKindName(kind) + "/" + account;
  options.accountIdentifier = account;
  options.kindName = CloudKindName(kind);
  return LocalFolderService::create(options);
}

// account: the identifier asked for; shared: the cloud's shared service.
std::shared_ptr<CloudService> Make(FactoryState& s, CloudKind kind, const std::string& account, bool shared) {
  if (!s.localBase.empty()) return MakeLocal(s, s.localBase, kind, shared ? "shared" : account);
  if (Rclone::Program().empty()) return MakeLocal(s, XdgLocalBase(), kind, shared ? "shared" : account);
  if (kind == CloudKind::Linkora) return std::make_shared<RcloneService>(kind, "Linkora");
  if (shared) return std::make_shared<RcloneService>(kind, "");
  if (!IsValidRemoteName(account)) return nullptr;
  return std::make_shared<RcloneService>(kind, account);
}

const char* RcloneType(CloudKind kind) {
  switch (kind) {
    case CloudKind::Dropbox: return "dropbox";
    case CloudKind::GoogleDrive: return "drive";
    case CloudKind::OneDrive: return "onedrive";
    case CloudKind::Linkora: return "";
  }
  return "";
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

void CloudServiceFactory::enableService(CloudKind kind, const std::string& clientId, const std::string& clientSecret) {
  {
    std::lock_guard<std::mutex> lock(State().m);
    State().enabled[kind] = !clientId.empty();
  }
  if (*RcloneType(kind)) Rclone::Shared().SetClient(RcloneType(kind), clientId, clientSecret);
}

void CloudServiceFactory::setLocalFolderBase(const std::string& folder) {
  std::lock_guard<std::mutex> lock(State().m);
  State().localBase = folder;
  State().shared.clear();
}

void CloudServiceFactory::setLoginChooser(LoginChooser chooser) { SetLoginChooser(std::move(chooser)); }

bool CloudServiceFactory::rcloneAvailable() { return !Rclone::Program().empty(); }

std::shared_ptr<CloudService> CloudServiceFactory::sharedService(CloudKind kind) {
  auto& s = State();
  std::lock_guard<std::mutex> lock(s.m);
  auto& service = s.shared[kind];
  if (!service) service = Make(s, kind, "shared", true);
  return service;
}

std::shared_ptr<CloudService> CloudServiceFactory::newService(CloudKind kind, const std::string& accountIdentifier) {
  auto& s = State();
  std::lock_guard<std::mutex> lock(s.m);
  return Make(s, kind, accountIdentifier, false);
}

void CloudServiceFactory::setRemoteTypeForTesting(CloudKind kind, const std::string& type,
                                                  const std::vector<std::string>& createSettings) {
  SetRemoteTypeForKind(kind, type, createSettings);
}

void CloudServiceFactory::stopRclone() {
  Rclone::Shared().Quit();
  RemotesChanged();
}

}  // namespace Stratoline
