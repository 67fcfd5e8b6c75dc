// State and request plumbing of a local-folder account (see LocalBackend.h). Items are looked at with
// lstat-like calls that never follow a symbolic link, so nothing outside the account folder is reached
// through one; links are not listed at all.
#include "LocalBackend.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cstdio>
#include <filesystem>
#include <random>

#include "LocalEntry.h"
#include "LocalRequest.h"
#include "stratoline/CompletionQueue.h"

namespace Stratoline {

LocalBackend::LocalBackend(LocalFolderService::Options options)
    : root(std::move(options.accountFolder)),
      accountId(std::move(options.accountIdentifier)),
      kindName(std::move(options.kindName)),
      signedIn(options.signedIn) {
  std::error_code ec;
  std::filesystem::create_directories(root, ec);
  quota.total = 0;
  quota.available = int64_t(1) << 50;
  quota.maxUploadSize = int64_t(1) << 40;
}

std::string LocalBackend::AbsPath(const std::string& relPath) const {
  return relPath.empty() ? root : root + "/" + relPath;
}

static std::optional<double> StatxTime(const struct statx_timestamp& t) {
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

std::optional<LocalItem> LocalBackend::Stat(const std::string& relPath) {
  struct statx sx {};
  if (statx(AT_FDCWD, AbsPath(relPath).c_str(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) {
    return std::nullopt;
  }
  bool isDir = S_ISDIR(sx.stx_mode);
  if (!isDir && !S_ISREG(sx.stx_mode)) return std::nullopt;
  LocalItem item;
  item.relPath = relPath;
  char id[64];
  std::snprintf(id, sizeof id, "%llx-%llx", (unsigned long long)makedev(sx.stx_dev_major, sx.stx_dev_minor),
                (unsigned long long)sx.stx_ino);
  item.id = id;
  auto slash = relPath.rfind('/');
  item.name = ReportedName(slash == std::string::npos ? relPath : relPath.substr(slash + 1));
  item.isFile = !isDir;
  item.size = isDir ? 0 : int64_t(sx.stx_size);
  if (sx.stx_mask & STATX_BTIME) item.created = StatxTime(sx.stx_btime);
  item.modified = StatxTime(sx.stx_mtime);
  Record(item.id, relPath);
  return item;
}

std::optional<std::string> LocalBackend::Resolve(const std::string& id, const std::string& hint) {
  auto item = Stat(hint);
  if (item && item->id == id) return hint;
  std::string recorded;
  {
    std::lock_guard<std::mutex> lock(m);
    auto it = idPaths.find(id);
    if (it == idPaths.end()) return std::nullopt;
    recorded = it->second;
  }
  item = Stat(recorded);
  if (item && item->id == id) return recorded;
  return std::nullopt;
}

void LocalBackend::Record(const std::string& id, const std::string& relPath) {
  std::lock_guard<std::mutex> lock(m);
  idPaths[id] = relPath;
}

std::shared_ptr<CloudEntry> LocalBackend::MakeEntry(const LocalItem& item) {
  if (item.isFile) return std::make_shared<LocalFileEntry>(shared_from_this(), item);
  return std::make_shared<LocalFolderEntry>(shared_from_this(), item);
}

std::string LocalBackend::ReportedName(const std::string& realName) {
  std::lock_guard<std::mutex> lock(m);
  auto it = reportedNames.find(realName);
  return it == reportedNames.end() ? realName : it->second;
}

std::string LocalBackend::ShareToken(const std::string& id) {
  std::lock_guard<std::mutex> lock(m);
  auto& token = shareTokens[id];
  if (token.empty()) {
    std::random_device rd;
    char buf[40];
    std::snprintf(buf, sizeof buf, "%08x%08x%08x%08x", rd(), rd(), rd(), rd());
    token = std::string("stratoline-share:") + buf;
  }
  return token;
}

CloudErrorPtr LocalBackend::TakeFault(Op op) {
  std::lock_guard<std::mutex> lock(m);
  for (auto it = faults.begin(); it != faults.end(); ++it) {
    if (it->op == Op::Any || it->op == op) {
      auto error = MakeCloudError(it->code, it->description);
      if (--it->times <= 0) faults.erase(it);
      return error;
    }
  }
  return nullptr;
}

void LocalBackend::Submit(Op op, std::function<void(CloudErrorPtr)> job) {
  counts[size_t(op)]++;
  std::chrono::milliseconds wait{0};
  {
    std::lock_guard<std::mutex> lock(m);
    auto it = delays.find(op);
    if (it == delays.end()) it = delays.find(Op::Any);
    if (it != delays.end()) wait = it->second;
  }
  auto self = shared_from_this();
  CompletionQueue::shared().post(
      [self, op, job = std::move(job)] {
        CloudErrorPtr error;
        if (!self->signedIn && op != Op::Login) {
          error = MakeCloudError(kCSErrorInvalidAccount);
        } else {
          error = self->TakeFault(op);
        }
        job(error);
      },
      wait);
}

void LocalBackend::Track(const std::shared_ptr<LocalRequest>& request) {
  std::lock_guard<std::mutex> lock(m);
  std::erase_if(requests, [](const std::weak_ptr<LocalRequest>& w) { return w.expired(); });
  requests.push_back(request);
}

void LocalBackend::CancelAll() {
  std::vector<std::shared_ptr<LocalRequest>> live;
  {
    std::lock_guard<std::mutex> lock(m);
    for (auto& w : requests) {
      if (auto r = w.lock()) live.push_back(r);
    }
    requests.clear();
  }
  for (auto& r : live) r->cancelRequests();
}

CloudQuota LocalBackend::Quota() {
  std::lock_guard<std::mutex> lock(m);
  return quota;
}

}  // namespace Stratoline
