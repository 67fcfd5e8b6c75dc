// The remote listing and the remote commands (see RcloneRemotes.h).
#include "RcloneRemotes.h"

#include <chrono>
#include <cstdio>
#include <mutex>
#include <regex>

#include "Rclone.h"
#include "RcloneErrors.h"
#include "stratoline/StratolineLog.h"

namespace Stratoline {
namespace {

// Lists rclone's remotes by running its command line and keeps the last good listing in one cache
// for the whole process. ListRemotes answers from that cache while it is young enough, otherwise
// it runs the command and parses the output; FindRemote searches the result. RemotesChanged must
// follow a change to the configuration, as DeleteRemote does, or callers that accept an older
// listing go on seeing the former remotes.
struct Cache {
  std::mutex m;
  bool valid = false;
  std::chrono::steady_clock::time_point at;
  std::vector<RemoteInfo> remotes;
};

Cache& TheCache() {
  static Cache* c = new Cache;
  return *c;
}

std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return {};
  size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

}  // namespace

std::string LastErrorLine(const std::string& err) {
  std::string last;
  size_t start = 0;
  while (start < err.size()) {
    size_t end = err.find('\n', start);
    if (end == std::string::npos) end = err.size();
    std::string line = Trim(err.substr(start, end - start));
    if (!line.empty()) last = line;
    start = end + 1;
  }
  // "2031/01/02 03:04:05 ERROR : no access" becomes "no access"; a line without the stamp stays as
  // it is.
  static const std::regex& stamp = *new std::regex("^[0-9]{4}/[0-9]{2}/[0-9]{2} [0-9:]{8} [A-Z]+ ?: ?");
  return std::regex_replace(last, stamp, "");
}

std::vector<RemoteInfo> ParseRemoteList(const std::string& output) {
  std::vector<RemoteInfo> remotes;
  size_t start = 0;
  while (start < output.size()) {
    size_t end = output.find('\n', start);
    if (end == std::string::npos) end = output.size();
    std::string line = output.substr(start, end - start);
    start = end + 1;
    // Remote names hold no colon: the first one ends the name.
    size_t colon = line.find(':');
    // Skips lines without a colon or with nothing before it; "gd:   drive" gives the name "gd" and
    // the type "drive".
    if (colon == std::string::npos || colon == 0) continue;
    RemoteInfo info{line.substr(0, colon), Trim(line.substr(colon + 1))};
    if (IsValidRemoteName(info.name)) remotes.push_back(info);
  }
  return remotes;
}

std::vector<RemoteInfo> ListRemotes(CloudErrorPtr* error, int maxAgeMs) {
  auto& c = TheCache();
  {
    std::lock_guard<std::mutex> lock(c.m);
    if (c.valid && std::chrono::steady_clock::now() - c.at <= std::chrono::milliseconds(maxAgeMs)) return c.remotes;
  }
  // Runs without the lock, so a slow command does not block other users of the cache. A failure
  // returns before the cache is touched.
  ChildResult result = Rclone::Shared().RunCommand({"listremotes", "--long"});
  if (!result.started || result.exitCode != 0) {
    CloudErrorPtr e = result.started ? RcloneError(0, LastErrorLine(result.err))
                                     : MakeCloudError(kCSErrorOperationFailed, "rclone is missing.");
    if (error) *error = e;
    return {};
  }
  auto remotes = ParseRemoteList(result.out);
  std::lock_guard<std::mutex> lock(c.m);
  c.valid = true;
  c.at = std::chrono::steady_clock::now();
  c.remotes = remotes;
  return remotes;
}

std::optional<RemoteInfo> FindRemote(const std::string& name, int maxAgeMs) {
  // The error is dropped, so nullopt means either that no such remote exists or that the listing
  // failed.
  for (auto& r : ListRemotes(nullptr, maxAgeMs)) {
    if (r.name == name) return r;
  }
  return std::nullopt;
}

void RemotesChanged() {
  {
    auto& c = TheCache();
    std::lock_guard<std::mutex> lock(c.m);
    c.valid = false;
  }
  Rclone::Shared().RemotesChanged();
}

bool IsValidRemoteName(const std::string& name) {
  // The first character may be neither a dash nor a space: "-v" is refused, "my-box" passes.
  static const std::regex& valid = *new std::regex("^[A-Za-z0-9_.+@][A-Za-z0-9_.+@ -]*$");
  return !name.empty() && name.size() <= 200 && name.back() != ' ' && std::regex_match(name, valid);
}

bool IsQuovaRemoteName(const std::string& name) {
  static const std::regex& generated = *new std::regex("^Quova (Dropbox|Google Drive|OneDrive) Auth[0-9]+\\.[0-9]{6}$");
  return name == "Linkora" || std::regex_match(name, generated);
}

std::string GenerateRemoteName(const std::string& displayName) {
  double now = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
  char buf[128];
  // %f writes six decimals, the number IsQuovaRemoteName demands; another format would leave
  // generated remotes unrecognised at sign-out.
  std::snprintf(buf, sizeof buf, "Quova %s Auth%f", displayName.c_str(), now);
  return buf;
}

bool DeleteRemote(const std::string& name) {
  if (!IsValidRemoteName(name)) return false;
  ChildResult result = Rclone::Shared().RunCommand({"config", "delete", name});
  // Done before the result is checked, so a failed delete also forces a fresh listing.
  RemotesChanged();
  if (!result.started || result.exitCode != 0) {
    Log("could not delete the remote \"" + name + "\": " + LastErrorLine(result.err));
    return false;
  }
  return true;
}

}  // namespace Stratoline
