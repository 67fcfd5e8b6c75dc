// Account state, item parsing and the checks every listed item passes (see RcloneAccount.h).
#include "RcloneAccount.h"

#include <cstdio>
#include <ctime>
#include <map>

#include "JsonFields.h"
#include "PathNames.h"
#include "Rclone.h"
#include "RcloneEntry.h"
#include "RcloneRemotes.h"
#include "stratoline/CompletionQueue.h"
#include "stratoline/StratolineLog.h"

namespace Stratoline {

// Holds which remote an account is bound to, and turns rclone's JSON into the items and entries
// the rest of the library uses. Bind sets the remote, Gate refuses work while there is none, and
// Fs builds the address that calls send. Listings and stats go out with ListOptions, which depends
// on Features, and come back through ParseItem and MakeEntry. One mutex guards the remote, the
// cached features and the request list; it is not held during a call to rclone.
RcloneAccount::RcloneAccount(CloudKind k, std::string remote, bool in)
    : kind(k), signedIn(in), _remote(std::move(remote)) {}

std::string RcloneAccount::Remote() const {
  std::lock_guard<std::mutex> lock(_m);
  return _remote;
}

void RcloneAccount::Bind(const std::string& remote) {
  {
    // Remote and features change under one lock, so KnownFeatures cannot pair the new remote with
    // the old one's features.
    std::lock_guard<std::mutex> lock(_m);
    _remote = remote;
    _features.reset();
  }
  // Set after the remote, so a sign-in shows only once its remote is in place. On a sign-out the
  // flag is briefly still true with an empty remote, which is why Gate tests both.
  signedIn = !remote.empty();
}

std::string RcloneAccount::Fs(const std::string& path) const { return Remote() + ":" + path; }

std::string RcloneAccount::RemoteType() const {
  auto info = FindRemote(Remote(), 60000);
  return info ? info->type : std::string();
}

BackendFeatures RcloneAccount::Features() const {
  const std::string remote = Remote();
  {
    // The lock is dropped before the blocking call below. Two threads may then both ask rclone,
    // and the later answer is kept.
    std::lock_guard<std::mutex> lock(_m);
    if (_features && _features->first == remote) return _features->second;
  }
  auto reply = Rclone::Shared().Call("operations/fsinfo", {{"fs", remote + ":"}});
  BackendFeatures features;
  // A failed call returns the defaults without caching them, so the next caller asks again.
  if (reply.error || !reply.body.is_object()) return features;
  auto flags = reply.body.find("Features");
  // A missing SlowHash counts as slow: no hash is then requested, and listings do not have to read
  // whole files.
  const bool slowHash = flags == reply.body.end() || BoolField(*flags, "SlowHash", true);
  if (flags != reply.body.end()) features.publicLinks = BoolField(*flags, "PublicLink");
  auto hashes = reply.body.find("Hashes");
  if (!slowHash && hashes != reply.body.end() && hashes->is_array() && !hashes->empty() && (*hashes)[0].is_string()) {
    features.fastHash = (*hashes)[0].get<std::string>();
  }
  std::lock_guard<std::mutex> lock(_m);
  // Stored with the name that was asked about. If Bind changed the remote meanwhile, the names
  // differ and the entry is ignored.
  _features = std::make_pair(remote, features);
  return features;
}

std::optional<BackendFeatures> RcloneAccount::KnownFeatures() const {
  std::lock_guard<std::mutex> lock(_m);
  // Reads _remote directly because Remote() would lock the same non-recursive mutex again.
  if (_features && _features->first == _remote) return _features->second;
  return std::nullopt;
}

// The first call for a remote may wait on rclone through Features, so call it from a worker
// thread.
nlohmann::json RcloneAccount::ListOptions(nlohmann::json extra) const {
  extra["noMimeType"] = true;
  if (std::string hash = Features().fastHash; !hash.empty()) {
    extra["showHash"] = true;
    extra["hashTypes"] = nlohmann::json::array({hash});
  }
  return extra;
}

void RcloneAccount::Work(std::function<void()> job) { Rclone::Shared().Workers().Post(std::move(job)); }

void RcloneAccount::Answer(std::function<void()> answer) { CompletionQueue::shared().post(std::move(answer)); }

CloudErrorPtr RcloneAccount::Gate() const {
  if (!signedIn || Remote().empty()) return MakeCloudError(kCSErrorInvalidAccount);
  return nullptr;
}

std::optional<RcloneItem> RcloneAccount::ParseItem(const nlohmann::json& j, const std::string& folderPath) const {
  if (!j.is_object()) return std::nullopt;
  RcloneItem item;
  item.name = StringField(j, "Name");
  item.path = StringField(j, "Path");
  // In folder "a/b", the name "c.txt" must come with the path "a/b/c.txt"; any other path is
  // dropped.
  if (!IsSafeComponent(item.name) || item.path != JoinRel(folderPath, item.name)) {
    std::string shown;
    // Control characters become '?', so a name cannot break the log line.
    for (char c : item.name) shown += (unsigned char)c < 0x20 ? '?' : c;
    Log("dropped a listed item of \"" + Remote() + "\" with an unsafe name or path: \"" + shown + "\"");
    return std::nullopt;
  }
  item.isDir = BoolField(j, "IsDir");
  // A file without a size reads as -1, giving size 0 with sizeKnown false; an empty file gives 0
  // with sizeKnown true.
  const int64_t size = item.isDir ? 0 : IntField(j, "Size", -1);
  item.sizeKnown = !item.isDir && size >= 0;
  item.size = std::max<int64_t>(0, size);
  auto hashes = j.find("Hashes");
  if (!item.isDir && hashes != j.end() && hashes->is_object()) {
    for (auto it = hashes->begin(); it != hashes->end(); ++it) {
      if (!it->is_string() || it->get<std::string>().empty()) continue;
      item.hashType = it.key();
      item.hash = it->get<std::string>();
      break;
    }
  }
  std::string mod = StringField(j, "ModTime");
  if (!mod.empty()) item.modified = ParseRcloneTime(mod);
  item.id = StringField(j, "ID");
  // Rename later compares id with path to recognise this fallback.
  if (item.id.empty()) item.id = item.path;
  return item;
}

std::optional<RcloneItem> RcloneAccount::Stat(const std::string& folderPath, const std::string& name,
                                              CloudErrorPtr& error) const {
  error = nullptr;
  auto reply = Rclone::Shared().Call("operations/stat",
                                     {{"fs", Fs()}, {"remote", JoinRel(folderPath, name)}, {"opt", ListOptions()}});
  if (reply.error) {
    // Not found is a normal answer here, so error stays null and callers can tell a free name from
    // a failed lookup.
    if (reply.error->code == kCSErrorNotFound) return std::nullopt;
    error = reply.error;
    return std::nullopt;
  }
  if (!reply.body.is_object()) return std::nullopt;
  auto it = reply.body.find("item");
  if (it == reply.body.end() || !it->is_object()) return std::nullopt;
  return ParseItem(*it, folderPath);
}

std::shared_ptr<CloudEntry> RcloneAccount::MakeEntry(const RcloneItem& item, std::shared_ptr<CloudFolder> parent) {
  if (item.isDir) return std::make_shared<RcloneFolderEntry>(shared_from_this(), item, std::move(parent));
  return std::make_shared<RcloneFileEntry>(shared_from_this(), item, std::move(parent));
}

std::shared_ptr<CloudFolder> RcloneAccount::MakeRoot() {
  // The empty path marks the top folder, which Rename and Delete refuse to touch.
  RcloneItem root;
  root.id = "/";
  root.isDir = true;
  return std::make_shared<RcloneFolderEntry>(shared_from_this(), root, nullptr);
}

void RcloneAccount::Track(const std::shared_ptr<CloudRequest>& request) {
  std::lock_guard<std::mutex> lock(_m);
  // Dropping finished requests on each call keeps the list from growing with every transfer.
  std::erase_if(_requests, [](const std::weak_ptr<CloudRequest>& w) { return w.expired(); });
  _requests.push_back(request);
}

void RcloneAccount::CancelAll() {
  std::vector<std::shared_ptr<CloudRequest>> live;
  {
    std::lock_guard<std::mutex> lock(_m);
    for (auto& w : _requests) {
      if (auto r = w.lock()) live.push_back(r);
    }
    _requests.clear();
  }
  // Cancelled outside the lock, so a request that calls back into the account does not deadlock.
  for (auto& r : live) r->cancelRequests();
}

std::optional<double> ParseRcloneTime(const std::string& text) {
  int y, mo, d, h, mi, s;
  int used = 0;
  // %n stores how many characters were read and is not counted among the six fields; for a full
  // date and time it is 19.
  if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &y, &mo, &d, &h, &mi, &s, &used) != 6) return std::nullopt;
  struct tm t {};
  t.tm_year = y - 1900;
  t.tm_mon = mo - 1;
  t.tm_mday = d;
  t.tm_hour = h;
  t.tm_min = mi;
  t.tm_sec = s;
  // timegm reads the fields as UTC, whatever the machine's time zone.
  double seconds = double(timegm(&t));
  size_t at = size_t(used);
  if (at < text.size() && text[at] == '.') {
    double scale = 0.1;
    for (++at; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at, scale /= 10) {
      seconds += (text[at] - '0') * scale;
    }
  }
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
    int oh = 0, om = 0;
    if (std::sscanf(text.c_str() + at + 1, "%2d:%2d", &oh, &om) == 2) {
      double offset = oh * 3600.0 + om * 60.0;
      // Local time ahead of UTC is moved back: 18:16:55+02:00 subtracts 7200 s and gives 16:16:55
      // UTC.
      seconds += text[at] == '+' ? -offset : offset;
    }
  }
  return seconds;
}

int64_t MaxUploadSizeForType(const std::string& type) {
  // Allocated once and never destroyed, so worker threads can still read it while the process
  // exits.
  static const std::map<std::string, int64_t>& limits = *new std::map<std::string, int64_t>{
      {"dropbox", int64_t(350) * 1000 * 1000 * 1000},
      {"drive", int64_t(5) * 1024 * 1024 * 1024 * 1024},
      {"onedrive", int64_t(250) * 1024 * 1024 * 1024},
  };
  auto it = limits.find(type);
  // Types not in the table get 2^50 bytes, 1 PiB.
  return it == limits.end() ? int64_t(1) << 50 : it->second;
}

}  // namespace Stratoline
