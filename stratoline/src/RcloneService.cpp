// The remote-backed service and its sign-in. One sign-in runs at a time (rclone's browser sign-in listens
// on one fixed loopback port). A new account is made by `rclone config create NAME TYPE` under a generated
// name, with rclone's own browser sign-in; a listing of its top folder confirms it, and a sign-in that is
// cancelled or fails deletes the half-made remote. Signing out deletes only remotes Quova made; a user's
// own remote is only forgotten.
#include "RcloneService.h"

#include <signal.h>

#include <map>
#include <mutex>

#include "JsonFields.h"
#include "PathNames.h"
#include "Rclone.h"
#include "RcloneErrors.h"
#include "RcloneRemotes.h"
#include "stratoline/StratolineLog.h"

namespace Stratoline {
namespace {

// Signs an account in and out by tying it to an rclone remote, and answers its user info, quota
// and root folder. login takes a process-wide flag, lists the remotes on a worker and hands the
// chooser a LoginFlow; the choice made there runs on a worker too. Every flow ends in Finish,
// which binds the remote on success, releases the flag and answers. The account requests check
// Gate first, do their rclone work through RcloneAccount::Work and deliver through
// RcloneAccount::Answer.
struct KindType {
  std::string type;
  std::vector<std::string> parameters;
};

// The mutex guards both the chooser and the types, which may be replaced while a sign-in runs;
// readers therefore take copies under the lock.
struct LoginSettings {
  std::mutex m;
  LoginChooser chooser;
  std::map<CloudKind, KindType> types = {{CloudKind::Dropbox, {"dropbox", {}}},
                                         {CloudKind::GoogleDrive, {"drive", {}}},
                                         {CloudKind::OneDrive, {"onedrive", {}}},
                                         {CloudKind::Linkora, {"alias", {}}}};
};

LoginSettings& Settings() {
  static LoginSettings* s = new LoginSettings;
  return *s;
}

// Shared by all services and clouds. login sets it; its early failures and LoginFlow::Finish clear
// it. A path that left it set would make every later sign-in answer that another is under way.
std::atomic<bool> g_signInRunning{false};

KindType TypeOf(CloudKind kind) {
  std::lock_guard<std::mutex> lock(Settings().m);
  return Settings().types[kind];
}

// The account's features asked ahead, so that canMakeShareLinks can answer without waiting.
void LearnFeatures(const std::shared_ptr<RcloneAccount>& account) {
  if (account->signedIn) RcloneAccount::Work([account] { account->Features(); });
}

// A sign-in moves from waiting to chosen to finished, with _m guarding the flags, the blocks and
// the child's pid. The worker holds a shared pointer to the flow, so the destructor cannot run in
// the middle of Run.
class LoginFlow final : public LoginSession, public std::enable_shared_from_this<LoginFlow> {
 public:
  LoginFlow(std::shared_ptr<RcloneAccount> account, std::vector<RemoteInfo> remotes, LoginBlock completion)
      : _account(std::move(account)), _remotes(std::move(remotes)), _completion(std::move(completion)) {}
  // A session dropped without an answer ends as cancelled.
  ~LoginFlow() override { Finish(MakeCloudError(kCSErrorCancelled), {}); }

  CloudKind kind() const override { return _account->kind; }
  std::vector<RemoteInfo> remotes() const override { return _remotes; }

  void choose(LoginChoice choice) override {
    {
      std::lock_guard<std::mutex> lock(_m);
      // Only the first choice counts; a second one would start another Run beside the first.
      if (_chosen || _finished) return;
      _chosen = true;
    }
    auto self = shared_from_this();
    RcloneAccount::Work([self, choice] { self->Run(choice); });
  }

  void cancel() override {
    bool finishNow = false;
    {
      std::lock_guard<std::mutex> lock(_m);
      if (_finished) return;
      _cancelled = true;
      // Signalled under the lock, so that Create cannot reset _child between the test and the
      // kill.
      if (_child > 0) ::kill(_child, SIGTERM);
      // Before a choice no worker exists to notice the flag, so cancel must answer itself. After
      // one, Run sees _cancelled and finishes, which leaves it time to delete a half-made remote.
      finishNow = !_chosen;
    }
    if (finishNow) Finish(MakeCloudError(kCSErrorCancelled), {});
  }

