// The local-folder service object: account facts, quota, the top folder and the fault switches, all
// forwarded to the account's LocalBackend.
#include "stratoline/LocalFolderService.h"

#include "LocalBackend.h"
#include "LocalEntry.h"

namespace Stratoline {

std::shared_ptr<LocalFolderService> LocalFolderService::create(Options options) {
  return std::shared_ptr<LocalFolderService>(
      new LocalFolderService(std::make_shared<LocalBackend>(std::move(options))));
}

LocalFolderService::LocalFolderService(std::shared_ptr<LocalBackend> backend) : _backend(std::move(backend)) {}

LocalFolderService::~LocalFolderService() = default;

bool LocalFolderService::isLogin() const { return _backend->signedIn; }

void LocalFolderService::logout() { _backend->signedIn = false; }

std::string LocalFolderService::getAccountIdentifier() const { return _backend->accountId; }

std::string LocalFolderService::className() const { return _backend->kindName + "Service"; }

std::string LocalFolderService::description() const {
  return "<" + className() + " account " + _backend->accountId + " at " + _backend->root + ">";
}

void LocalFolderService::login(LoginBlock completion) {
  auto backend = _backend;
  backend->Submit(Op::Login, [backend, completion](CloudErrorPtr error) {
    if (error) return completion(error, std::string());
    backend->signedIn = true;
    completion(nullptr, backend->accountId);
  });
}

bool LocalFolderService::handleOpenURL(const std::string&) { return false; }

void LocalFolderService::loadAccountInfoWithCompletionBlock(AccountInfoBlock completion) {
  auto backend = _backend;
  backend->Submit(Op::AccountInfo, [backend, completion](CloudErrorPtr error) {
    if (error) return completion(nullptr, error);
    auto info = std::make_shared<CloudAccountInfo>();
    info->userName = backend->accountId;
    info->email = backend->accountId + "@localhost";
    completion(info, nullptr);
  });
}

void LocalFolderService::loadQuotaWithCompletionBlock(QuotaBlock completion) {
  auto backend = _backend;
  backend->Submit(Op::Quota, [backend, completion](CloudErrorPtr error) {
    if (error) return completion(nullptr, error);
    completion(std::make_shared<CloudQuota>(backend->Quota()), nullptr);
  });
}

void LocalFolderService::loadKnownFolderWithKey(int key, FolderBlock completion) {
  auto backend = _backend;
  backend->Submit(Op::KnownFolder, [backend, key, completion](CloudErrorPtr error) {
    if (error) return completion(nullptr, error);
    if (key != kKnownFolderRoot) return completion(nullptr, MakeCloudError(kCSErrorNotFound));
    auto root = backend->Stat("");
    if (!root || root->isFile) return completion(nullptr, MakeCloudError(kCSErrorNotFound));
    root->name = "";
    completion(std::make_shared<LocalFolderEntry>(backend, *root), nullptr);
  });
}

void LocalFolderService::cancelAllRequests() { _backend->CancelAll(); }

std::string LocalFolderService::accountFolder() const { return _backend->root; }

void LocalFolderService::failNext(Op op, long code, int times, std::string description) {
  if (times < 1) return;
  std::lock_guard<std::mutex> lock(_backend->m);
  _backend->faults.push_back({op, code, times, std::move(description)});
}

void LocalFolderService::clearFaults() {
  std::lock_guard<std::mutex> lock(_backend->m);
  _backend->faults.clear();
}

void LocalFolderService::setQuota(CloudQuota quota) {
  std::lock_guard<std::mutex> lock(_backend->m);
  _backend->quota = quota;
}

void LocalFolderService::setDelay(std::chrono::milliseconds delay, Op op) {
  std::lock_guard<std::mutex> lock(_backend->m);
  _backend->delays[op] = delay;
}

void LocalFolderService::setSignedIn(bool signedIn) { _backend->signedIn = signedIn; }

void LocalFolderService::setReportedName(const std::string& realName, const std::string& reportedName) {
  std::lock_guard<std::mutex> lock(_backend->m);
  _backend->reportedNames[realName] = reportedName;
}

void LocalFolderService::setSearchMatchesSubstrings(bool on) {
  std::lock_guard<std::mutex> lock(_backend->m);
  _backend->substringSearch = on;
}

int LocalFolderService::requestCount(Op op) const {
  if (op != Op::Any) return _backend->counts[size_t(op)].load();
  int total = 0;
  for (auto& c : _backend->counts) total += c.load();
  return total;
}

}  // namespace Stratoline
