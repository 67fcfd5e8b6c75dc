// The local-folder service against real temporary folders: entries, stable identifiers, transfers with
// progress and byte ranges, share tokens, each injected fault, cancellation, and where completions run.
#include <stratoline/CloudServiceFactory.h>
#include <stratoline/CompletionQueue.h>
#include <stratoline/LocalFolderService.h>

#include "AsyncSupport.h"

using namespace Stratoline;
using namespace qvtest;
using Op = LocalFolderService::Op;

namespace {

// Gives each test a service on its own temporary account folder. Root, List and Find turn callback
// calls into return values through Await, so a completion that is missing or repeated fails the
// test.
class StratolineLocalService : public ::testing::Test {
 protected:
  void SetUp() override {
    LocalFolderService::Options options;
    options.accountFolder = dir / "account";
    options.accountIdentifier = "ann";
    service = LocalFolderService::create(options);
  }

  std::shared_ptr<CloudFolder> Root() {
    auto [root, error] = Await<std::shared_ptr<CloudFolder>, CloudErrorPtr>(
        [&](auto cb) { service->loadKnownFolderWithKey(kKnownFolderRoot, cb); });
    EXPECT_FALSE(error);
    return root;
  }

  // Hands the error to the caller instead of checking it, so tests can expect a failure. Success
  // overwrites err with null, which lets one variable serve several listings in a row.
  std::vector<std::shared_ptr<CloudEntry>> List(const std::shared_ptr<CloudFolder>& folder, CloudErrorPtr* err = nullptr) {
    auto [entries, error] = Await<std::vector<std::shared_ptr<CloudEntry>>, CloudErrorPtr>(
        [&](auto cb) { folder->listWithCompletionBlock(cb); });
    if (err) *err = error;
    return entries;
  }

  // The service may also answer with names that merely contain the term, so the loop picks the
  // exact match. Null means no entry has that name, and an error fails the test.
  std::shared_ptr<CloudEntry> Find(const std::shared_ptr<CloudFolder>& folder, const std::string& name) {
    auto [entries, error] = Await<std::vector<std::shared_ptr<CloudEntry>>, CloudErrorPtr>(
        [&](auto cb) { folder->findForName(name, cb); });
    EXPECT_FALSE(error);
    for (auto& e : entries) {
      if (e->name() == name) return e;
    }
    return nullptr;
  }

  // Path of an item on disk, used to place or check files without going through the service.
  std::string Account(const std::string& rel) { return service->accountFolder() + "/" + rel; }

