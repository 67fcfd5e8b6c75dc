// The service of one remote-backed account (see RcloneAccount.h): an account is an rclone remote and its
// identifier the remote's name. A cloud's shared service has no remote until a sign-in binds one. The
// sign-in asks the chooser the application installed (see CloudLogin.h).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "RcloneAccount.h"
#include "stratoline/CloudLogin.h"
#include "stratoline/CloudService.h"

namespace Stratoline {

class RcloneService final : public CloudService {
 public:
  // remote: the account's remote (it need not exist yet); empty for a cloud's shared service.
  RcloneService(CloudKind kind, const std::string& remote);

  bool isLogin() const override;
  void logout() override;
  std::string getAccountIdentifier() const override;
  std::string className() const override;
  std::string description() const override;
  void login(LoginBlock completion) override;
  bool handleOpenURL(const std::string& url) override;
  void loadAccountInfoWithCompletionBlock(AccountInfoBlock completion) override;
  void loadQuotaWithCompletionBlock(QuotaBlock completion) override;
  void loadKnownFolderWithKey(int key, FolderBlock completion) override;
  void cancelAllRequests() override;
  // What the remote's features said (asked on a worker once the account is signed in).
  bool canMakeShareLinks() const override;

 private:
  std::shared_ptr<RcloneAccount> _account;
};

void SetLoginChooser(LoginChooser chooser);
// The remote type a cloud's new accounts get and its existing remotes are picked from, with the settings
// its `rclone config create` takes ("dropbox", "drive", "onedrive", "alias" unless a test set another).
void SetRemoteTypeForKind(CloudKind kind, const std::string& type, const std::vector<std::string>& parameters);
std::string RemoteTypeForKind(CloudKind kind);
// "Dropbox", "Google Drive", "OneDrive", "Linkora".
std::string CloudDisplayName(CloudKind kind);

}  // namespace Stratoline
