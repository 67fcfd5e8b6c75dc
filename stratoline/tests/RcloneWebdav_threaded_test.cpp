// The rclone-backed service against WebDAV on 127.0.0.1: `rclone serve webdav` for every call, the python3
// stand-in for hostile listings, and the passwords (the daemon's and the WebDAV account's), which appear in
// no command line, log line or file the service writes.
#include <dirent.h>

#include "RcloneTestSupport.h"

using namespace Stratoline;
using namespace qvtest;

namespace {

class StratolineRcloneWebdav : public RcloneTest {
 protected:
  void SetUp() override {
    RcloneTest::SetUp();
    // GTEST_SKIP in the base only returns from the base's SetUp, so without this check the rest
    // would run with no rclone and no prepared environment.
    if (IsSkipped()) return;
    folder = dir / "served";
    WriteFile(folder + "/a.zip", "0123456789abcdef");
    WriteFile(folder + "/data.zip", "dd");
    std::filesystem::create_directories(folder + "/Photos");
    // The server must be up before the remote is written, because server.url() is built from the
    // port that ServeWebdav reads from the server's output.
    ASSERT_TRUE(ServeWebdav(server, folder, "wu", webdavPassword));
    AddWebdavRemote("dav", server, "wu", webdavPassword);
    service = Service("dav");
    ASSERT_TRUE(service && service->isLogin());
    root = Root(service);
  }

  const std::string webdavPassword = "webdav-secret-7f3a9c";
  std::string folder;
  // Members are destroyed in reverse order and before the base's, so root and service go first,
  // then the server child is stopped, and only then is dir destroyed.
  Server server;
  std::shared_ptr<CloudService> service;
  std::shared_ptr<CloudFolder> root;
};

TEST_F(StratolineRcloneWebdav, EveryCall) {
  EXPECT_EQ(Names(List(root)), (std::vector<std::string>{"Photos", "a.zip", "data.zip"}));
  // A search must match the whole name: "zip" is part of both files' names and "ata.zip" is the
  // end of data.zip, so a substring or suffix match would return entries here and fail.
  for (auto& c : std::vector<std::pair<std::string, bool>>{{"a.zip", true}, {"zip", false}, {"ata.zip", false}}) {
    std::string name = c.first;
    bool found = c.second;
    auto [entries, error] = Await<Entries, CloudErrorPtr>([&](auto cb) { root->findForName(name, cb); });
    EXPECT_FALSE(error);
    EXPECT_EQ(entries.size(), found ? 1u : 0u) << name;
  }
  // Code gives 0 for a null error, so 0 stands for success. A name already taken is refused with a
  // different code from a name that is no single path component.
  for (auto& c : std::vector<std::pair<std::string, long>>{
           {"New", 0}, {"Photos", kCSErrorFolderRefused}, {"a/b", kCSErrorInvalidFile}, {"..", kCSErrorInvalidFile}}) {
    std::string name = c.first;
    long code = c.second;
    auto [made, error] = Await<std::shared_ptr<CloudFolder>, CloudErrorPtr>([&](auto cb) { root->createFolder(name, cb); });
    EXPECT_EQ(Code(error), code) << name;
  }
  EXPECT_TRUE(std::filesystem::is_directory(folder + "/New"));
  auto data = Child(root, "data.zip");
  // Renaming onto an existing name must fail and leave the target alone, which is why a.zip's
  // bytes are compared afterwards. The same entry is then renamed again, so a refused rename must
  // leave it usable.
  auto [onto, ontoError] = Await<std::shared_ptr<CloudEntry>, CloudErrorPtr>([&](auto cb) { data->renameToName("a.zip", cb); });
  EXPECT_EQ(Code(ontoError), kCSErrorFolderRefused);
  EXPECT_EQ(ReadFile(folder + "/a.zip"), "0123456789abcdef");
  auto [renamedEntry, renameError] = Await<std::shared_ptr<CloudEntry>, CloudErrorPtr>([&](auto cb) { data->renameToName("d2.zip", cb); });
  ASSERT_FALSE(renameError);
  // A lambda cannot capture a structured binding before C++20, so the entry is copied into an
  // ordinary variable for the delete call; file below is there for the same reason.
  auto renamed = renamedEntry;
  EXPECT_EQ(ReadFile(folder + "/d2.zip"), "dd");
  auto [deleteError] = Await<CloudErrorPtr>([&](auto cb) { renamed->deleteWithCompletionBlock(cb); });
  EXPECT_FALSE(deleteError);
  EXPECT_FALSE(std::filesystem::exists(folder + "/d2.zip"));

  WriteFile(dir / "up.txt", std::string(300000, 'u'));
  auto [uploaded, upError] = Await<std::shared_ptr<CloudFile>, CloudErrorPtr>(
      [&](auto cb) { root->uploadFile("up.txt", dir / "up.txt", cb, nullptr); });
  ASSERT_FALSE(upError) << upError->localizedDescription;
  auto file = uploaded;
  EXPECT_EQ(ReadFile(folder + "/up.txt"), std::string(300000, 'u'));
  auto [downError] = Await<CloudErrorPtr>([&](auto cb) { file->downloadFileIntoPath(dir / "down.txt", cb, nullptr); });
  EXPECT_FALSE(downError);
  EXPECT_EQ(ReadFile(dir / "down.txt"), std::string(300000, 'u'));

  auto a = AsCloudFile(Child(root, "a.zip"));
  // The arguments are an offset and a length: 6 bytes from offset 4 of "0123456789abcdef" are
  // "456789". Reading the 6 as an end position would give only "45" or "456".
  auto [bytes, rangeError] = Await<std::vector<uint8_t>, CloudErrorPtr>([&](auto cb) { a->downloadFileWithRange(4, 6, cb); });
  EXPECT_FALSE(rangeError);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "456789");