  // Declared before service, so the fixture drops its pointer to the service before dir is
  // destroyed.
  TempDir dir;
  std::shared_ptr<LocalFolderService> service;
};

TEST_F(StratolineLocalService, ListsFindsAndCreates) {
  WriteFile(Account("a.zip"), "aaa");
  WriteFile(Account("data.zip"), "dd");
  std::filesystem::create_directory(Account("Photos"));
  // A file with this prefix must stay out of the listing; the expected set below has three names
  // although the folder holds four items.
  WriteFile(Account(".stratoline-part-x"), "partial");
  auto root = Root();
  ASSERT_TRUE(root);
  EXPECT_EQ(root->parent(), nullptr);

  auto entries = List(root);
  std::set<std::string> names;
  for (auto& e : entries) names.insert(e->name());
  EXPECT_EQ(names, (std::set<std::string>{"Photos", "a.zip", "data.zip"}));

  auto found = Find(root, "a.zip");
  ASSERT_TRUE(found);
  ASSERT_TRUE(AsCloudFile(found));
  // A file without a size yields -1 here and so fails the comparison with 3.
  EXPECT_EQ(AsCloudFile(found)->fileSize().value_or(-1), 3);
  EXPECT_TRUE(found->modifiedDate().has_value());
  EXPECT_EQ(Find(root, "b.zip"), nullptr);
  EXPECT_EQ(Find(root, "zip"), nullptr);

  auto [folder, error] = Await<std::shared_ptr<CloudFolder>, CloudErrorPtr>(
      [&](auto cb) { root->createFolder("New", cb); });
  ASSERT_FALSE(error);
  EXPECT_EQ(folder->name(), "New");
  EXPECT_TRUE(std::filesystem::is_directory(Account("New")));
  ASSERT_TRUE(folder->parent());
  // Compared by identifier, since the parent may be another object for the same folder.
  EXPECT_EQ(folder->parent()->entryId(), root->entryId());

  // Creating the same name again must be an error without a folder, not a second handle to the
  // existing one.
  auto [again, error2] = Await<std::shared_ptr<CloudFolder>, CloudErrorPtr>(
      [&](auto cb) { root->createFolder("New", cb); });
  EXPECT_FALSE(again);
  ASSERT_TRUE(error2);
  EXPECT_EQ(error2->code, kCSErrorFolderRefused);
  EXPECT_EQ(error2->domain, "CSErrorDomain");
}

TEST_F(StratolineLocalService, RenameKeepsTheIdentifierAndOldEntriesStillWork) {
  WriteFile(Account("old.txt"), "x");
  auto root = Root();
  auto entry = Find(root, "old.txt");
  ASSERT_TRUE(entry);
  auto [renamed, error] = Await<std::shared_ptr<CloudEntry>, CloudErrorPtr>(
      [&](auto cb) { entry->renameToName("new.txt", cb); });
  ASSERT_FALSE(error);
  EXPECT_EQ(renamed->name(), "new.txt");
  // The identifier belongs to the item and not to its name; the calls on the old entry further
  // down depend on this.
  EXPECT_EQ(renamed->entryId(), entry->entryId());
  EXPECT_TRUE(std::filesystem::exists(Account("new.txt")));

  // The entry from before the rename still addresses the item.
  auto [link, linkError] = Await<std::string, CloudErrorPtr>(
      [&](auto cb) { entry->loadSharableLinkWithCompletionBlock(cb); });
  EXPECT_FALSE(linkError);
  // Deletes through the entry that still carries the old name. That new.txt disappears shows the
  // item is looked up by its identifier.
  auto [deleteError] = Await<CloudErrorPtr>([&](auto cb) { entry->deleteWithCompletionBlock(cb); });
  EXPECT_FALSE(deleteError);
  EXPECT_FALSE(std::filesystem::exists(Account("new.txt")));

  // The identifier now leads to nothing, so a second delete reports not found rather than success.
  auto [gone] = Await<CloudErrorPtr>([&](auto cb) { entry->deleteWithCompletionBlock(cb); });
  ASSERT_TRUE(gone);
  EXPECT_EQ(gone->code, kCSErrorNotFound);
}

TEST_F(StratolineLocalService, UnsafeNamesAreRefused) {
  WriteFile(Account("f.txt"), "x");
  WriteFile(dir / "src.txt", "payload");
  auto root = Root();
  auto file = Find(root, "f.txt");
  // The last name holds a zero byte in its middle. The explicit length of 5 keeps the whole of it,
  // where a plain literal would end after "nul".
  for (std::string bad : {std::string(""), std::string("."), std::string(".."), std::string("a/b"),
                          std::string("../escape"), std::string("nul\0x", 5)}) {
    SCOPED_TRACE(bad);
    auto [folder, e1] = Await<std::shared_ptr<CloudFolder>, CloudErrorPtr>([&](auto cb) { root->createFolder(bad, cb); });
    // Two codes are accepted for a refused folder name; for the upload and the rename any error
    // will do.
    EXPECT_TRUE(e1 && (e1->code == kCSErrorInvalidFile || e1->code == kCSErrorFolderRefused));
    auto [up, e2] = Await<std::shared_ptr<CloudFile>, CloudErrorPtr>(
        [&](auto cb) { root->uploadFile(bad, dir / "src.txt", cb, nullptr); });
    EXPECT_TRUE(e2);
    auto [rn, e3] = Await<std::shared_ptr<CloudEntry>, CloudErrorPtr>([&](auto cb) { file->renameToName(bad, cb); });
    EXPECT_TRUE(e3);
  }
  // From the account folder, "../escape" leads to this path, so its absence shows that neither the
  // folder nor the upload got outside.
  EXPECT_FALSE(std::filesystem::exists(dir / "escape"));
  EXPECT_TRUE(std::filesystem::exists(Account("f.txt")));
}

TEST_F(StratolineLocalService, UploadAndDownloadWithProgressAndRanges) {
  std::string content(1 << 20, '\0');
  // i * 7 alone repeats every 256 bytes; i / 251 shifts the pattern, so a block read from the
  // wrong place shows up. Byte 0 is 0, while byte 256 is 1792 + 1, which is 1 after the cut to a
  // char.
  for (size_t i = 0; i < content.size(); ++i) content[i] = char(i * 7 + i / 251);
  WriteFile(dir / "big.bin", content);
  auto root = Root();
  std::vector<double> reports;
  // Guards reports, because progress may be reported from another thread than the one that checks
  // the list.
  std::mutex m;
  auto [uploaded, error] = Await<std::shared_ptr<CloudFile>, CloudErrorPtr>([&](auto cb) {
    root->uploadFile("big.bin", dir / "big.bin", cb, [&](double f) {
      std::lock_guard<std::mutex> lock(m);
      reports.push_back(f);
    });
  });
  ASSERT_FALSE(error);
  auto file = uploaded;  // a plain variable: the lambdas below capture it
  EXPECT_EQ(file->fileSize().value_or(0), int64_t(content.size()));
  EXPECT_EQ(ReadFile(Account("big.bin")), content);
  {
    std::lock_guard<std::mutex> lock(m);
    // At least two reports, never going backwards and ending at exactly 1.0, so a single final
    // report is not enough.
    ASSERT_GE(reports.size(), 2u);
    EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end()));
    EXPECT_DOUBLE_EQ(reports.back(), 1.0);
  }

  auto [downloadError] = Await<CloudErrorPtr>(
      [&](auto cb) { file->downloadFileIntoPath(dir / "copy.bin", cb, nullptr); });
  EXPECT_FALSE(downloadError);
  EXPECT_EQ(ReadFile(dir / "copy.bin"), content);

  // A range that passes the end is shortened, not refused. With 1048576 bytes, offset 1048573 and
  // length 10 give 3 bytes, and an offset 5 past the end gives no bytes and no error.
  struct Case {
    int64_t offset, length;
    size_t expected;
  } cases[] = {{0, 10, 10}, {1000, 5000, 5000}, {int64_t(content.size()) - 3, 10, 3}, {int64_t(content.size()) + 5, 4, 0}};
  for (auto& c : cases) {
    auto [data, rangeError] = Await<std::vector<uint8_t>, CloudErrorPtr>(
        [&](auto cb) { file->downloadFileWithRange(c.offset, c.length, cb); });
    ASSERT_FALSE(rangeError);
    ASSERT_EQ(data.size(), c.expected);
    // Needed for the case past the end: substr throws when its offset is greater than the size.
    if (c.expected) {
      EXPECT_EQ(std::string(data.begin(), data.end()), content.substr(size_t(c.offset), c.expected));
    }
  }
  // A negative offset is an error, unlike one past the end.
  auto [bad, badError] = Await<std::vector<uint8_t>, CloudErrorPtr>(
      [&](auto cb) { file->downloadFileWithRange(-1, 4, cb); });
  ASSERT_TRUE(badError);
  EXPECT_EQ(badError->code, kCSErrorInvalidFile);
}

