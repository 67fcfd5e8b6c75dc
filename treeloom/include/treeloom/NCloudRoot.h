// The top folder of a cloud account: a cloud folder with an empty path and no entry until its first
// listing, which looks the account's top folder up and then lists it.
#pragma once

#include "treeloom/NCloudFolder.h"

namespace Treeloom {

class NCloudRoot : public NCloudFolder {
 public:
  explicit NCloudRoot(std::shared_ptr<Stratoline::CloudService> service)
      : NCloudFolder(std::string(), nullptr, std::move(service)) {}

  void LoadContent(LoadContentCallback callback, bool force) override;

 protected:
  void RestartListing(LoadContentCallback callback, bool force, int retry) override;

 private:
  void LoadRoot(LoadContentCallback callback, bool force, int retry);
};

}  // namespace Treeloom
