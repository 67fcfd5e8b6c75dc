// The shared state of one local-folder account: its folder, sign-in state, faults, counters, the share
// tokens and the last known path of every entry identifier. Entries and the service hold it by shared
// pointer; every request goes through Submit, which counts it, applies the delay and decides on a fault
// when the answer is due.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "PathNames.h"
#include "stratoline/LocalFolderService.h"

namespace Stratoline {

class LocalRequest;

struct LocalItem {
  std::string relPath;  // below the account folder; empty for the top folder
  std::string id;
  std::string name;  // as reported
  bool isFile = false;
  int64_t size = 0;
  std::optional<double> created, modified;
};

class LocalBackend : public std::enable_shared_from_this<LocalBackend> {
 public:
  using Op = LocalFolderService::Op;

  explicit LocalBackend(LocalFolderService::Options options);

  std::string AbsPath(const std::string& relPath) const;
  // The item at relPath, or empty when nothing is there.
  std::optional<LocalItem> Stat(const std::string& relPath);
  // The current path of an entry: hint when it still holds that identifier, else the last path recorded.
  std::optional<std::string> Resolve(const std::string& id, const std::string& hint);
  void Record(const std::string& id, const std::string& relPath);
  std::shared_ptr<class CloudEntry> MakeEntry(const LocalItem& item);
  std::string ReportedName(const std::string& realName);
  std::string ShareToken(const std::string& id);

  // Counts the request and runs job on a completion thread after the delay. job gets the error to answer
  // instead of doing the work (signed out, injected fault), or null.
  void Submit(Op op, std::function<void(CloudErrorPtr)> job);
  void Track(const std::shared_ptr<LocalRequest>& request);
  void CancelAll();

  CloudQuota Quota();

  const std::string root;
  const std::string accountId;
  const std::string kindName;
  std::atomic<bool> signedIn;

  std::mutex m;  // guards everything below
  struct Fault {
    Op op;
    long code;
    int times;
    std::string description;
  };
  std::vector<Fault> faults;
  CloudQuota quota;
  std::map<Op, std::chrono::milliseconds> delays;
  std::map<std::string, std::string> reportedNames;
  bool substringSearch = false;
  std::map<std::string, std::string> shareTokens;
  std::map<std::string, std::string> idPaths;
  std::vector<std::weak_ptr<LocalRequest>> requests;
  std::array<std::atomic<int>, static_cast<size_t>(Op::Count)> counts{};

 private:
  CloudErrorPtr TakeFault(Op op);
};

}  // namespace Stratoline
