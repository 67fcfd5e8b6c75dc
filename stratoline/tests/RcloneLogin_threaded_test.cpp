// Sign-in through rclone with a scripted chooser: a new WebDAV-backed "Dropbox" account, a cancel while
// rclone waits for the browser (a stand-in xdg-open records what it was given), an existing remote,
// Linkora as an alias, failures that leave no half-made remote, one sign-in at a time, and signing out,
// which deletes only remotes Quova made.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include "RcloneTestSupport.h"

using namespace Stratoline;
using namespace qvtest;

namespace {

// Answers every session with the next scripted choice, or keeps it for the test when none is left.
class ScriptedChooser {
 public:
  void Script(LoginChoice choice) {
    std::lock_guard<std::mutex> lock(m);
    choices.push_back(std::move(choice));
  }
  // The function holds a plain pointer to this object, which must therefore outlive each sign-in
  // that may call it.
  LoginChooser chooser() {
    return [this](std::shared_ptr<LoginSession> session) {
      LoginChoice next;
      bool have = false;
      {
        // The lock covers the two lists and is released before choose runs. Whatever choose sets
        // off can then use Last, Count or the chooser again without blocking on m.
        std::lock_guard<std::mutex> lock(m);
        sessions.push_back(session);
        // Choices are used up in the order they were scripted. With none left the session stays
        // open, and the sign-in waits until the test calls choose or cancel on Last().
        if (!choices.empty()) {
          next = choices.front();
          choices.erase(choices.begin());
          have = true;
        }
      }
      if (have) session->choose(next);
    };
  }
  // Null until the chooser has been called for the first time.
  std::shared_ptr<LoginSession> Last() {
    std::lock_guard<std::mutex> lock(m);
    return sessions.empty() ? nullptr : sessions.back();
  }
  size_t Count() {
    std::lock_guard<std::mutex> lock(m);
    return sessions.size();
  }

  // Guards both lists, which the chooser fills while the test reads them, possibly from different
  // threads.
  std::mutex m;
  std::vector<LoginChoice> choices;
  std::vector<std::shared_ptr<LoginSession>> sessions;
};

// rclone's sign-in web server listens on this fixed address; another test run on the machine may hold it,
// or have left it in TIME_WAIT (up to a minute), which also keeps rclone from listening.
constexpr uint16_t kRcloneAuthPort = 53682;
const char kAuthPortTaken[] = "127.0.0.1:53682, rclone's fixed sign-in port, is held by another process";

// Binds the port and closes the socket at once, so the answer holds just for that moment and
// another process can still take the port afterwards. A socket that cannot be made counts as a
// port that is not free.
bool AuthPortFree() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return false;
  const int on = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);  // as rclone's listener does
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(kRcloneAuthPort);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool free = ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  ::close(fd);
  return free;
}

// Remote and folder stay empty for actions that need neither, such as NewAccount and Cancel.
LoginChoice Choice(LoginChoice::Action action, std::string remote = {}, std::string folder = {}) {
  LoginChoice c;
  c.action = action;
  c.remote = std::move(remote);
  c.folder = std::move(folder);
  return c;
}

class StratolineRcloneLogin : public RcloneTest {
 protected:
  void SetUp() override {
    RcloneTest::SetUp();
    // A skip in the base SetUp returns from that function alone, so this one has to stop by itself
    // before it installs the chooser.
    if (IsSkipped()) return;
    CloudServiceFactory::setLoginChooser(script.chooser());
  }

  // Allows 30 seconds instead of Await's usual 10, since a sign-in can include work done by
  // rclone.
  std::tuple<CloudErrorPtr, std::string> Login(const std::shared_ptr<CloudService>& service) {
    return Await<CloudErrorPtr, std::string>([&](auto cb) { service->login(cb); }, 30s);
  }

  static bool HasRemote(const std::string& name) { return FindRemote(name, 0).has_value(); }

  ScriptedChooser script;
};

