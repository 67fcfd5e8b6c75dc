// Where services come from. The application configures the factory once at start (its name, the OAuth
// clients of the clouds it offers, the sign-in chooser) and then asks for the shared service of a cloud or
// for the service of one account.
//
// With rclone 1.60 or later installed, every cloud is served through rclone: an account is an rclone
// remote, its identifier the remote's name; the clouds need no client of ours (rclone has its own), and a
// client given here goes to rclone's environment. Without it, local-folder services stand in, below
// Quova/Clouds of the XDG data folder: BASE/KIND/ACCOUNT, Dropbox, Google Drive and OneDrive only with a
// client. A base set with setLocalFolderBase always gives local-folder services.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "stratoline/CloudLogin.h"
#include "stratoline/CloudService.h"

namespace Stratoline {

enum class CloudKind { Linkora, Dropbox, GoogleDrive, OneDrive };

// "Linkora", "Dropbox", "GoogleDrive", "OneDrive".
std::string CloudKindName(CloudKind kind);

class CloudServiceFactory {
 public:
  static void setAppName(const std::string& name);
  static std::string appName();
  // The OAuth client of a cloud.
  static void enableService(CloudKind kind, const std::string& clientId, const std::string& clientSecret);
  static void setLocalFolderBase(const std::string& folder);
  // The chooser every rclone sign-in asks (see CloudLogin.h).
  static void setLoginChooser(LoginChooser chooser);
  // True when rclone 1.60 or later serves the clouds.
  static bool rcloneAvailable();

  // The one shared service of a cloud; null when not available. Through rclone, Linkora's is the remote
  // "Linkora" and the others stand for their cloud: signed out until a sign-in binds an account.
  static std::shared_ptr<CloudService> sharedService(CloudKind kind);
  // A new service object for that account; null when not available.
  static std::shared_ptr<CloudService> newService(CloudKind kind, const std::string& accountIdentifier);

  // For tests: a cloud's accounts made and picked as remotes of another type, created with these
  // settings ("url=...", ...); and ending rclone's daemon (the next request starts a new one).
  static void setRemoteTypeForTesting(CloudKind kind, const std::string& type,
                                      const std::vector<std::string>& createSettings = {});
  static void stopRclone();
};

}  // namespace Stratoline