TEST_F(StratolineLocalService, ShareLinksAreStableTokens) {
  WriteFile(Account("a"), "1");
  WriteFile(Account("b"), "2");
  auto root = Root();
  auto a = Find(root, "a");
  auto b = Find(root, "b");
  auto link = [&](const std::shared_ptr<CloudEntry>& e) {
    auto [text, error] = Await<std::string, CloudErrorPtr>([&](auto cb) { e->loadSharableLinkWithCompletionBlock(cb); });
    EXPECT_FALSE(error);
    return text;
  };
  std::string first = link(a);
  // rfind with position 0 can match at the very start alone, so this tests for the prefix.
  EXPECT_EQ(first.rfind("stratoline-share:", 0), 0u);
  EXPECT_EQ(link(a), first);
  // A newly found entry gives the same token, so the token hangs on the item and not on the entry
  // object.
  EXPECT_EQ(link(Find(root, "a")), first);
  EXPECT_NE(link(b), first);
}

TEST_F(StratolineLocalService, InjectedFaults) {
  WriteFile(dir / "ten.bin", std::string(10, 'x'));
  auto root = Root();

  // Rate limit once: the first listing fails, the second succeeds.
  service->rateLimitNext(Op::List);
  CloudErrorPtr error;
  List(root, &error);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code, kCSErrorTooManyRequests);
  List(root, &error);
  EXPECT_FALSE(error);

  // Returns the error code, or 0 for an upload that succeeded.
  auto upload = [&](const std::string& name) {
    auto [file, e] = Await<std::shared_ptr<CloudFile>, CloudErrorPtr>(
        [&](auto cb) { root->uploadFile(name, dir / "ten.bin", cb, nullptr); });
    return e ? e->code : 0L;
  };
  // The file has 10 bytes. It fails for space when the second number is 0, fails for size when the
  // third is 9, and passes when both are exactly 10, so both limits are inclusive.
  service->setQuota({100, 0, 1000});
  EXPECT_EQ(upload("q.bin"), kCSErrorNotEnoughSpace);
  service->setQuota({100, 100, 9});
  EXPECT_EQ(upload("q.bin"), kCSErrorFileTooLarge);
  service->setQuota({100, 10, 10});
  EXPECT_EQ(upload("q.bin"), 0);
  auto [quota, quotaError] = Await<std::shared_ptr<const CloudQuota>, CloudErrorPtr>(
      [&](auto cb) { service->loadQuotaWithCompletionBlock(cb); });
  ASSERT_TRUE(quota);
  EXPECT_EQ(quota->maxUploadSize, 10);

  // The count of 2 makes the two deletes in the loop fail with this code and text; the third goes
  // through, which also shows that the failed ones left the file in place.
  service->failNext(Op::Delete, kCSErrorFolderRefused, 2, "refused");
  auto entry = Find(root, "q.bin");
  for (int i = 0; i < 2; ++i) {
    auto [e] = Await<CloudErrorPtr>([&](auto cb) { entry->deleteWithCompletionBlock(cb); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->code, kCSErrorFolderRefused);
    EXPECT_EQ(e->localizedDescription, "refused");
  }
  auto [ok] = Await<CloudErrorPtr>([&](auto cb) { entry->deleteWithCompletionBlock(cb); });
  EXPECT_FALSE(ok);

  // A count of 0 adds no fault; clearFaults drops pending ones of every kind.
  service->failNext(Op::Any, kCSErrorFolderRefused, 0);
  List(root, &error);
  EXPECT_FALSE(error);
  // One fault is bound to listings and one to any operation, so clearFaults has to drop both for
  // the next listing to succeed.
  service->failNext(Op::List, kCSErrorFolderRefused, 5);
  service->failNext(Op::Any, kCSErrorTooManyRequests, 5);
  service->clearFaults();
  List(root, &error);
  EXPECT_FALSE(error);

  service->setSignedIn(false);
  EXPECT_FALSE(service->isLogin());
  List(root, &error);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code, kCSErrorInvalidAccount);
  // login alone brings the account back after setSignedIn(false); no chooser or other step is
  // involved here.
  auto [loginError, account] = Await<CloudErrorPtr, std::string>([&](auto cb) { service->login(cb); });
  EXPECT_FALSE(loginError);
  EXPECT_EQ(account, "ann");
  EXPECT_TRUE(service->isLogin());
  EXPECT_GE(service->requestCount(Op::Upload), 3);
  // Counts the five calls of List in this test, including the rate-limited one and the one while
  // signed out. Find uses findForName and does not add to it, so another List above changes this
  // number.
  EXPECT_EQ(service->requestCount(Op::List), 5);
}

