// The remotes of rclone's configuration, by name and type, as `rclone listremotes --long` gives them (the
// configuration itself is never read here), and the commands that make and delete remotes. Quova makes
// remotes under generated names ("Quova Dropbox Auth1767000000.000000") and the Linkora alias; only those
// are ever deleted.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "stratoline/CloudError.h"
#include "stratoline/CloudLogin.h"

namespace Stratoline {

// Parses listremotes --long output.
std::vector<RemoteInfo> ParseRemoteList(const std::string& output);

// The current remotes (a fresh listing when the cached one is older than maxAgeMs); empty with error set
// when rclone fails.
std::vector<RemoteInfo> ListRemotes(CloudErrorPtr* error = nullptr, int maxAgeMs = 0);
std::optional<RemoteInfo> FindRemote(const std::string& name, int maxAgeMs = 2000);
// Forget the cached listing, and the remotes the daemon opened (after a remote was made or deleted).
void RemotesChanged();

// A name rclone takes for a remote and that no command line can mistake for an option.
bool IsValidRemoteName(const std::string& name);
// "Quova %@ Auth%f" filled with a cloud's display name and a time, or the Linkora alias.
bool IsQuovaRemoteName(const std::string& name);
std::string GenerateRemoteName(const std::string& displayName);

// The last line of a command's errors, without rclone's time stamp.
std::string LastErrorLine(const std::string& err);

// `rclone config delete NAME`; false when rclone failed.
bool DeleteRemote(const std::string& name);

}  // namespace Stratoline