  auto [quota, quotaError] = Await<std::shared_ptr<const CloudQuota>, CloudErrorPtr>(
      [&](auto cb) { service->loadQuotaWithCompletionBlock(cb); });
  ASSERT_FALSE(quotaError) << quotaError->localizedDescription;
  EXPECT_GT(quota->available, 0);
  EXPECT_GT(quota->maxUploadSize, 0);
  auto [link, linkError] = Await<std::string, CloudErrorPtr>([&](auto cb) { a->loadSharableLinkWithCompletionBlock(cb); });
  EXPECT_EQ(Code(linkError), kCSErrorLinksUnsupported);
  EXPECT_EQ(linkError->localizedDescription, "This cloud cannot make share links.");
  EXPECT_FALSE(service->canMakeShareLinks());
  auto [info, infoError] = Await<std::shared_ptr<const CloudAccountInfo>, CloudErrorPtr>(
      [&](auto cb) { service->loadAccountInfoWithCompletionBlock(cb); });
  ASSERT_FALSE(infoError);
  // The account's user name is the remote's name, "dav", not the WebDAV login "wu".
  EXPECT_EQ(info->userName, "dav");
  EXPECT_EQ(info->email, "");
}

// Root itself expects no error, so this also pins down that loading the root succeeds with a bad
// password and that the refusal shows up at the first listing. Passing &error makes List hand the
// error back instead of failing the test.
TEST_F(StratolineRcloneWebdav, WrongPasswordIsAnAccountError) {
  AddWebdavRemote("wrong", server, "wu", "not-the-password");
  auto wrong = Service("wrong");
  CloudErrorPtr error;
  List(Root(wrong), &error);
  EXPECT_EQ(Code(error), kCSErrorInvalidAccount);
}

// Every process's command line, joined.
std::string AllCommandLines() {
  std::string all;
  for (auto& e : std::filesystem::directory_iterator("/proc")) {
    std::string name = e.path().filename().string();
    // Only entries named entirely in digits are processes; others, such as "self" or "meminfo",
    // are passed over.
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    all += ReadFile(e.path().string() + "/cmdline") + "\n";
  }
  return all;
}

