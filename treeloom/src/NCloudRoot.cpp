// The account root: looks the account's top folder up, keeps it as its entry and lists it.
#include "treeloom/NCloudRoot.h"

#include "CloudNodeOps.h"
#include "treeloom/Log.h"
#include "treeloom/RetryPolicy.h"

namespace Treeloom {

void NCloudRoot::LoadContent(LoadContentCallback callback, bool force) {
  if (_loaded && !force) {
    if (callback) callback();
    return;
  }
  LoadRoot(std::move(callback), force, 0);
}

void NCloudRoot::RestartListing(LoadContentCallback callback, bool force, int retry) {
  LoadRoot(std::move(callback), force, retry);
}

void NCloudRoot::LoadRoot(LoadContentCallback callback, bool force, int retry) {
  if (!CloudOps::SignedIn(_service)) {
    LogLine(kNotLoggedInText);
    _lastListError = Stratoline::kCSErrorInvalidAccount;
    if (callback) callback();
    return;
  }
  auto self = std::static_pointer_cast<NCloudRoot>(shared_from_this());
  _service->loadKnownFolderWithKey(
      Stratoline::kKnownFolderRoot,
      [self, callback, force, retry](std::shared_ptr<Stratoline::CloudFolder> folder, Stratoline::CloudErrorPtr error) {
        if (error || !folder) {
          if (!error) error = Stratoline::MakeCloudError(Stratoline::kCSErrorNotFound);
          auto policy = GetRetryPolicy();
          if (error->code == Stratoline::kCSErrorTooManyRequests && retry < policy.maxRetries) {
            LogLine("Request rate limit in NCloudRoot LoadContent");
            RunAfter(policy.WaitBefore(retry),
                     [self, callback, force, retry] { self->LoadRoot(callback, force, retry + 1); });
            return;
          }
          CloudOps::LogFailure("Load root failed:", error);
          self->_lastListError = error->code;
          if (callback) callback();
          return;
        }
        self->SetEntry(folder);
        self->ListFolder(callback, force, retry);
      });
}

}  // namespace Treeloom