  void setFinishedHandler(std::function<void()> handler) override {
    bool finishedAlready;
    {
      std::lock_guard<std::mutex> lock(_m);
      finishedAlready = _finished;
      // The handler is moved only when it is stored, so a session that has already finished still
      // has it to call below.
      if (!finishedAlready) _onFinished = std::move(handler);
    }
    if (finishedAlready && handler) handler();
  }

  // The first call wins and later ones return at once, so the completion is answered once even if
  // a cancel and the destructor both arrive. It must not use shared_from_this, which throws when
  // called from the destructor.
  void Finish(CloudErrorPtr error, std::string remote) {
    LoginBlock completion;
    std::function<void()> onFinished;
    {
      std::lock_guard<std::mutex> lock(_m);
      if (_finished) return;
      _finished = true;
      completion = std::move(_completion);
      onFinished = std::move(_onFinished);
    }
    // Called after the lock is released: a handler that called cancel() would otherwise deadlock
    // on _m.
    if (onFinished) onFinished();
    if (!error) {
      // Bound before the answer is queued, so the completion finds the account already tied to its
      // remote.
      _account->Bind(remote);
      LearnFeatures(_account);
    }
    // Cleared before the answer, so a completion may start the next sign-in straight away.
    g_signInRunning = false;
    RcloneAccount::Answer([completion, error, remote] { completion(error, remote); });
  }

 private:
  bool Cancelled() {
    std::lock_guard<std::mutex> lock(_m);
    return _cancelled;
  }

  // Accepts only what login offered. The remotes of another type, and for Linkora the alias
  // itself, were filtered out there, so a chooser cannot bring them back by name.
  bool Listed(const std::string& name) const {
    for (auto& r : _remotes) {
      if (r.name == name) return true;
    }
    return false;
  }

  // A listing of the remote's top folder; null when it answers.
  static CloudErrorPtr Confirm(const std::string& remote) {
    // "NAME:" with an empty path is the remote's top folder. The entries are ignored; only whether
    // the call succeeds matters.
    return Rclone::Shared().Call("operations/list", {{"fs", remote + ":"}, {"remote", ""}}).error;
  }

  // Runs `rclone config create`; the child can be stopped by cancel().
  CloudErrorPtr Create(const std::vector<std::string>& args) {
    ChildResult result = Rclone::Shared().RunCommand(args, [this](pid_t pid) {
      std::lock_guard<std::mutex> lock(_m);
      _child = pid;
      // Covers a cancel that came after the choice but before the child had a pid: cancel() then
      // found nothing to signal.
      if (_cancelled) ::kill(pid, SIGTERM);
    });
    {
      std::lock_guard<std::mutex> lock(_m);
      // Once the child has ended its pid may be reused, so a later cancel must not signal it.
      _child = -1;
    }
    // Needed after a failure as well, since a stopped command may already have written part of the
    // remote.
    RemotesChanged();
    // Tested before the exit code: a child ended by SIGTERM would otherwise be reported as an
    // ordinary failure.
    if (Cancelled()) return MakeCloudError(kCSErrorCancelled);
    if (!result.started) return MakeCloudError(kCSErrorOperationFailed, "rclone is missing.");
    if (result.exitCode != 0) return RcloneError(0, LastErrorLine(result.err));
    return nullptr;
  }

