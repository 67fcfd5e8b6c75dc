// The rclone-backed service against hostile WebDAV servers on 127.0.0.1 (tests/hostile_webdav.py): a
// listing that never ends fails within its limit and rclone stops reading it; a listing of more items
// than the cap fails with its message; a download that is not the listed file (fewer bytes than listed,
// other bytes than the listed hash) fails and leaves nothing in the folder, while the listed file
// arrives whole.
#include <dirent.h>

#include "RcloneTestSupport.h"

using namespace Stratoline;
using namespace qvtest;

namespace {

class StratolineRcloneHostile : public RcloneTest {
 protected:
  void TearDown() override {
    Rclone::SetCallLimitForTesting("operations/list", {});
    Rclone::SetListingCapForTesting(0);
    Rclone::SetListingMemoryForTesting(0);
    standin.Stop();
    RcloneTest::TearDown();
  }

  // The stand-in in the mode as the remote "hostile"; its top folder.
  std::shared_ptr<CloudFolder> Serve(const std::vector<std::string>& mode, const std::string& vendor = "other") {
    standin.Stop();
    std::vector<std::string> argv{"python3", std::string(QV_SOURCE_DIR) + "/stratoline/tests/hostile_webdav.py",
                                  log()};
    argv.insert(argv.end(), mode.begin(), mode.end());
    ChildSpec spec{"/usr/bin/python3", argv, ChildEnvironment({}, {})};
    if (!StartServer(standin, spec, true, "port ([0-9]+)")) {
      ADD_FAILURE() << "the stand-in did not start";
      return nullptr;
    }
    const std::string name = "hostile" + std::to_string(++served);
    AddRemote(name, {{"type", "webdav"}, {"url", standin.url() + "/dav/"}, {"vendor", vendor}});
    return Root(Service(name));
  }

  std::string log() const { return dir / "requests.log"; }

  static std::vector<std::string> FolderNames(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* d = ::opendir(folder.c_str())) {
      while (dirent* e = ::readdir(d))
        if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
      ::closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  Server standin;
  int served = 0;
};

TEST_F(StratolineRcloneHostile, AListingThatNeverEndsFailsInItsTimeAndRcloneStopsReadingIt) {
  Rclone::SetCallLimitForTesting("operations/list", 2s);
  auto top = Serve({"endless"});
  ASSERT_TRUE(top);
  const auto start = std::chrono::steady_clock::now();
  CloudErrorPtr error;
  EXPECT_TRUE(List(top, &error).empty());
  EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code, kCSErrorTimeout);
  EXPECT_EQ(error->localizedDescription, "The cloud did not answer within 2 seconds.");
  // rclone let go of the server's endless answer, and still answers.
  EXPECT_TRUE(WaitFor([&] { return ReadFile(log()).find("closed after") != std::string::npos; }, 10s)) << ReadFile(log());
  auto [quota, quotaError] = Await<std::shared_ptr<const CloudQuota>, CloudErrorPtr>(
      [&](auto cb) { Service("hostile1")->loadQuotaWithCompletionBlock(cb); }, 30s);
  EXPECT_TRUE(quota);
}

// Within its time, a listing that never ends is stopped once rclone's memory has grown by the budget.
TEST_F(StratolineRcloneHostile, AListingThatNeverEndsIsStoppedBeforeRcloneGrowsPastItsBudget) {
  Rclone::SetListingMemoryForTesting(int64_t(48) << 20);
  auto top = Serve({"endless"});
  ASSERT_TRUE(top);
  const auto start = std::chrono::steady_clock::now();
  CloudErrorPtr error;
  EXPECT_TRUE(List(top, &error).empty());
  EXPECT_LT(std::chrono::steady_clock::now() - start, 30s);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->localizedDescription, "The folder lists more than 100000 items.");
  EXPECT_TRUE(WaitFor([&] { return ReadFile(log()).find("closed after") != std::string::npos; }, 10s)) << ReadFile(log());
}

TEST_F(StratolineRcloneHostile, AListingOfMoreItemsThanTheCapFails) {
  Rclone::SetListingCapForTesting(50);
  struct Case {
    std::string count;
    size_t listed;
    std::string error;
  };
  for (const Case& c : std::vector<Case>{{"50", 50, ""}, {"51", 0, "The folder lists more than 50 items."}}) {
    auto top = Serve({"many", c.count});
    ASSERT_TRUE(top);
    CloudErrorPtr error;
    EXPECT_EQ(List(top, &error).size(), c.listed) << c.count;
    EXPECT_EQ(error ? error->localizedDescription : "", c.error) << c.count;
  }
}

TEST_F(StratolineRcloneHostile, ADownloadThatIsNotTheListedFileFailsAndLeavesNothing) {
  auto top = Serve({"files"}, "owncloud");
  ASSERT_TRUE(top);
  struct Case {
    std::string name;
    std::string error;  // empty: arrives
  };
  const std::string into = dir / "into";
  std::filesystem::create_directories(into);
  for (const Case& c : std::vector<Case>{{"short.txt", "\"short.txt\" arrived with 0 bytes where the cloud lists 5."},
                                         {"bad.txt", "\"bad.txt\" arrived damaged: its md5 differs from the cloud's."},
                                         {"good.txt", ""}}) {
    auto file = AsCloudFile(Child(top, c.name));
    ASSERT_TRUE(file) << c.name;
    auto [error] = Await<CloudErrorPtr>([&](auto cb) { file->downloadFileIntoPath(into + "/" + c.name, cb, nullptr); }, 30s);
    EXPECT_EQ(error ? error->localizedDescription : "", c.error) << c.name;
  }
  EXPECT_EQ(FolderNames(into), std::vector<std::string>{"good.txt"});
  EXPECT_EQ(ReadFile(into + "/good.txt"), "good");
}

}  // namespace