TEST_F(StratolineRcloneLogin, NewWebdavBackedDropboxAccount) {
  Server server;
  ASSERT_TRUE(ServeWebdav(server, dir / "served", "wu", "dav-pass-93"));
  WriteFile(dir / "served/hello.txt", "hi");
  // rclone reads this backend option from its environment and expects it in obscured form, hence
  // Obscure. The options given below leave it out.
  env.Set("RCLONE_WEBDAV_PASS", Obscure("dav-pass-93"));
  // The service stays a Dropbox one for its callers, while its remote is made with the webdav type
  // and these options, so the sign-in ends at the local server.
  CloudServiceFactory::setRemoteTypeForTesting(CloudKind::Dropbox, "webdav",
                                               {"url=" + server.url(), "vendor=other", "user=wu"});
  script.Script(Choice(LoginChoice::Action::NewAccount));
  const std::string id = "Quova Dropbox Auth1767000000.000000";
  auto service = CloudServiceFactory::newService(CloudKind::Dropbox, id);
  ASSERT_TRUE(service);
  EXPECT_FALSE(service->isLogin());
  auto [error, reported] = Login(service);
  env.Unset("RCLONE_WEBDAV_PASS");
  ASSERT_FALSE(error) << error->localizedDescription;
  EXPECT_EQ(reported, id);
  EXPECT_TRUE(service->isLogin());
  EXPECT_EQ(service->getAccountIdentifier(), id);
  // The identifier given to newService is also the name of the remote that the sign-in made.
  auto remote = FindRemote(id, 0);
  ASSERT_TRUE(remote);
  EXPECT_EQ(remote->type, "webdav");
  EXPECT_EQ(Names(List(Root(service))), std::vector<std::string>{"hello.txt"});
  // A second object with the same identifier is signed in without a login, so the state comes from
  // the remote and not from the object that signed in.
  EXPECT_TRUE(CloudServiceFactory::newService(CloudKind::Dropbox, id)->isLogin());
  service->logout();
  EXPECT_FALSE(service->isLogin());
  // isLogin turns false at once, but the remote may go a little later, so its removal is waited
  // for.
  EXPECT_TRUE(WaitFor([&] { return !HasRemote(id); }));
  // Signing out removes the remote from the configuration and leaves the files on the server
  // alone.
  EXPECT_EQ(ReadFile(dir / "served/hello.txt"), "hi");
}

TEST_F(StratolineRcloneLogin, CancelWhileWaitingForTheBrowser) {
  // 90 seconds outlast the minute for which TIME_WAIT can hold the port.
  if (!WaitFor(AuthPortFree, 90s)) GTEST_SKIP() << kAuthPortTaken;
  std::filesystem::create_directories(dir / "bin");
  // This xdg-open notes the client id first and the address second. Once the address is in
  // opened.txt, client.txt is therefore complete.
  WriteFile(dir / "bin/xdg-open",
            "#!/bin/sh\necho \"$RCLONE_DROPBOX_CLIENT_ID\" >> '" + (dir / "client.txt") + "'\necho \"$1\" >> '" +
                (dir / "opened.txt") + "'\n");
  // WriteFile makes an ordinary file, which could not be run without this permission.
  std::filesystem::permissions(dir / "bin/xdg-open", std::filesystem::perms::owner_all);
  std::string path = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
  // Put in front, so this xdg-open is found before the system's, while rclone and the shell tools
  // are still found behind it.
  env.Set("PATH", dir / "bin:" + path);
  CloudServiceFactory::setRemoteTypeForTesting(CloudKind::Dropbox, "dropbox");
  CloudServiceFactory::enableService(CloudKind::Dropbox, "client-id-for-tests", "client-secret-for-tests");
  script.Script(Choice(LoginChoice::Action::NewAccount));
  auto service = CloudServiceFactory::sharedService(CloudKind::Dropbox);
  ASSERT_TRUE(service);
  EXPECT_FALSE(service->isLogin());
  std::promise<std::tuple<CloudErrorPtr, std::string>> done;
  service->login([&](CloudErrorPtr e, std::string id) { done.set_value({e, id}); });
  // A miss does not fail the test here, because the port may have been taken meanwhile; that is
  // decided after the cancel and the clean-up.
  bool opened = WaitFor([&] { return ReadFile(dir / "opened.txt").find("http://127.0.0.1:") != std::string::npos; }, 20s);
  if (opened) {
    EXPECT_EQ(ReadFile(dir / "client.txt"), "client-id-for-tests\n");
  }
  // Measured from the cancel alone. The wait of 10 seconds is longer than the 3 allowed, so a slow
  // cancel shows up as slow and not as unanswered.
  auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(script.Last());
  script.Last()->cancel();
  auto future = done.get_future();
  ASSERT_EQ(future.wait_for(10s), std::future_status::ready);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
  auto [error, id] = future.get();
  EXPECT_EQ(Code(error), kCSErrorCancelled) << (error ? error->localizedDescription : "");
  EXPECT_TRUE(id.empty());
  EXPECT_FALSE(service->isLogin());
  // The path and the client are put back before the check that may skip, since a skip leaves the
  // function.
  env.Set("PATH", path);
  CloudServiceFactory::enableService(CloudKind::Dropbox, "", "");
  // Taken between the check and rclone's start: rclone could not listen, so it never opened the browser.
  if (!opened && !WaitFor(AuthPortFree, 5s)) GTEST_SKIP() << kAuthPortTaken;
  EXPECT_TRUE(opened) << "rclone never opened the browser";
  for (auto& r : ListRemotes()) EXPECT_NE(r.type, "dropbox") << r.name;
  // The sign-in is over: the next one reaches the chooser again.
  script.Script(Choice(LoginChoice::Action::Cancel));
  auto [again, againId] = Login(service);
  EXPECT_EQ(Code(again), kCSErrorCancelled);
  // One session for the cancelled sign-in and one for this, so the second was not turned away as a
  // sign-in still under way.
  EXPECT_EQ(script.Count(), 2u);
}