  void Run(const LoginChoice& choice) {
    if (Cancelled() || choice.action == LoginChoice::Action::Cancel) {
      return Finish(MakeCloudError(kCSErrorCancelled), {});
    }
    CloudKind kind = _account->kind;
    if (choice.action == LoginChoice::Action::ExistingRemote) {
      if (kind == CloudKind::Linkora || !Listed(choice.remote)) {
        return Finish(MakeCloudError(kCSErrorNotFound, "No such remote."), {});
      }
      // An existing remote is only tested, and a failure here deletes nothing, unlike the path for
      // new remotes below.
      auto error = Confirm(choice.remote);
      if (!error && Cancelled()) error = MakeCloudError(kCSErrorCancelled);
      return Finish(error, choice.remote);
    }
    std::string name;
    std::vector<std::string> args;
    if (kind == CloudKind::Linkora) {
      if (choice.action != LoginChoice::Action::LinkoraFolder || !Listed(choice.remote)) {
        return Finish(MakeCloudError(kCSErrorNotFound, "No such remote."), {});
      }
      std::string folder;
      size_t start = 0;
      // Rebuilds the folder from its parts: "/Docs//Work/" gives "Docs" and "Work", with the empty
      // parts skipped. An empty folder leaves nothing after the colon, which makes the alias point
      // at the remote's top.
      while (start < choice.folder.size()) {
        size_t end = choice.folder.find('/', start);
        if (end == std::string::npos) end = choice.folder.size();
        std::string part = choice.folder.substr(start, end - start);
        start = end + 1;
        if (part.empty()) continue;
        if (!IsSafeComponent(part)) return Finish(MakeCloudError(kCSErrorInvalidFile, "Invalid name."), {});
        folder = JoinRel(folder, part);
      }
      // An absolute folder stays absolute: a local remote would take "A/B" below rclone's working folder.
      if (!choice.folder.empty() && choice.folder[0] == '/') folder = "/" + folder;
      // An earlier alias may be replaced, but a Linkora of another type is refused before anything
      // is written; the cleanup below would otherwise delete it.
      if (auto existing = FindRemote("Linkora", 0); existing && existing->type != "alias") {
        return Finish(MakeCloudError(kCSErrorOperationFailed, "A remote named Linkora exists already."), {});
      }
      name = "Linkora";
      args = {"config", "create", name, "alias", "remote=" + choice.remote + ":" + folder};
    } else {
      if (choice.action != LoginChoice::Action::NewAccount) {
        return Finish(MakeCloudError(kCSErrorOperationFailed, "Not a sign-in of this cloud."), {});
      }
      name = _account->Remote();
      // An account whose generated remote is gone gets the same name again, and so keeps its
      // identifier. A name still in use is replaced by a new one, because a failure below deletes
      // whatever bears the name.
      if (!IsQuovaRemoteName(name) || name == "Linkora" || FindRemote(name, 0)) {
        name = GenerateRemoteName(CloudDisplayName(kind));
      }
      KindType type = TypeOf(kind);
      args = {"config", "create", name, type.type};
      args.insert(args.end(), type.parameters.begin(), type.parameters.end());
    }
    auto error = Create(args);
    // Exit code 0 is not taken as proof; a fresh listing has to show the remote.
    if (!error && !FindRemote(name, 0)) error = MakeCloudError(kCSErrorOperationFailed, "rclone made no remote.");
    if (!error) error = Confirm(name);
    // A cancel during the confirming listing has no child to stop, so it is picked up here and the
    // new remote is removed.
    if (!error && Cancelled()) error = MakeCloudError(kCSErrorCancelled);
    if (error) {
      DeleteRemote(name);
      return Finish(error, {});
    }
    Finish(nullptr, name);
  }

