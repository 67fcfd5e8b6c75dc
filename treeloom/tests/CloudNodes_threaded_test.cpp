// Cloud nodes against the local-folder service: listing, exact lookup, folder creation, delete, rename,
// share links, every injected fault, the rate-limit retries and their bound, and the signed-out service,
// with every callback checked to run exactly once.
#include <stratoline/CompletionQueue.h>

#include "TreeloomTestSupport.h"
#include "treeloom/NCloudFile.h"
#include "treeloom/Notifications.h"

using namespace Treeloom;
using namespace qvtest;
using Op = Stratoline::LocalFolderService::Op;
using Items = std::shared_ptr<NItem>;

namespace {

// Seeds the account folder with one nested folder and two zip files, so a root listing has three
// children. Recording and counting notifications both take m, so one raised on another thread
// cannot race with a count.
class TreeloomCloudNodes : public CloudFixture {
 protected:
  void SetUp() override {
    // The base fixture is set up first, and the files are written before a test calls LoadRoot, so
    // the first listing already sees them.
    CloudFixture::SetUp();
    WriteFile(Cloud("Photos/2023/a.jpg"), "jpeg");
    WriteFile(Cloud("report.zip"), "zipzip");
    WriteFile(Cloud("data.zip"), "data");
    SetNotificationSink([this](const std::string& n) {
      std::lock_guard<std::mutex> lock(m);
      notes.push_back(n);
    });
  }
  void TearDown() override {
    // The sink captures this, so it is taken out before the base teardown and before m and notes
    // are destroyed. A notification raised later would otherwise write into a dead fixture.
    SetNotificationSink(nullptr);
    CloudFixture::TearDown();
  }
  // Counts whole-name matches since SetUp. The list is not cleared between steps, so an expected
  // count is cumulative within one test.
  int Notes(const std::string& name) {
    std::lock_guard<std::mutex> lock(m);
    return int(std::count(notes.begin(), notes.end(), name));
  }
  std::mutex m;
  std::vector<std::string> notes;
};

TEST_F(TreeloomCloudNodes, ListsTheRootAndItsFolders) {
  LoadRoot();
  EXPECT_TRUE(root->_loaded);
  // Photos, report.zip and data.zip. A listing covers one level only, so 2023 and a.jpg do not
  // count here.
  ASSERT_EQ(root->ChildCount(), 3u);
  auto photos = Child<NCloudFolder>(root, "Photos");
  auto report = Child<NCloudFile>(root, "report.zip");
  ASSERT_TRUE(photos && report);
  EXPECT_EQ(photos->_path, "/Photos");
  EXPECT_EQ(report->_size, 6);
  EXPECT_GT(report->_modified, 0);
  EXPECT_EQ(report->FileType(), 2);
  EXPECT_EQ(photos->FileType(), 3);
  // _parent is a weak pointer: a child finds its folder through it but does not keep the folder
  // alive.
  EXPECT_EQ(photos->_parent.lock(), root);

  auto [onFramework] = Await<bool>([&](auto cb) {
    // The thread check runs inside the callback and only its result is handed to Await, so the
    // value describes the thread that answered, not the one waiting.
    photos->LoadContent([cb] { cb(Stratoline::CompletionQueue::isCompletionThread()); }, false);
  });
  EXPECT_FALSE(onFramework);  // a listing answers on the main queue
  auto year = Child<NCloudFolder>(photos, "2023");
  ASSERT_TRUE(year);
  EXPECT_EQ(year->_path, "/Photos/2023");

  // Loaded and not forced: answered at once on this thread, nothing sent.
  int lists = service->requestCount(Op::List);
  // A plain bool is enough because the callback has to run before LoadContent returns. Waiting
  // here would hide an answer that came late.
  bool called = false;
  photos->LoadContent([&] { called = true; }, false);
  EXPECT_TRUE(called);
  EXPECT_EQ(service->requestCount(Op::List), lists);
}

TEST_F(TreeloomCloudNodes, LookupIsAnExactMatchOverAllEntries) {
  std::filesystem::remove(Cloud("report.zip"));
  LoadRoot();
  // Only data.zip exists: a lookup of a.zip finds nothing, even when the search answers substrings.
  service->setSearchMatchesSubstrings(true);
  // "a.zip" is the tail of "data.zip", so the substring search offers a candidate that LoadChild
  // has to reject by comparing the whole name.
  auto [none, text] = Await<Items, std::string>([&](auto cb) { root->LoadChild("a.zip", cb); });
  EXPECT_FALSE(none);
  // Finding nothing is not an error: the item is null and the text stays empty. A lookup that
  // fails gives a null item with a text, so callers tell the two apart by the text.
  EXPECT_TRUE(text.empty());
  // Written after the root was listed, so no child node exists for it. Finding it shows that the
  // lookup asks the service instead of relying on the loaded children.
  WriteFile(Cloud("a.zip"), "a");
  auto [found, text2] = Await<Items, std::string>([&](auto cb) { root->LoadChild("a.zip", cb); });
  ASSERT_TRUE(found);
  EXPECT_EQ(found->_name, "a.zip");
  EXPECT_EQ(found->_path, "/a.zip");
}

// Runs the same fixture with another service kind; the test below first asserts the service class,
// so it cannot pass by accident on the default kind.
class TreeloomDropboxNodes : public TreeloomCloudNodes {
  std::string KindName() override { return "Dropbox"; }
};

TEST_F(TreeloomDropboxNodes, LookupIsExactForEveryServiceKind) {
  ASSERT_EQ(service->className(), "DropboxService");
  LoadRoot();
  service->setSearchMatchesSubstrings(true);
  auto [none, text] = Await<Items, std::string>([&](auto cb) { root->LoadChild("a.zip", cb); });
  EXPECT_FALSE(none);
  // The positive half: with substring matching still on, the full name is found.
  auto [found, text2] = Await<Items, std::string>([&](auto cb) { root->LoadChild("data.zip", cb); });
  ASSERT_TRUE(found);
  EXPECT_EQ(found->_name, "data.zip");
}

TEST_F(TreeloomCloudNodes, CreateSubFolderResults) {
  LoadRoot();
  using Made = std::shared_ptr<NFolder>;
  // Baseline for the taken name: the answer comes from the lookup alone, so the number of create
  // requests must not move.
  int creates = service->requestCount(Op::CreateFolder);
  auto [taken, code, text] = Await<Made, int64_t, std::string>([&](auto cb) { root->CreateSubFolder("Photos", cb); });
  EXPECT_FALSE(taken);
  EXPECT_EQ(code, kNResultNameTaken);
  EXPECT_TRUE(text.empty());
  EXPECT_EQ(service->requestCount(Op::CreateFolder), creates);
  EXPECT_EQ(log.Count("Folder name already taken."), 1);

  // A refusal by the service gives the same code as a name found by the lookup. Only the text
  // differs: empty when the lookup decided, the service's own words when the service refused.
  service->failNext(Op::CreateFolder, Stratoline::kCSErrorFolderRefused, 1, "refused here");
  auto [r1, c1, t1] = Await<Made, int64_t, std::string>([&](auto cb) { root->CreateSubFolder("New", cb); });
  EXPECT_FALSE(r1);
  EXPECT_EQ(c1, kNResultNameTaken);
  EXPECT_EQ(t1, "refused here");
  // A lost network is reported as kNResultCloudFailed instead. No text is given to the fault here,
  // yet the caller must still receive one.
  service->failNext(Op::CreateFolder, Stratoline::kCSErrorNetworkDisconnected);
  auto [r2, c2, t2] = Await<Made, int64_t, std::string>([&](auto cb) { root->CreateSubFolder("New", cb); });
  EXPECT_EQ(c2, kNResultCloudFailed);
  EXPECT_FALSE(t2.empty());

  // The same name succeeds on the third try, which also shows that neither failed attempt left a
  // folder behind; the lookup would have reported it as taken.
  auto [made, c3, t3] = Await<Made, int64_t, std::string>([&](auto cb) { root->CreateSubFolder("New", cb); });
  ASSERT_TRUE(made);
  EXPECT_EQ(c3, 0);
  EXPECT_EQ(made->_path, "/New");
  EXPECT_TRUE(std::filesystem::is_directory(Cloud("New")));
  // The node handed to the callback is the very one now held by the root, so no new listing is
  // needed to see it.
  EXPECT_EQ(Child<NCloudFolder>(root, "New"), made);
}

TEST_F(TreeloomCloudNodes, ARateLimitOnceIsWaitedOut) {
  // One rate-limit answer is queued. LoadRoot comes back only when the repeated listing has filled
  // the root, so the child count can be checked directly.
  service->rateLimitNext(Op::List);
  LoadRoot();
  EXPECT_EQ(root->ChildCount(), 3u);
  EXPECT_EQ(log.Count("Request rate limit in NCloudRoot LoadContent"), 1);
  // A rate-limited root listing starts again with the lookup of the top folder.
  EXPECT_EQ(service->requestCount(Op::KnownFolder), 2);

  auto photos = Child<NCloudFolder>(root, "Photos");
  // The fault is set on Find because LoadChild searches through the service. The log line carries
  // the class and method, which tells the retries in this test apart.
  service->rateLimitNext(Op::Find);
  auto [found, text] = Await<Items, std::string>([&](auto cb) { photos->LoadChild("2023", cb); });
  EXPECT_TRUE(found);
  EXPECT_EQ(log.Count("Request rate limit in NCloudFolder LoadChild"), 1);

  auto report = Child<NCloudFile>(root, "report.zip");
  service->rateLimitNext(Op::Delete);
  auto [code, t] = Await<int64_t, std::string>([&](auto cb) { report->Delete(cb); });
  // The caller hears only the final result: the rate-limited first attempt shows up in the log but
  // not in the callback.
  EXPECT_EQ(code, 0);
  EXPECT_EQ(log.Count("Request rate limit in NCloudFile Delete"), 1);
  EXPECT_FALSE(std::filesystem::exists(Cloud("report.zip")));
}

TEST_F(TreeloomCloudNodes, EndlessRateLimitsGiveUpAfterTheBound) {
  // Three retries are allowed, so one request is sent at most four times: the first try and three
  // repeats.
  FastRetries bounded(3);
  // The nodes must be fetched before the faults are set, since Op::Any would hit the root listing
  // too.
  LoadRoot();
  auto photos = Child<NCloudFolder>(root, "Photos");
  auto report = Child<NCloudFile>(root, "report.zip");
  // Far more faults than the calls below can use up, so no request succeeds before clearFaults.
  service->rateLimitNext(Op::Any, 1000);
  CallHarness h;
  int finds = service->requestCount(Op::Find);
  // The five operations are started without waiting for one another, so their retries overlap. The
  // harness then checks that each callback ran exactly once.
  photos->LoadChild("2023", h.Once<Items, std::string>("LoadChild", [](Items item, std::string text) {
    EXPECT_FALSE(item);
    EXPECT_EQ(text, Stratoline::CloudErrorText(1012));
  }));
  photos->LoadContent(h.Once<>("LoadContent"), true);
  report->Delete(h.Once<int64_t, std::string>("Delete", [](int64_t code, std::string) { EXPECT_EQ(code, 1012); }));
  report->LoadShareLink(h.Once<std::string>("ShareLink", [](std::string link) { EXPECT_TRUE(link.empty()); }));
  photos->CreateSubFolder("X", h.Once<std::shared_ptr<NFolder>, int64_t, std::string>(
                                   "CreateSubFolder", [](auto f, int64_t code, std::string) {
                                     EXPECT_FALSE(f);
                                     // Folder creation does not pass 1012 on as the delete does;
                                     // the caller sees the general cloud failure.
                                     EXPECT_EQ(code, kNResultCloudFailed);
                                   }));
  h.ExpectEachCalledOnce();
  // The callback of LoadContent has no arguments, so the node itself keeps the code of the failed
  // listing for the caller to read.
  EXPECT_EQ(photos->LastListError(), 1012);
  // The lookup: one request and three retries. The folder creation repeats its whole operation, lookup
  // included, once per retry: 4 more tries of 4 lookups each. Nothing loops beyond that.
  EXPECT_EQ(service->requestCount(Op::Find) - finds, 4 + 4 * 4);
  // Each delete attempt was turned away, so the file must still be there.
  EXPECT_TRUE(std::filesystem::exists(Cloud("report.zip")));
  // Drops what is left of the 1000 faults, so that requests sent later do not meet them.
  service->clearFaults();
}

TEST_F(TreeloomCloudNodes, SignedOutEveryOperationAnswersOnce) {
  LoadRoot();
  auto photos = Child<NCloudFolder>(root, "Photos");
  auto report = Child<NCloudFile>(root, "report.zip");
  // Signing out only after the listing leaves real nodes to work on; with no nodes there would be
  // nothing to call.
  service->setSignedIn(false);
  int before = service->requestCount(Op::Any);
  CallHarness h;
  root->LoadContent(h.Once<>("root LoadContent"), true);
  photos->LoadContent(h.Once<>("folder LoadContent"), true);
  photos->LoadChild("2023", h.Once<Items, std::string>("LoadChild", [](Items item, std::string text) {
    EXPECT_FALSE(item);
    EXPECT_EQ(text, kNotLoggedInText);
  }));
  photos->CreateSubFolder("X", h.Once<std::shared_ptr<NFolder>, int64_t, std::string>(
                                   "CreateSubFolder", [](auto f, int64_t code, std::string) {
                                     EXPECT_FALSE(f);
                                     // The sign-in failure keeps its own code in CreateSubFolder
                                     // and is not folded into kNResultCloudFailed, unlike the
                                     // exhausted retries in the previous test.
                                     EXPECT_EQ(code, Stratoline::kCSErrorInvalidAccount);
                                   }));
  report->Rename("r2.zip", h.Once<NResultCode>("Rename", [](NResultCode rc) { EXPECT_EQ(rc, 1013); }));
  report->LoadShareLink(h.Once<std::string>("ShareLink", [](std::string link) { EXPECT_TRUE(link.empty()); }));
  report->Delete(h.Once<int64_t, std::string>("Delete", [](int64_t code, std::string) { EXPECT_EQ(code, 1013); }));
  h.ExpectEachCalledOnce();
  // Seven calls, one request: six are answered without reaching the service, while the delete goes
  // out and gets its 1013 back from there.
  EXPECT_EQ(service->requestCount(Op::Any) - before, 1);  // only the delete is sent
  // Photos had not been listed before, so an empty folder alone says nothing; LastListError is
  // what tells a failed listing from a folder without entries.
  EXPECT_EQ(photos->ChildCount(), 0u);
  EXPECT_EQ(photos->LastListError(), 1013);
  // A lower bound, because the test does not fix which of the seven calls write this line.
  EXPECT_GE(log.Count(kNotLoggedInText), 5);
  EXPECT_EQ(report->_name, "report.zip");
}

TEST_F(TreeloomCloudNodes, FailedDeleteAndRenameAnswerAndChangeNothing) {
  LoadRoot();
  auto report = Child<NCloudFile>(root, "report.zip");
  // Delete hands the service's code and text through unchanged. The same fault in CreateSubFolder
  // becomes kNResultNameTaken, so the meaning of a code depends on the operation.
  service->failNext(Op::Delete, Stratoline::kCSErrorFolderRefused, 1, "not yours");
  auto [code, text] = Await<int64_t, std::string>([&](auto cb) { report->Delete(cb); });
  EXPECT_EQ(code, 403);
  EXPECT_EQ(text, "not yours");
  // The root must still hold the same node object; a node leaves its folder only when the service
  // has confirmed the delete.
  EXPECT_EQ(Child<NCloudFile>(root, "report.zip"), report);
  EXPECT_EQ(log.Count("Delete file failed:"), 1);
  EXPECT_EQ(log.Count("not yours"), 1);

  service->failNext(Op::Rename, Stratoline::kCSErrorNetworkDisconnected);
  auto [rc] = Await<NResultCode>([&](auto cb) { report->Rename("r2.zip", cb); });
  EXPECT_EQ(rc, Stratoline::kCSErrorNetworkDisconnected);
  // Name and path change only after the service has accepted the rename, so a failure needs no
  // undoing.
  EXPECT_EQ(report->_name, "report.zip");
  EXPECT_EQ(report->_path, "/report.zip");
  // A rename that fails still posts the stop notification, once. The count is taken here, before
  // the folder rename below can add to it.
  EXPECT_EQ(Notes(kQXLoadingIconStopAnimationNotification), 1);

  auto photos = Child<NCloudFolder>(root, "Photos");
  service->failNext(Op::Rename, Stratoline::kCSErrorTimeout);
  auto [rc2] = Await<NResultCode>([&](auto cb) { photos->Rename("Pics", cb); });
  EXPECT_EQ(rc2, Stratoline::kCSErrorTimeout);
  EXPECT_EQ(photos->_name, "Photos");

  // A name the lookup finds: 2001 and no rename request.
  int renames = service->requestCount(Op::Rename);
  // The new name belongs to another file in the same folder, so the lookup made before the rename
  // settles the matter.
  auto [exists] = Await<NResultCode>([&](auto cb) { report->Rename("data.zip", cb); });
  EXPECT_EQ(exists, kNResultNameExists);
  EXPECT_EQ(service->requestCount(Op::Rename), renames);
}

TEST_F(TreeloomCloudNodes, RenameUpdatesTheNodeItsFolderAndTheRecentFiles) {
  LoadRoot();
  auto report = Child<NCloudFile>(root, "report.zip");
  std::string id = report->Entry()->entryId();
  auto rootId = root->Entry()->entryId();
  // The record's id is not the file's, so it can only be matched by its other fields: the URL ends
  // in the old name and the last field is the id of the parent folder.
  GetRecentCloudFilesStore()->Save({{"old-id", {"Dropbox", "file:///tmp/cache/report.zip", "ann", "NewDownload", rootId}}});
  service->rateLimitNext(Op::Rename);
  auto [rc] = Await<NResultCode>([&](auto cb) { report->Rename("final.ZIP", cb); });
  EXPECT_EQ(rc, kNResultOK);
  // The extension keeps its capitals: the name is taken as given.
  EXPECT_EQ(report->_name, "final.ZIP");
  EXPECT_EQ(report->_path, "/final.ZIP");
  EXPECT_EQ(report->Entry()->name(), "final.ZIP");
  // The id survives the rename while the name changes, so the id is the part of an entry that
  // identifies the file.
  EXPECT_EQ(report->Entry()->entryId(), id);
  // The folder must answer to the new name with the same node and no longer to the old one;
  // otherwise later lookups by name would return a stale child.
  EXPECT_EQ(Child<NCloudFile>(root, "final.ZIP"), report);
  EXPECT_FALSE(Child<NCloudFile>(root, "report.zip"));
  EXPECT_TRUE(std::filesystem::exists(Cloud("final.ZIP")));
  EXPECT_EQ(log.Count("Request rate limit in NCloudFile Rename"), 1);
  auto list = GetRecentCloudFilesStore()->Load();
  ASSERT_EQ(list.size(), 1u);
  // The record now carries the file's real id in place of "old-id", and there is still just one
  // record.
  EXPECT_EQ(list[0].entryId, id);
  EXPECT_EQ(Notes(kQXClearRecentNotification), 1);
  // The store is reached through a global accessor, so it is emptied to keep this record out of
  // other tests.
  GetRecentCloudFilesStore()->Save({});

  // A folder rename keeps the paths of nodes made below it.
  auto photos = Child<NCloudFolder>(root, "Photos");
  // The children are loaded before the rename, so that a node made under the old path exists to be
  // checked afterwards.
  Await<>([&](auto cb) { photos->LoadContent(cb, false); });
  auto [rc2] = Await<NResultCode>([&](auto cb) { photos->Rename("Pics", cb); });
  EXPECT_EQ(rc2, kNResultOK);
  EXPECT_EQ(photos->_path, "/Pics");
  EXPECT_EQ(Child<NCloudFolder>(photos, "2023")->_path, "/Photos/2023");
  // The renamed folder is still reachable through its node.
  auto [found, text] = Await<Items, std::string>([&](auto cb) { photos->LoadChild("2023", cb); });
  EXPECT_TRUE(found);
}

TEST_F(TreeloomCloudNodes, ShareLinks) {
  LoadRoot();
  auto report = Child<NCloudFile>(root, "report.zip");
  auto photos = Child<NCloudFolder>(root, "Photos");
  auto [link] = Await<std::string>([&](auto cb) { report->LoadShareLink(cb); });
  EXPECT_EQ(link.rfind("stratoline-share:", 0), 0u);
  // The link is both handed to the callback and kept on the node.
  EXPECT_EQ(report->_share_link, link);
  service->failNext(Op::ShareLink, Stratoline::kCSErrorEmailNotVerified);
  auto [unverified] = Await<std::string>([&](auto cb) { report->LoadShareLink(cb); });
  // This failure comes back through the link argument as a fixed text, not as an empty string.
  // Callers have to compare with the constant before using the value as a link, and the node keeps
  // its earlier link.
  EXPECT_EQ(unverified, kCopyLinkEmailNotVerified);
  EXPECT_EQ(report->_share_link, link);
  // The folder path has its own retry: after one rate limit it still delivers a link, different
  // from the file's.
  service->rateLimitNext(Op::ShareLink);
  auto [folderLink] = Await<std::string>([&](auto cb) { photos->LoadShareLink(cb); });
  EXPECT_FALSE(folderLink.empty());
  EXPECT_NE(folderLink, link);
  EXPECT_EQ(photos->_share_link, folderLink);
}

TEST_F(TreeloomCloudNodes, FailedListingAnswersAndLeavesTheFolderEmpty) {
  LoadRoot();
  auto photos = Child<NCloudFolder>(root, "Photos");
  // A first, successful listing gives the folder a child, so the empty folder after the failure is
  // a real change.
  Await<>([&](auto cb) { photos->LoadContent(cb, false); });
  service->failNext(Op::List, Stratoline::kCSErrorTimeout);
  // The reload has to be forced; a loaded folder would answer at once and the queued fault would
  // never be reached.
  Await<>([&](auto cb) { photos->LoadContent(cb, true); });
  EXPECT_EQ(photos->ChildCount(), 0u);
  // The flag stays true after a failed reload, so a later unforced LoadContent does not ask the
  // service again. Only a forced one does.
  EXPECT_TRUE(photos->_loaded);
  EXPECT_EQ(photos->LastListError(), 1011);
  EXPECT_EQ(log.Count("LoadContent - List folder failed:"), 1);
  // Loading the root begins with the lookup of the top folder. The fault stops it there, before
  // the listing, hence the different log line.
  service->failNext(Op::KnownFolder, Stratoline::kCSErrorTimeout);
  Await<>([&](auto cb) { root->LoadContent(cb, true); });
  EXPECT_EQ(log.Count("Load root failed:"), 1);
}

TEST_F(TreeloomCloudNodes, OneChildPerNameAndDeletesOfOrphans) {
  WriteFile(Cloud("copy-b.zip"), "b");
  service->setReportedName("copy-b.zip", "data.zip");  // two entries named data.zip in one listing
  LoadRoot();
  // Four entries on disk, but copy-b.zip is reported as data.zip and the two share one node:
  // Photos, report.zip and data.zip remain.
  EXPECT_EQ(root->ChildCount(), 3u);
  auto data = Child<NCloudFile>(root, "data.zip");
  ASSERT_TRUE(data);
  auto photos = Child<NCloudFolder>(root, "Photos");
  Await<>([&](auto cb) { photos->LoadContent(cb, false); });
  auto year = Child<NCloudFolder>(photos, "2023");
  // The test's own reference has to go first; otherwise clearing the root would leave the folder
  // node alive and year would not be an orphan.
  photos.reset();
  root->ClearChildren();  // the folder node is gone; its child lives on
  // The listing's completion may still hold the folder for a moment after its callback has run.
  ASSERT_TRUE(WaitFor([&] { return year->_parent.expired(); }, std::chrono::seconds(5)));
  // The delete works from the node's own entry, so a parent that no longer exists must not stop
  // it.
  auto [code, text] = Await<int64_t, std::string>([&](auto cb) { year->Delete(cb); });
  EXPECT_EQ(code, 0);
  EXPECT_FALSE(std::filesystem::exists(Cloud("Photos/2023")));
}

}  // namespace