TEST_F(StratolineRcloneWebdav, PasswordsAppearNowhere) {
  // A real call goes through first, so that the daemon is running and its password and pid can be
  // read below.
  List(root);
  std::string rcPassword = Rclone::Shared().RcPassword();
  // The length check also keeps the searches meaningful, since an empty secret would be found at
  // position 0 of any text.
  ASSERT_EQ(rcPassword.size(), 64u);
  ASSERT_GT(Rclone::Shared().DaemonPid(), 0);
  // Finding "rcd" in the daemon's own line proves that /proc can be read here; otherwise the
  // searches for secrets could pass on empty text.
  std::string daemonLine = ReadFile("/proc/" + std::to_string(Rclone::Shared().DaemonPid()) + "/cmdline");
  EXPECT_NE(daemonLine.find("rcd"), std::string::npos);
  std::string lines = AllCommandLines();
  for (const std::string& secret : {rcPassword, Rclone::Shared().RcUser(), webdavPassword}) {
    EXPECT_EQ(lines.find(secret), std::string::npos);
    for (auto& line : LogLines()) EXPECT_EQ(line.find(secret), std::string::npos) << line;
    for (auto& e : std::filesystem::recursive_directory_iterator(dir.path())) {
      // The served folder is the server's data, not something the service writes, so paths that
      // start with it are left out. The rclone configuration is searched, and must hold the WebDAV
      // password only in its obscured form.
      if (!e.is_regular_file() || e.path().string().rfind(folder, 0) == 0) continue;
      EXPECT_EQ(ReadFile(e.path()).find(secret), std::string::npos) << e.path();
    }
  }
  EXPECT_FALSE(LogLines().empty());  // the daemon's start was logged
}

class StratolineRcloneStandin : public RcloneTest {};

TEST_F(StratolineRcloneStandin, HostileNamesAreDropped) {
  Server standin;
  ChildSpec spec{"/usr/bin/python3",
                 {"python3", std::string(QV_SOURCE_DIR) + "/stratoline/tests/webdav_standin.py", dir / "requests.log"},
                 ChildEnvironment({}, {})};
  ASSERT_TRUE(StartServer(standin, spec, true, "port ([0-9]+)"));
  AddRemote("hostile", {{"type", "webdav"}, {"url", standin.url() + "/dav/"}, {"vendor", "other"}});
  auto hostile = Service("hostile");
  auto top = Root(hostile);
  auto entries = List(top);
  EXPECT_EQ(Names(entries), (std::vector<std::string>{"good.txt", "sub"}));
  for (auto& e : entries) {
    EXPECT_TRUE(e->name() != ".." && e->name() != "" && e->name().find('/') == std::string::npos);
    // AsCloudFolder serves as the type test: entries for which it gives null are not listed.
    if (auto sub = AsCloudFolder(e)) {
      EXPECT_TRUE(List(sub).empty());
    }
  }
  for (const char* name : {"..", "a/b", ""}) {
    auto [found, error] = Await<Entries, CloudErrorPtr>([&](auto cb) { top->findForName(name, cb); });
    EXPECT_TRUE(found.empty()) << name;
  }
  std::string log = ReadFile(dir / "requests.log");
  // With an empty log the loop below would check nothing and still pass.
  ASSERT_FALSE(log.empty());
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);) {
    // Takes what follows the first space, so "GET /dav/sub" gives "/dav/sub". A line without a
    // space is kept whole, because npos + 1 wraps to 0.
    std::string path = line.substr(line.find(' ') + 1);
    EXPECT_EQ(path.rfind("/dav/", 0), 0u) << line;
    EXPECT_EQ(path.find(".."), std::string::npos) << line;
    // The log is compared as text, so both spellings of an encoded slash are looked for.
    EXPECT_EQ(path.find("%2F"), std::string::npos) << line;
    EXPECT_EQ(path.find("%2f"), std::string::npos) << line;
  }
}

}  // namespace