TEST_F(StratolineLocalService, ReportedNamesAndSubstringSearch) {
  WriteFile(Account("evil"), "e");
  WriteFile(Account("a.zip"), "a");
  WriteFile(Account("data.zip"), "d");
  // The file on disk keeps the name "evil"; the service just reports it under a name that would
  // lead out of a folder.
  service->setReportedName("evil", "../evil");
  service->setSearchMatchesSubstrings(true);
  auto root = Root();
  auto [entries, error] = Await<std::vector<std::shared_ptr<CloudEntry>>, CloudErrorPtr>(
      [&](auto cb) { root->findForName("a.zip", cb); });
  ASSERT_FALSE(error);
  ASSERT_EQ(entries.size(), 2u);
  // "data.zip" contains "a.zip", so both match. A caller that took the first result would get the
  // wrong file and must compare names, as Find does.
  EXPECT_EQ(entries[0]->name(), "data.zip");  // inexact first
  EXPECT_EQ(entries[1]->name(), "a.zip");
  EXPECT_TRUE(Find(root, "../evil"));
}

TEST_F(StratolineLocalService, CancellingADelayedTransferAnswersAtOnceAndOnlyOnce) {
  WriteFile(dir / "f.bin", std::string(1000, 'x'));
  WriteFile(Account("remote.bin"), "remote");
  auto root = Root();
  auto remote = AsCloudFile(Find(root, "remote.bin"));
  // Set after Root and Find so that they are not slowed. Five seconds leave both transfers still
  // waiting when they are cancelled.
  service->setDelay(5s);
  std::atomic<int> calls{0};
  std::atomic<long> code{0};
  auto started = std::chrono::steady_clock::now();
  auto request = root->uploadFile("f.bin", dir / "f.bin",
                                  [&](std::shared_ptr<CloudFile>, CloudErrorPtr e) {
                                    // The code is stored before calls is raised, so once the wait
                                    // below sees the call, the code is there to read.
                                    code = e ? e->code : 0;
                                    calls++;
                                  },
                                  nullptr);
  std::atomic<int> downloadCalls{0};
  auto download = remote->downloadFileIntoPath(dir / "remote.bin", [&](CloudErrorPtr e) {
    EXPECT_TRUE(e && e->code == kCSErrorCancelled);
    downloadCalls++;
  }, nullptr);
  request->cancelRequests();
  request->cancelRequests();
  // Reaches the download, which has not been cancelled yet, and the upload for a third time; each
  // must still answer once.
  service->cancelAllRequests();
  ASSERT_TRUE(WaitFor([&] { return calls == 1 && downloadCalls == 1; }, 1s));
  // Far below the delay of 5 seconds, so the answers come from the cancelling and not from the
  // delayed work.
  EXPECT_LT(std::chrono::steady_clock::now() - started, 1s);
  EXPECT_EQ(code, kCSErrorCancelled);
  std::this_thread::sleep_for(5200ms);  // the delayed work comes due and must not answer again
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(downloadCalls, 1);
  EXPECT_FALSE(std::filesystem::exists(Account("f.bin")));
  EXPECT_FALSE(std::filesystem::exists(dir / "remote.bin"));
}

