// The node model, the safe-name rule, the error mapping, the retry policy and the recent cloud files
// update, without any service.
#include <stratoline/CloudError.h>

#include "TreeloomTestSupport.h"
#include "treeloom/NLocalFile.h"
#include "treeloom/NLocalFolder.h"
#include "treeloom/Notifications.h"
#include "treeloom/SafeName.h"
#include "treeloom/TaskCodes.h"

using namespace Treeloom;

namespace {

// Checks the parts that need no service, largely by comparing inputs with the values expected for
// them: how a path becomes a name, how children are ordered, which names are refused, and how
// codes and waits are derived. The recent-files test differs in that it changes a shared store and
// the notification sink, and therefore resets both before it ends.
TEST(TreeloomNodeModel, PathAndNameRule) {
  struct Case {
    const char* path;
    const char* name;
    // What _path keeps: the path without its trailing slashes, so "a//" becomes "a". For "/"
    // nothing is left, the same as for an empty path.
    const char* kept;
  } cases[] = {
      {"/Users/ann/Documents/", "Documents", "/Users/ann/Documents"},
      {"/", "", ""},
      {"", "", ""},
      {"report.zip", "report.zip", "report.zip"},
      {"a//", "a", "a"},
      {"/x/y.txt", "y.txt", "/x/y.txt"},
  };
  for (auto& c : cases) {
    NLocalFile node(c.path);
    EXPECT_EQ(node._name, c.name) << c.path;
    EXPECT_EQ(node._path, c.kept) << c.path;
    EXPECT_FALSE(node._loaded);
    EXPECT_TRUE(node._parent.expired());
  }
}

TEST(TreeloomNodeModel, ChildrenAreOrderedByBytesAndKeepTheFirstOfAName) {
  qvtest::TempDir dir;
  auto folder = std::make_shared<NLocalFolder>(dir.path());
  // Entered out of order on purpose. Capital letters have lower byte values than small ones, so
  // "Zeta" comes before "a", and "a" before the longer "ab".
  for (const char* n : {"b", "B", "a", "Zeta", "ab"}) folder->EnterChild(std::make_shared<NLocalFile>(dir / n));
  std::vector<std::string> order;
  // An index past the end gives null, and that is what ends this loop.
  for (uint32_t i = 0; auto c = folder->ChildAtIndex(i); ++i) order.push_back(c->_name);
  EXPECT_EQ(order, (std::vector<std::string>{"B", "Zeta", "a", "ab", "b"}));
  EXPECT_EQ(folder->ChildAtIndex(5), nullptr);

  auto first = folder->ChildAtIndex(2);
  auto second = std::make_shared<NLocalFile>(dir / "a");
  folder->EnterChild(second);
  // A second child of the same name is not listed and does not push out the first, yet its _parent
  // is set all the same.
  EXPECT_EQ(folder->ChildAtIndex(2), first);
  EXPECT_EQ(second->_parent.lock(), folder);
  // A non-ASCII byte sorts after every ASCII one.
  folder->EnterChild(std::make_shared<NLocalFile>(dir / "\xc3\xa9t\xc3\xa9"));
  // This holds only if bytes compare as unsigned: as a signed char 0xC3 is negative and would come
  // first.
  EXPECT_EQ(folder->ChildAtIndex(5)->_name, "\xc3\xa9t\xc3\xa9");
}

TEST(TreeloomNodeModel, QueryInnerNodeAndSharedPointers) {
  auto file = std::make_shared<NLocalFile>("/tmp/none.txt");
  auto folder = std::make_shared<NLocalFolder>("/tmp");
  EXPECT_EQ(file->QueryInnerNode(kFileFormatFile), file);
  EXPECT_EQ(file->QueryInnerNode(kFileFormatFolder), nullptr);
  EXPECT_EQ(folder->QueryInnerNode(kFileFormatFolder), folder);
  EXPECT_EQ(folder->QueryInnerNode(kFileFormatFile), nullptr);
  EXPECT_EQ(file->get_shared_ptr(), file);
  EXPECT_EQ(file->FileType(), 0);
  EXPECT_EQ(folder->FileType(), 1);
  NLocalFile unowned("/tmp/x");
  // The node lives on the stack with no shared_ptr owning it, so there is nothing to share and the
  // call throws.
  EXPECT_THROW(unowned.get_shared_ptr(), std::bad_weak_ptr);
  file->LoadContent(nullptr, false);
  EXPECT_TRUE(file->_loaded);
}

TEST(TreeloomSafeName, RefusesNamesThatCouldLeaveTheFolder) {
  // The explicit length 3 keeps the zero byte inside the name; otherwise the string would be just
  // "x" and pass.
  for (std::string bad : {std::string(""), std::string("."), std::string(".."), std::string("a/b"),
                          std::string("/abs"), std::string("../up"), std::string("x\0y", 3), std::string("dir/")}) {
    EXPECT_FALSE(IsSafeName(bad)) << bad;
    EXPECT_FALSE(JoinSafe("/target", bad)) << bad;
  }
  // Only the whole names "." and ".." are special. Dots at the start or end of a longer name do no
  // harm.
  for (std::string good : {"a", "...", ".hidden", "a b", "\xc3\xa9", "..a", "a.."}) {
    EXPECT_TRUE(IsSafeName(good)) << good;
    // A folder that already ends in a slash gets no second one: "/target/" and "a" give
    // "/target/a".
    EXPECT_EQ(JoinSafe("/target/", good).value_or(""), "/target/" + good);
  }
  EXPECT_EQ(JoinSafe("", "etc").value_or(""), "/etc");
}

TEST(TreeloomTaskCodes, ServiceCodesMapToTaskCodes) {
  struct Case {
    // Values without a task code of their own, here 1004, 1008, 1014 and 403, must fall back to
    // kTaskErrorUnknown.
    long service;
    TaskErrorCode task;
  } cases[] = {{1001, kTaskErrorFileNotFound}, {1002, kTaskErrorNotEnoughSpace}, {1003, kTaskErrorInvalidFile},
               {1004, kTaskErrorUnknown},      {1008, kTaskErrorUnknown},        {1009, kTaskErrorCancelled},
               {1010, kTaskErrorNetworkDisconnected}, {1011, kTaskErrorTimeout}, {1012, kTaskErrorTooManyRequests},
               {1013, kTaskErrorInvalidAccount}, {1014, kTaskErrorUnknown},      {403, kTaskErrorUnknown}};
  for (auto& c : cases) EXPECT_EQ(CSToTaskErrorCode(c.service), c.task) << c.service;
}

TEST(TreeloomRetryPolicy, DefaultWaitsAtLeastOneSecondWithBackOffAndABound) {
  RetryPolicy p;
  EXPECT_GE(p.WaitBefore(0), std::chrono::milliseconds(1000));
  for (int i = 1; i < p.maxRetries; ++i) EXPECT_GE(p.WaitBefore(i), p.WaitBefore(i - 1));
  // The loop above would accept equal waits; this asks for real growth at the first step.
  EXPECT_GT(p.WaitBefore(1), p.WaitBefore(0));
  // However the waits grow, a high index must be held at maxWait.
  EXPECT_LE(p.WaitBefore(50), p.maxWait);
  EXPECT_GT(p.maxRetries, 0);
  EXPECT_LT(p.maxRetries, 100);
  EXPECT_GE(GetRetryPolicy().initialWait, std::chrono::milliseconds(1000));
}

TEST(TreeloomRecentFiles, RenameUpdatesTheFirstMatchingRecordOnly) {
  std::vector<std::string> posted;
  // The sink refers to the local vector, so it has to be taken out again before the test returns.
  SetNotificationSink([&](const std::string& n) { posted.push_back(n); });
  auto store = GetRecentCloudFilesStore();
  auto rec = [](std::string id, std::string url, std::string parent) {
    return RecentCloudFile{id, {"Dropbox", url, "ann", "NewDownload", parent}};
  };
  store->Save({rec("id1", "file:///tmp/x/Old%20Name.ZIP", "P"), rec("id2", "file:///tmp/y/Old%20Name.zip", "P"),
               rec("id3", "file:///tmp/y/other.zip", "P")});
  // Extension differs: nothing.
  EXPECT_FALSE(UpdateRecentCloudFilesAfterRename("Old Name.ZIP", "New.rar", "new", "P"));
  // Same id: nothing.
  EXPECT_FALSE(UpdateRecentCloudFilesAfterRename("Old Name.ZIP", "New.zip", "id1", "P"));
  // Other folder: nothing.
  EXPECT_FALSE(UpdateRecentCloudFilesAfterRename("Old Name.ZIP", "New.zip", "new", "Q"));
  EXPECT_TRUE(posted.empty());
  // The extensions .zip and .ZIP count as equal, but the old name must match exactly: id1 ends in
  // .ZIP and is passed over, so id2 is the first match.
  EXPECT_TRUE(UpdateRecentCloudFilesAfterRename("Old Name.zip", "New.ZIP", "new", "P"));
  auto list = store->Load();
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].entryId, "id1");
  EXPECT_EQ(list[1].entryId, "new");
  // Only the id is replaced; the record keeps its old URL.
  EXPECT_EQ(list[1].values[1], "file:///tmp/y/Old%20Name.zip");
  EXPECT_EQ(list[2].entryId, "id3");
  EXPECT_EQ(posted, (std::vector<std::string>{kQXClearRecentNotification}));
  SetNotificationSink(nullptr);
  store->Save({});
  // The URL is cut at its slashes before decoding, so %2F ends up as a slash inside the name. The
  // broken escapes %zz and %4 stay as they are.
  EXPECT_EQ(LastComponentOfURL("file:///a/b%2Fc%zz%4"), "b/c%zz%4");
}

}  // namespace
