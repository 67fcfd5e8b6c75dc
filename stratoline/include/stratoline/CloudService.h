// One account of one cloud: sign-in state, account facts, quota, the top folder, cancelling. Service kinds
// are told apart by className() ("DropboxService", "GoogleDriveService", ...). As for entries, every
// request answers exactly once on a framework completion thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "stratoline/CloudEntry.h"

namespace Stratoline {

struct CloudQuota {
  int64_t total = 0;  // 0 or less: unlimited
  int64_t available = 0;
  int64_t maxUploadSize = 0;
  // What the cloud reported of its space in use and its free space; -1 when it did not say.
  int64_t used = -1;
  int64_t free = -1;
};

struct CloudAccountInfo {
  std::string userName;
  std::string email;
};

using QuotaBlock = std::function<void(std::shared_ptr<const CloudQuota>, CloudErrorPtr)>;
using AccountInfoBlock = std::function<void(std::shared_ptr<const CloudAccountInfo>, CloudErrorPtr)>;
// Error first, then the identifier of the account that signed in.
using LoginBlock = std::function<void(CloudErrorPtr, std::string)>;

enum KnownFolderKey : int { kKnownFolderRoot = 1 };

class CloudService {
 public:
  virtual ~CloudService() = default;

  virtual bool isLogin() const = 0;
  virtual void logout() = 0;
  virtual std::string getAccountIdentifier() const = 0;
  virtual std::string className() const = 0;
  virtual std::string description() const = 0;

  virtual void login(LoginBlock completion) = 0;
  // The redirect of a sign-in under way; false when it is not one of ours.
  virtual bool handleOpenURL(const std::string& url) = 0;

  virtual void loadAccountInfoWithCompletionBlock(AccountInfoBlock completion) = 0;
  virtual void loadQuotaWithCompletionBlock(QuotaBlock completion) = 0;
  virtual void loadKnownFolderWithKey(int key, FolderBlock completion) = 0;
  // Cancels every transfer of this account under way.
  virtual void cancelAllRequests() = 0;
  // False once the service knows that its cloud makes no share links (a link asked for is refused with
  // kCSErrorLinksUnsupported); true while it does not know. Does not wait.
  virtual bool canMakeShareLinks() const { return true; }
};

}  // namespace Stratoline