TEST_F(StratolineRcloneLogin, AnExistingRemoteIsTakenAndOnlyForgotten) {
  AddLocalRemote("mine", dir / "mine");
  AddLocalRemote("other", dir / "other");
  AddRemote("dav", {{"type", "webdav"}, {"url", "http://127.0.0.1:9/"}});
  struct Case {
    std::string remote;
    long code;
  };
  // "nope" does not exist and "dav" exists with a type the cloud does not use; both answer not
  // found. "mine" is accepted.
  for (const Case& c : std::vector<Case>{{"nope", kCSErrorNotFound}, {"dav", kCSErrorNotFound}, {"mine", 0}}) {
    script.Script(Choice(LoginChoice::Action::ExistingRemote, c.remote));
    auto service = CloudServiceFactory::newService(CloudKind::Dropbox, GenerateRemoteName("Dropbox"));
    auto [error, id] = Login(service);
    EXPECT_EQ(Code(error), c.code) << c.remote;
    if (c.code == 0) {
      // The name of the chosen remote replaces the generated identifier the service started with.
      EXPECT_EQ(id, c.remote);
      EXPECT_TRUE(service->isLogin());
      EXPECT_EQ(service->getAccountIdentifier(), c.remote);
      service->logout();
      EXPECT_FALSE(service->isLogin());
      // Removal after a logout can come late, so a wrong one gets time to happen before the check
      // that the remote is still there.
      std::this_thread::sleep_for(300ms);
      EXPECT_TRUE(HasRemote(c.remote));
    }
  }
  // The chooser was offered the remotes of the cloud's type only.
  auto offered = script.Last()->remotes();
  std::vector<std::string> names;
  for (auto& r : offered) names.push_back(r.name);
  EXPECT_EQ(names, (std::vector<std::string>{"mine", "other"}));
  EXPECT_EQ(script.Last()->kind(), CloudKind::Dropbox);
}