TEST_F(StratolineLocalService, CompletionsRunOnFrameworkThreads) {
  // The test's own thread is not a completion thread, which gives the true result below its
  // meaning.
  EXPECT_FALSE(CompletionQueue::isCompletionThread());
  auto root = Root();
  // The question is asked inside the completion and its result handed on; asked after Await, it
  // would describe the test's thread instead.
  auto [onFramework] = Await<bool>([&](auto cb) {
    root->listWithCompletionBlock([cb](auto, CloudErrorPtr) { cb(CompletionQueue::isCompletionThread()); });
  });
  EXPECT_TRUE(onFramework);
}

TEST(StratolineFactory, MakesLocalServicesForEnabledClouds) {
  TempDir dir;
  CloudServiceFactory::setAppName("Quova");
  EXPECT_EQ(CloudServiceFactory::appName(), "Quova");
  CloudServiceFactory::setLocalFolderBase(dir.path());
  // A base folder alone is not enough: OneDrive has not been enabled, so no service is made.
  EXPECT_EQ(CloudServiceFactory::newService(CloudKind::OneDrive, "bob"), nullptr);
  CloudServiceFactory::enableService(CloudKind::Dropbox, "id", "secret");
  auto service = CloudServiceFactory::newService(CloudKind::Dropbox, "bob");
  ASSERT_TRUE(service);
  EXPECT_EQ(service->className(), "DropboxService");
  EXPECT_EQ(service->getAccountIdentifier(), "bob");
  // Making the service has already created its folder, named by cloud and then by account.
  EXPECT_TRUE(std::filesystem::is_directory(dir / "Dropbox/bob"));
  EXPECT_EQ(CloudServiceFactory::newService(CloudKind::Dropbox, "../x"), nullptr);
  // Linkora needs no enableService call, and asking again returns the same object.
  auto shared = CloudServiceFactory::sharedService(CloudKind::Linkora);
  ASSERT_TRUE(shared);
  EXPECT_EQ(shared, CloudServiceFactory::sharedService(CloudKind::Linkora));
  EXPECT_EQ(shared->className(), "LinkoraService");
  CloudServiceFactory::setLocalFolderBase("");
}

}  // namespace
