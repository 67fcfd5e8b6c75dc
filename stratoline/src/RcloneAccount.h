// The shared state of one remote-backed account: its cloud, the remote it is bound to (none for a cloud's
// shared service until a sign-in), its sign-in state, what its backend offers and its transfers. Entries and the service hold it
// by shared pointer. Requests run their blocking rclone calls on rclone's worker threads and answer on the
// completion queue, once each.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "stratoline/CloudEntry.h"
#include "stratoline/CloudServiceFactory.h"

namespace Stratoline {

struct RcloneItem {
  std::string path;  // from the remote's root; empty for the root
  std::string id;  // the backend's ID, else the path ("/" for the root)
  std::string name;
  bool isDir = false;
  int64_t size = 0;
  bool sizeKnown = false;  // the listing gave the file's size
  std::optional<double> modified;
  std::string hashType, hash;  // the file's hash as the listing gave it (none where the backend has no fast one)
};

// What a remote's backend offers, as operations/fsinfo tells it.
struct BackendFeatures {
  std::string fastHash;  // a hash type its listings give without reading the files ("" when none)
  bool publicLinks = false;
};

class RcloneAccount : public std::enable_shared_from_this<RcloneAccount> {
 public:
  RcloneAccount(CloudKind kind, std::string remote, bool signedIn);

  const CloudKind kind;
  std::atomic<bool> signedIn;

  std::string Remote() const;
  void Bind(const std::string& remote);
  // "REMOTE:" followed by a path.
  std::string Fs(const std::string& path = {}) const;
  // The remote's type from rclone's listing ("" when unknown).
  std::string RemoteType() const;
  // The remote's backend features, asked once per remote (none known while rclone cannot tell); blocking.
  BackendFeatures Features() const;
  // The features when they have been asked already; does not wait.
  std::optional<BackendFeatures> KnownFeatures() const;
  // The listing options every listing and stat of the remote sends: no MIME types, and the fast hash.
  nlohmann::json ListOptions(nlohmann::json extra = nlohmann::json::object()) const;

  // Runs job on a worker thread.
  static void Work(std::function<void()> job);
  // Runs answer on a completion thread.
  static void Answer(std::function<void()> answer);
  // The error to answer instead of calling rclone (signed out), or null.
  CloudErrorPtr Gate() const;

  // An item of a listing of folderPath, or empty (and logged) when its name is unsafe or its path is not
  // its folder's path, "/" and its name.
  std::optional<RcloneItem> ParseItem(const nlohmann::json& item, const std::string& folderPath) const;
  // operations/stat of folderPath/name: the item, or empty with error null when nothing is there.
  std::optional<RcloneItem> Stat(const std::string& folderPath, const std::string& name, CloudErrorPtr& error) const;
  std::shared_ptr<CloudEntry> MakeEntry(const RcloneItem& item, std::shared_ptr<CloudFolder> parent);
  std::shared_ptr<CloudFolder> MakeRoot();

  void Track(const std::shared_ptr<CloudRequest>& request);
  void CancelAll();

 private:
  mutable std::mutex _m;
  std::string _remote;
  mutable std::optional<std::pair<std::string, BackendFeatures>> _features;  // remote -> its features
  std::vector<std::weak_ptr<CloudRequest>> _requests;
};

// "2026-12-28T18:16:55.744556446Z" (or with an offset) as seconds since 1970; empty when unreadable.
std::optional<double> ParseRcloneTime(const std::string& text);

// The largest file one upload may send to a remote of that type.
int64_t MaxUploadSizeForType(const std::string& type);

}  // namespace Stratoline