TEST_F(StratolineRcloneLogin, LinkoraIsAnAliasOfAFolder) {
  AddLocalRemote("mine", dir / "mine");
  WriteFile(dir / "mine/shared/x.txt", "x");
  auto linkora = CloudServiceFactory::sharedService(CloudKind::Linkora);
  ASSERT_TRUE(linkora);
  EXPECT_EQ(linkora->className(), "LinkoraService");
  EXPECT_FALSE(linkora->isLogin());
  struct Case {
    LoginChoice choice;
    long code;
  };
  // A folder that climbs out is refused as invalid; an unknown remote and a new account both
  // answer not found. "/shared/" is accepted and means the folder "shared", as the listing of
  // x.txt below shows.
  for (const Case& c : std::vector<Case>{{Choice(LoginChoice::Action::LinkoraFolder, "mine", "../x"), kCSErrorInvalidFile},
                                         {Choice(LoginChoice::Action::LinkoraFolder, "gone", "shared"), kCSErrorNotFound},
                                         {Choice(LoginChoice::Action::NewAccount), kCSErrorNotFound},
                                         {Choice(LoginChoice::Action::LinkoraFolder, "mine", "/shared/"), 0}}) {
    script.Script(c.choice);
    auto [error, id] = Login(linkora);
    EXPECT_EQ(Code(error), c.code) << c.choice.folder;
    if (c.code != 0) {
      // Checked after each failure, so that no case passes or fails because of an alias left by
      // the one before.
      EXPECT_FALSE(HasRemote("Linkora"));
    }
  }
  ASSERT_TRUE(linkora->isLogin());
  auto alias = FindRemote("Linkora", 0);
  ASSERT_TRUE(alias);
  EXPECT_EQ(alias->type, "alias");
  EXPECT_EQ(Names(List(Root(linkora))), std::vector<std::string>{"x.txt"});
  for (auto& r : script.Last()->remotes()) EXPECT_NE(r.name, "Linkora");
  linkora->logout();
  EXPECT_TRUE(WaitFor([&] { return !HasRemote("Linkora"); }));
  // Just the alias goes; the remote it pointed to and the file in its folder stay.
  EXPECT_TRUE(HasRemote("mine"));
  EXPECT_EQ(ReadFile(dir / "mine/shared/x.txt"), "x");
}

// After a sign-out and a sign-in elsewhere, or an edit of the configuration by another program, the next
// calls reach the remote as the configuration now describes it (rclone's daemon keeps what it opened);
// an absolute folder of a local remote stays absolute, and one that does not exist is no sign-in.
TEST_F(StratolineRcloneLogin, EveryCallReachesTheRemoteAsTheConfigurationNowDescribesIt) {
  AddLocalRemote("mine", dir / "mine");
  WriteFile(dir / "mine/share/a.txt", "a");
  // This remote has no folder of its own, so the folder chosen for it can be an absolute path.
  AddRemote("loc", {{"type", "local"}});
  WriteFile(dir / "abs/share/c.txt", "c");
  auto linkora = CloudServiceFactory::sharedService(CloudKind::Linkora);
  script.Script(Choice(LoginChoice::Action::LinkoraFolder, "mine", "share"));
  ASSERT_FALSE(std::get<0>(Login(linkora)));
  EXPECT_EQ(Names(List(Root(linkora))), std::vector<std::string>{"a.txt"});
  linkora->logout();
  // The next sign-ins use the same remote name, so the old alias must be gone before they start.
  ASSERT_TRUE(WaitFor([&] { return !HasRemote("Linkora"); }));

  struct Case {
    std::string folder;
    long code;
    std::vector<std::string> listed;
  };
  const std::string absolute = dir / "abs/share";
  for (const Case& c : std::vector<Case>{{dir / "abs/gone", kCSErrorNotFound, {}}, {absolute, 0, {"c.txt"}}}) {
    script.Script(Choice(LoginChoice::Action::LinkoraFolder, "loc", c.folder));
    auto [error, id] = Login(linkora);
    EXPECT_EQ(Code(error), c.code) << c.folder;
    EXPECT_EQ(linkora->isLogin(), c.code == 0) << c.folder;
    if (c.code != 0) {
      EXPECT_FALSE(HasRemote("Linkora")) << c.folder;
      continue;
    }
    // The path must follow "loc:" with its leading slash, as a path without one would name a
    // different folder. The newline at the end rules out a longer path.
    EXPECT_NE(ReadFile(config()).find("remote = loc:" + absolute + "\n"), std::string::npos) << ReadFile(config());
    // The alias has the name it had before, so c.txt instead of a.txt shows that the earlier
    // folder is no longer used.
    EXPECT_EQ(Names(List(Root(linkora))), c.listed);
  }

  // Another program points a remote elsewhere.
  WriteFile(dir / "x/x.txt", "x");
  WriteFile(dir / "elsewhere/y.txt", "y");
  AddLocalRemote("ext", dir / "x");
  auto ext = Service("ext");
  // This first listing makes rclone open the remote at its old folder; without it, the edit below
  // would meet nothing that had been kept.
  EXPECT_EQ(Names(List(Root(ext))), std::vector<std::string>{"x.txt"});
  std::string text = ReadFile(config());
  const std::string was = "remote = " + (dir / "x") + "\n";
  // Has to hold before the replacement, because replace throws when find returned npos.
  ASSERT_NE(text.find(was), std::string::npos);
  WriteFile(config(), text.replace(text.find(was), was.size(), "remote = " + (dir / "elsewhere") + "\n"));
  // Listed through the same service object, so no new service and no new sign-in is needed to see
  // the edit.
  EXPECT_EQ(Names(List(Root(ext))), std::vector<std::string>{"y.txt"});
}

