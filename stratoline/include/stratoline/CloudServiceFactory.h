// Where services come from. The application configures the factory once at start (its name, the OAuth
// clients of the clouds it offers) and then asks for the shared service of a cloud or for the service of
// one account. Until network services exist every enabled cloud is served by local-folder services below
// the folder given to setLocalFolderBase: BASE/KIND/ACCOUNT.
#pragma once

#include <memory>
#include <string>

#include "stratoline/CloudService.h"

namespace Stratoline {

enum class CloudKind { Linkora, Dropbox, GoogleDrive, OneDrive };

// "Linkora", "Dropbox", "GoogleDrive", "OneDrive".
std::string CloudKindName(CloudKind kind);

class CloudServiceFactory {
 public:
  static void setAppName(const std::string& name);
  static std::string appName();
  // The OAuth client of a cloud; a cloud that was never enabled gives no services (Linkora needs none).
  static void enableService(CloudKind kind, const std::string& clientId, const std::string& clientSecret);
  static void setLocalFolderBase(const std::string& folder);

  // The one shared service of a cloud (Linkora's account is "shared"); null when not available.
  static std::shared_ptr<CloudService> sharedService(CloudKind kind);
  // A new service object for that account; null when not available.
  static std::shared_ptr<CloudService> newService(CloudKind kind, const std::string& accountIdentifier);
};

}  // namespace Stratoline