  std::shared_ptr<RcloneAccount> _account;
  std::vector<RemoteInfo> _remotes;
  std::mutex _m;
  LoginBlock _completion;
  std::function<void()> _onFinished;
  bool _chosen = false, _finished = false, _cancelled = false;
  pid_t _child = -1;
};

}  // namespace

void SetLoginChooser(LoginChooser chooser) {
  std::lock_guard<std::mutex> lock(Settings().m);
  Settings().chooser = std::move(chooser);
}

void SetRemoteTypeForKind(CloudKind kind, const std::string& type, const std::vector<std::string>& parameters) {
  std::lock_guard<std::mutex> lock(Settings().m);
  Settings().types[kind] = {type, parameters};
}

std::string RemoteTypeForKind(CloudKind kind) { return TypeOf(kind).type; }

std::string CloudDisplayName(CloudKind kind) {
  switch (kind) {
    case CloudKind::Linkora: return "Linkora";
    case CloudKind::Dropbox: return "Dropbox";
    case CloudKind::GoogleDrive: return "Google Drive";
    case CloudKind::OneDrive: return "OneDrive";
  }
  return {};
}

RcloneService::RcloneService(CloudKind kind, const std::string& remote)
    : _account(std::make_shared<RcloneAccount>(kind, remote, false)) {
  // Accepts a listing up to two seconds old, so services built in a row can share one. With no
  // recent listing the constructor waits for rclone, and a failed listing leaves the account
  // signed out.
  if (!remote.empty() && IsValidRemoteName(remote)) _account->signedIn = FindRemote(remote).has_value();
  LearnFeatures(_account);
}

bool RcloneService::canMakeShareLinks() const {
  auto known = _account->KnownFeatures();
  // Until the features are known the answer is yes.
  return !known || known->publicLinks;
}

bool RcloneService::isLogin() const { return _account->signedIn; }

void RcloneService::logout() {
  _account->CancelAll();
  // The exchange lets only one caller go on, so a repeated logout does not delete a second time.
  if (!_account->signedIn.exchange(false)) return;
  std::string remote = _account->Remote();
  // "Quova Dropbox Auth1767000000.000000" passes and is deleted on a worker; a remote named "work"
  // stays in the configuration.
  if (!IsQuovaRemoteName(remote)) return;
  RcloneAccount::Work([remote] {
    // The Linkora alias is Quova's only while it is an alias.
    if (remote == "Linkora") {
      auto info = FindRemote(remote, 0);
      if (!info || info->type != "alias") return;
    }
    DeleteRemote(remote);
  });
}

std::string RcloneService::getAccountIdentifier() const { return _account->Remote(); }

std::string RcloneService::className() const { return CloudKindName(_account->kind) + "Service"; }

std::string RcloneService::description() const {
  return "<" + className() + " remote \"" + _account->Remote() + "\"" + (isLogin() ? "" : " signed out") + ">";
}

void RcloneService::login(LoginBlock completion) {
  if (g_signInRunning.exchange(true)) {
    return RcloneAccount::Answer(
        [completion] { completion(MakeCloudError(kCSErrorOperationFailed, "Another sign-in is under way."), {}); });
  }
  LoginChooser chooser;
  {
    std::lock_guard<std::mutex> lock(Settings().m);
    chooser = Settings().chooser;
  }
  if (!chooser) {
    g_signInRunning = false;
    return RcloneAccount::Answer(
        [completion] { completion(MakeCloudError(kCSErrorOperationFailed, "Sign-in is not available."), {}); });
  }
  // The worker captures the account rather than the service, which may be gone by the time the
  // listing returns.
  auto account = _account;
  RcloneAccount::Work([account, chooser, completion] {
    CloudErrorPtr error;
    auto all = ListRemotes(&error);
    if (error) {
      g_signInRunning = false;
      return RcloneAccount::Answer([completion, error] { completion(error, {}); });
    }
    std::string type = RemoteTypeForKind(account->kind);
    std::vector<RemoteInfo> offered;
    for (auto& r : all) {
      if (account->kind == CloudKind::Linkora ? r.name != "Linkora" : r.type == type) offered.push_back(r);
    }
    // Runs on the worker thread. A chooser that lets go of the session without choosing still ends
    // the sign-in, through the destructor.
    chooser(std::make_shared<LoginFlow>(account, offered, completion));
  });
}

bool RcloneService::handleOpenURL(const std::string&) { return false; }

void RcloneService::loadAccountInfoWithCompletionBlock(AccountInfoBlock completion) {
  auto account = _account;
  if (auto error = account->Gate()) return RcloneAccount::Answer([=] { completion(nullptr, error); });
  RcloneAccount::Work([account, completion] {
    std::string remote = account->Remote();
    ChildResult result = Rclone::Shared().RunCommand({"config", "userinfo", remote + ":", "--json"});
    auto info = std::make_shared<CloudAccountInfo>();
    // The remote's name stands in until a better one is found, so userName has a value even where
    // the backend gives no user info.
    info->userName = remote;
    CloudErrorPtr error;
    if (!result.started) {
      error = MakeCloudError(kCSErrorOperationFailed, "rclone is missing.");
    } else if (result.exitCode != 0) {
      std::string text = LastErrorLine(result.err);
      // A backend without user info is no failure: the account is answered with the remote's name
      // and no email.
      if (text.find("doesn't support UserInfo") == std::string::npos) error = RcloneError(0, text);
    } else {
      // The false turns exceptions off, so malformed output gives a discarded value instead of
      // throwing on the worker.
      auto j = nlohmann::json::parse(result.out, nullptr, false);
      info->email = StringField(j, "Email");
      // The first filled field wins: an empty "Name" with "DisplayName" set to "Sales" gives
      // "Sales".
      for (const char* key : {"Name", "DisplayName", "Email"}) {
        if (!StringField(j, key).empty()) {
          info->userName = StringField(j, key);
          break;
        }
      }
    }
    if (error) return RcloneAccount::Answer([=] { completion(nullptr, error); });
    RcloneAccount::Answer([=] { completion(info, nullptr); });
  });
}

void RcloneService::loadQuotaWithCompletionBlock(QuotaBlock completion) {
  auto account = _account;
  if (auto error = account->Gate()) return RcloneAccount::Answer([=] { completion(nullptr, error); });
  RcloneAccount::Work([account, completion] {
    auto reply = Rclone::Shared().Call("operations/about", {{"fs", account->Fs()}});
    auto quota = std::make_shared<CloudQuota>();
    quota->total = 0;
    // Assumed free space, 2^50 bytes, for a remote that reports no usable figures, so that a
    // missing quota does not read as a full drive.
    quota->available = int64_t(1) << 50;
    quota->maxUploadSize = MaxUploadSizeForType(account->RemoteType());
    CloudErrorPtr error = reply.error;
    // Only this refusal is forgiven, and the defaults above are answered; other errors still reach
    // the caller.
    if (error && error->localizedDescription.find("doesn't support about") != std::string::npos) error = nullptr;
    if (!reply.error && reply.body.is_object()) {
      int64_t total = IntField(reply.body, "total"), freeBytes = IntField(reply.body, "free"),
              used = IntField(reply.body, "used");
      // Zero is treated differently by field: a total of 0 counts as not reported, while free at 0
      // is a real answer and means a full drive.
      if (total > 0) quota->total = total;
      if (used >= 0) quota->used = used;
      if (freeBytes >= 0) quota->free = freeBytes;
      if (freeBytes >= 0) {
        quota->available = freeBytes;
      } else if (total > 0 && used >= 0) {
        // Without a free figure it is worked out and held at zero: total 100 and used 120 give 0,
        // not -20.
        quota->available = std::max<int64_t>(0, total - used);
      }
    }
    if (error) return RcloneAccount::Answer([=] { completion(nullptr, error); });
    RcloneAccount::Answer([=] { completion(quota, nullptr); });
  });
}

void RcloneService::loadKnownFolderWithKey(int key, FolderBlock completion) {
  auto account = _account;
  CloudErrorPtr error = account->Gate();
  // The root is the one known folder here; any other key answers not found, unless Gate has
  // already given an error.
  if (!error && key != kKnownFolderRoot) error = MakeCloudError(kCSErrorNotFound);
  if (error) return RcloneAccount::Answer([=] { completion(nullptr, error); });
  auto root = account->MakeRoot();
  RcloneAccount::Answer([=] { completion(root, nullptr); });
}

void RcloneService::cancelAllRequests() { _account->CancelAll(); }

}  // namespace Stratoline