TEST_F(StratolineRcloneLogin, FailuresLeaveNoHalfMadeRemote) {
  // rclone makes the remote, but its server is not there: the confirming listing fails.
  CloudServiceFactory::setRemoteTypeForTesting(CloudKind::GoogleDrive, "webdav",
                                               {"url=http://127.0.0.1:9/", "vendor=other"});
  script.Script(Choice(LoginChoice::Action::NewAccount));
  auto service = CloudServiceFactory::newService(CloudKind::GoogleDrive, "Quova Google Drive Auth5.000000");
  auto [error, id] = Login(service);
  EXPECT_EQ(Code(error), kCSErrorNetworkDisconnected);
  EXPECT_FALSE(service->isLogin());
  // The configuration starts without remotes here, so an empty list means that the one made for
  // this sign-in was removed again.
  EXPECT_TRUE(ListRemotes().empty());
  // rclone refuses to make it at all.
  CloudServiceFactory::setRemoteTypeForTesting(CloudKind::GoogleDrive, "no-such-backend");
  script.Script(Choice(LoginChoice::Action::NewAccount));
  // Uses the same service object, so a failed sign-in must also leave it able to start another.
  auto [refused, refusedId] = Login(service);
  EXPECT_TRUE(refused);
  EXPECT_TRUE(ListRemotes().empty());
}

TEST_F(StratolineRcloneLogin, OneSignInAtATimeAndCancelBeforeChoosing) {
  auto dropbox = CloudServiceFactory::sharedService(CloudKind::Dropbox);
  auto oneDrive = CloudServiceFactory::sharedService(CloudKind::OneDrive);
  std::promise<CloudErrorPtr> first;
  // No choice is scripted, so the chooser keeps the session and this sign-in stays open while the
  // next one is tried.
  dropbox->login([&](CloudErrorPtr e, std::string) { first.set_value(e); });
  // Until the chooser has been called, it is not certain that the Dropbox sign-in came first.
  ASSERT_TRUE(WaitFor([&] { return script.Count() == 1; }));
  auto [busy, busyId] = Login(oneDrive);
  EXPECT_EQ(Code(busy), kCSErrorOperationFailed);
  EXPECT_EQ(busy->localizedDescription, "Another sign-in is under way.");
  // Still one session: the second sign-in was refused without asking the chooser.
  EXPECT_EQ(script.Count(), 1u);
  std::atomic<int> finished{0};
  script.Last()->setFinishedHandler([&] { ++finished; });
  script.Last()->cancel();
  script.Last()->choose(Choice(LoginChoice::Action::NewAccount));  // too late: ignored
  // Read without waiting, so cancel must call the handler before it returns. A value of 2 would
  // mean that the late choice had ended the session again.
  EXPECT_EQ(finished.load(), 1);
  script.Last()->setFinishedHandler([&] { ++finished; });  // after the end: called at once
  EXPECT_EQ(finished.load(), 2);
  auto future = first.get_future();
  ASSERT_EQ(future.wait_for(5s), std::future_status::ready);
  EXPECT_EQ(Code(future.get()), kCSErrorCancelled);
  EXPECT_TRUE(ListRemotes().empty());
  // Without a chooser a sign-in must end with an error instead of waiting for a choice.
  CloudServiceFactory::setLoginChooser(nullptr);
  auto [none, noneId] = Login(oneDrive);
  EXPECT_EQ(Code(none), kCSErrorOperationFailed);
}

}  // namespace
