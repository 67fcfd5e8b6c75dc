// The rclone-backed service against a local remote (an alias over a temporary folder): each call as a
// table of cases, transfers with progress, folder trees in one request, byte ranges, quota, share links,
// where answers run, and a daemon that dies in the middle of a request.
#include <stratoline/CompletionQueue.h>

#include "RcloneTestSupport.h"

using namespace Stratoline;
using namespace qvtest;

namespace {

// Sets up one account, "acct", whose remote is a folder on disk. Tests act through the service and
// its root folder, then look at the disk directly, so a wrong answer and a wrong effect are caught
// separately. Asynchronous calls are turned into plain results by Await, or by a promise where the
// test must act while the request is still running.
class StratolineRclone : public RcloneTest {
 protected:
  void SetUp() override {
    RcloneTest::SetUp();
    // A skip inside the base SetUp returns from that function alone, so it has to be checked here
    // before the remote is used.
    if (IsSkipped()) return;
    folder = AddLocalRemote("acct", dir / "acct");
    // The text is 15 bytes long, and its parts start at fixed offsets: "aaaa" at 0, "-bytes" at 4
    // and "here" at 11. The listing and range tests count on this.
    WriteFile(folder + "/a.zip", "aaaa-bytes-here");
    WriteFile(folder + "/data.zip", "dd");
    WriteFile(folder + "/Photos/p1.jpg", "jpeg");
    std::filesystem::create_directories(folder + "/Empty");
    service = Service("acct");
    // A fatal failure in SetUp keeps the test body from running, so the tests can use service and
    // root without checking them again.
    ASSERT_TRUE(service);
    root = Root(service);
    ASSERT_TRUE(root);
  }

  // Path on disk behind the remote. Files written or read through it bypass rclone.
  std::string folder;
  std::shared_ptr<CloudService> service;
  std::shared_ptr<CloudFolder> root;
};

TEST_F(StratolineRclone, ServiceFactsAndListing) {
  EXPECT_TRUE(service->isLogin());
  EXPECT_EQ(service->getAccountIdentifier(), "acct");
  // The class name is Dropbox's although the files lie in a local folder: it does not reveal which
  // storage the remote really leads to.
  EXPECT_EQ(service->className(), "DropboxService");
  EXPECT_EQ(root->name(), "");
  EXPECT_FALSE(root->parent());
  auto entries = List(root);
  // The expected order is by byte value, capitals before small letters. "p1.jpg" is absent because
  // a listing goes one level deep.
  EXPECT_EQ(Names(entries), (std::vector<std::string>{"Empty", "Photos", "a.zip", "data.zip"}));
  for (auto& e : entries) {
    // This compares pointers: the parent must be the same folder object that was listed, not an
    // equal copy.
    EXPECT_EQ(e->parent(), root);
    EXPECT_TRUE(e->modifiedDate().has_value());
    if (e->name() == "a.zip") {
      ASSERT_TRUE(AsCloudFile(e));
      EXPECT_EQ(AsCloudFile(e)->fileSize(), 15);
      EXPECT_EQ(e->entryId(), "a.zip");  // a local remote lists no IDs: the path stands in
    }
    if (e->name() == "Photos") {
      auto photos = AsCloudFolder(e);
      ASSERT_TRUE(photos);
      auto inner = List(photos);
      ASSERT_EQ(inner.size(), 1u);
      // The id of a nested entry is its path from the remote's root, not its bare name.
      EXPECT_EQ(inner[0]->entryId(), "Photos/p1.jpg");
    }
  }
}

TEST_F(StratolineRclone, AnswersRunOnCompletionThreadsOnce) {
  auto [entries, error] = Await<Entries, CloudErrorPtr>([&](auto cb) {
    // The thread can be checked only inside the callback, so this wrapper looks first and then
    // passes the answer on to Await. It holds cb by copy, because the call that made the wrapper
    // may have returned by the time the answer arrives.
    root->listWithCompletionBlock([cb](Entries e, CloudErrorPtr err) {
      EXPECT_TRUE(CompletionQueue::isCompletionThread());
      cb(e, err);
    });
  });
  EXPECT_FALSE(error);
}

TEST_F(StratolineRclone, FindIsExact) {
  struct Case {
    std::string name;
    bool found;
  };
  // "ata.zip" and "zip" are parts of "data.zip", and "a.zi" is the start of "a.zip", so a loose
  // match would show. "Photos/p1.jpg" does exist, but one level down, and a search covers direct
  // children. Names that cannot exist, such as "..", give an empty result and no error.
  for (const Case& c : std::vector<Case>{{"a.zip", true}, {"data.zip", true}, {"Photos", true}, {"zip", false},
                                         {"a.zi", false}, {"ata.zip", false}, {"..", false}, {"a/b", false},
                                         {"", false}, {"Photos/p1.jpg", false}}) {
    auto [entries, error] = Await<Entries, CloudErrorPtr>([&](auto cb) { root->findForName(c.name, cb); });
    EXPECT_FALSE(error) << c.name;
    // A fatal check, because the next lines read entries[0].
    ASSERT_EQ(entries.size(), c.found ? 1u : 0u) << c.name;
    if (c.found) {
      EXPECT_EQ(entries[0]->name(), c.name);
      EXPECT_EQ(entries[0]->parent(), root);
    }
  }
}

TEST_F(StratolineRclone, CreateFolder) {
  struct Case {
    std::string name;
    long code;
  };
  // A taken name gives kCSErrorFolderRefused whether a folder or a file holds it; an existing
  // folder is not returned as if newly made. A name that is no single path component gives
  // kCSErrorInvalidFile.
  for (const Case& c : std::vector<Case>{{"New", 0},
                                         {"Photos", kCSErrorFolderRefused},
                                         {"a.zip", kCSErrorFolderRefused},
                                         {"a/b", kCSErrorInvalidFile},
                                         {"..", kCSErrorInvalidFile},
                                         {".", kCSErrorInvalidFile},
                                         {"", kCSErrorInvalidFile}}) {
    auto [made, error] = Await<std::shared_ptr<CloudFolder>, CloudErrorPtr>([&](auto cb) { root->createFolder(c.name, cb); });
    EXPECT_EQ(Code(error), c.code) << c.name;
    if (c.code == 0) {
      ASSERT_TRUE(made);
      EXPECT_EQ(made->name(), c.name);
      EXPECT_TRUE(std::filesystem::is_directory(folder + "/" + c.name));
    }
  }
  // "a/b" must be refused as a name and not followed as a path, so neither half of it may appear
  // on disk.
  EXPECT_FALSE(std::filesystem::exists(dir / "b"));
  EXPECT_FALSE(std::filesystem::exists(folder + "/a"));
  EXPECT_EQ(ReadFile(folder + "/a.zip"), "aaaa-bytes-here");
}

TEST_F(StratolineRclone, Rename) {
  struct Case {
    std::string from, to;
    long code;
  };
  // The rows build on each other: the first turns a.zip into b.zip, which later rows start from,
  // and Photos takes its new name only after its refusal has been tried. Moving a row changes what
  // the following ones find.
  for (const Case& c : std::vector<Case>{{"a.zip", "b.zip", 0},
                                         {"b.zip", "data.zip", kCSErrorFolderRefused},
                                         {"b.zip", "Photos", kCSErrorFolderRefused},
                                         {"Photos", "data.zip", kCSErrorFolderRefused},
                                         {"b.zip", "x/y", kCSErrorInvalidFile},
                                         {"b.zip", "..", kCSErrorInvalidFile},
                                         {"Photos", "Pictures", 0},
                                         {"Empty", "Void", 0}}) {
    // The entry is looked up afresh in each row, since an earlier rename may have changed what the
    // folder holds.
    auto entry = Child(root, c.from);
    ASSERT_TRUE(entry) << c.from;
    auto [renamed, error] = Await<std::shared_ptr<CloudEntry>, CloudErrorPtr>(
        [&](auto cb) { entry->renameToName(c.to, cb); });
    EXPECT_EQ(Code(error), c.code) << c.from << " -> " << c.to;
    if (c.code == 0) {
      ASSERT_TRUE(renamed);
      EXPECT_EQ(renamed->name(), c.to);
      // The id is the path on this remote, so it changes with the name. An id kept from before a
      // rename no longer fits the entry.
      EXPECT_EQ(renamed->entryId(), c.to);
      EXPECT_TRUE(std::filesystem::exists(folder + "/" + c.to));
      EXPECT_FALSE(std::filesystem::exists(folder + "/" + c.from));
    } else {
      EXPECT_TRUE(std::filesystem::exists(folder + "/" + c.from));
    }
  }
  // The contents show that the refused renames replaced nothing: data.zip still holds "dd"
  // although two rows aimed at it.
  EXPECT_EQ(ReadFile(folder + "/b.zip"), "aaaa-bytes-here");
  EXPECT_EQ(ReadFile(folder + "/data.zip"), "dd");
  EXPECT_EQ(ReadFile(folder + "/Pictures/p1.jpg"), "jpeg");
  EXPECT_TRUE(std::filesystem::is_directory(folder + "/Void"));
}

TEST_F(StratolineRclone, Delete) {
  struct Case {
    std::string name;
  };
  // One file, one folder with a file inside and one empty folder. Deleting Photos has to take
  // p1.jpg with it.
  for (const Case& c : std::vector<Case>{{"a.zip"}, {"Photos"}, {"Empty"}}) {
    auto entry = Child(root, c.name);
    ASSERT_TRUE(entry) << c.name;
    auto [error] = Await<CloudErrorPtr>([&](auto cb) { entry->deleteWithCompletionBlock(cb); });
    EXPECT_FALSE(error) << c.name;
    EXPECT_FALSE(std::filesystem::exists(folder + "/" + c.name)) << c.name;
  }
  // The root itself must be refused. data.zip was left out of the table so that something remains
  // to prove that the refusal deleted nothing.
  auto [error] = Await<CloudErrorPtr>([&](auto cb) { root->deleteWithCompletionBlock(cb); });
  EXPECT_EQ(Code(error), kCSErrorOperationFailed);
  EXPECT_TRUE(std::filesystem::exists(folder + "/data.zip"));
}

TEST_F(StratolineRclone, FiftyMegabytesUpAndBack) {
  std::string big(50 * 1024 * 1024, '\0');
  // Fills the buffer with bytes that vary with their position, so a lost, repeated or swapped
  // block changes the contents. For i = 1 the product 2654435761 shifted right by 13 is 324027,
  // whose low byte is 187. A buffer of equal bytes would hide such a mix-up.
  for (size_t i = 0; i < big.size(); ++i) big[i] = char((i * 2654435761u) >> 13);
  WriteFile(dir / "big.bin", big);
  std::vector<double> upProgress;
  // Guards both progress vectors, since the progress callbacks may run on another thread than the
  // test.
  std::mutex m;
  auto [uploaded, upError] = Await<std::shared_ptr<CloudFile>, CloudErrorPtr>([&](auto cb) {
    root->uploadFile("big.bin", dir / "big.bin", cb, [&](double f) {
      std::lock_guard<std::mutex> lock(m);
      upProgress.push_back(f);
    });
  }, 120s);
  // The message after << is evaluated only when the check fails, so the null error of a successful
  // upload is not dereferenced.
  ASSERT_FALSE(upError) << upError->localizedDescription;
  // A plain copy, because before C++20 a lambda cannot capture a structured binding, and the
  // download below needs the file inside one.
  auto file = uploaded;
  ASSERT_TRUE(file);
  EXPECT_EQ(file->name(), "big.bin");
  EXPECT_EQ(file->fileSize(), int64_t(big.size()));
  EXPECT_EQ(file->parent(), root);
  std::vector<double> downProgress;
  std::string target = dir / "back.bin";
  auto [downError] = Await<CloudErrorPtr>([&](auto cb) {
    file->downloadFileIntoPath(target, cb, [&](double f) {
      std::lock_guard<std::mutex> lock(m);
      downProgress.push_back(f);
    });
  }, 120s);
  ASSERT_FALSE(downError) << downError->localizedDescription;
  // Feeding the files through standard input keeps their names out of sha256sum's output;
  // otherwise the two lines would differ even for equal contents.
  EXPECT_EQ(Capture("sha256sum < '" + target + "'"), Capture("sha256sum < '" + (dir / "big.bin") + "'"));
  // Compared as a boolean, so a mismatch does not print both 50 MB strings.
  EXPECT_TRUE(ReadFile(target) == big);
  std::lock_guard<std::mutex> lock(m);
  // Progress may repeat a value but must not go back, and it has to end at exactly 1.0, in both
  // directions.
  for (auto* p : {&upProgress, &downProgress}) {
    ASSERT_FALSE(p->empty());
    EXPECT_TRUE(std::is_sorted(p->begin(), p->end()));
    EXPECT_EQ(p->back(), 1.0);
  }
  // Nothing but the file itself is left beside either copy.
  for (auto& e : std::filesystem::directory_iterator(dir.path())) {
    EXPECT_EQ(e.path().filename().string().find(".stratoline-part-"), std::string::npos);
  }
}

TEST_F(StratolineRclone, UploadRefusals) {
  WriteFile(dir / "src.txt", "source");
  struct Case {
    std::string name, from;
    long code;
  };
  // An upload may not take the name of a folder, and that counts as kCSErrorInvalidFile here,
  // where createFolder answers kCSErrorFolderRefused. The last row reuses the name and the source
  // of refused rows, which shows that neither was at fault by itself.
  for (const Case& c : std::vector<Case>{{"x/y", dir / "src.txt", kCSErrorInvalidFile},
                                         {"..", dir / "src.txt", kCSErrorInvalidFile},
                                         {"", dir / "src.txt", kCSErrorInvalidFile},
                                         {"Photos", dir / "src.txt", kCSErrorInvalidFile},
                                         {"ok.txt", dir / "missing.txt", kCSErrorNotFound},
                                         {"ok.txt", dir / "src.txt", 0}}) {
    auto [file, error] = Await<std::shared_ptr<CloudFile>, CloudErrorPtr>(
        [&](auto cb) { root->uploadFile(c.name, c.from, cb, nullptr); });
    EXPECT_EQ(Code(error), c.code) << c.name;
  }
  EXPECT_EQ(ReadFile(folder + "/ok.txt"), "source");
  // A missing "x" shows that the slash in "x/y" did not create a folder on the way to the refusal.
  EXPECT_FALSE(std::filesystem::exists(folder + "/x"));
}

TEST_F(StratolineRclone, AFolderTreeGoesUpInOneRequest) {
  const std::string tree = dir / "tree";
  WriteFile(tree + "/a.txt", "alpha");
  // The tree mixes what a copy can easily lose: a file of several megabytes, nested folders, a
  // name with a space, and an empty folder, which a copy that goes file by file would leave out.
  WriteFile(tree + "/sub/b.bin", std::string(3 * 1024 * 1024, 'b'));
  WriteFile(tree + "/sub/deeper/c d.txt", "gamma");
  std::filesystem::create_directories(tree + "/empty");
  EXPECT_TRUE(root->canUploadFolderTree());
  std::vector<double> progress;
  std::mutex m;
  auto [made, error] = Await<std::shared_ptr<CloudFolder>, CloudErrorPtr>([&](auto cb) {
    root->uploadFolderTree("tree", tree, cb, [&](double f) {
      std::lock_guard<std::mutex> lock(m);
      progress.push_back(f);
    });
  }, 60s);
  ASSERT_FALSE(error) << error->localizedDescription;
  ASSERT_TRUE(made);
  EXPECT_EQ(made->name(), "tree");
  EXPECT_EQ(made->parent(), root);
  EXPECT_EQ(ReadFile(folder + "/tree/a.txt"), "alpha");
  EXPECT_EQ(ReadFile(folder + "/tree/sub/b.bin"), std::string(3 * 1024 * 1024, 'b'));
  EXPECT_EQ(ReadFile(folder + "/tree/sub/deeper/c d.txt"), "gamma");
  EXPECT_TRUE(std::filesystem::is_directory(folder + "/tree/empty"));
  // Seen through the returned folder, the tree must match the disk, so the answer is a usable
  // folder and not just a name.
  EXPECT_EQ(Names(List(made)), (std::vector<std::string>{"a.txt", "empty", "sub"}));
  {
    // The inner block frees the mutex before the refusals below start new requests.
    std::lock_guard<std::mutex> lock(m);
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), 1.0);
  }

  // Refused before anything is sent: the folder stays as it was, nothing new appears.
  const std::string linked = dir / "linked";
  WriteFile(linked + "/real.txt", "real");
  // One link inside the tree is enough to have the whole upload refused, even though it points to
  // a real file beside it.
  std::filesystem::create_symlink(linked + "/real.txt", linked + "/link.txt");
  struct Case {
    std::string name, from;
    long code;
  };
  // An existing folder is not merged into: "Photos" is refused just like the file "a.zip". A
  // source that is a plain file answers kCSErrorNotFound, the same as a source that is missing.
  for (const Case& c : std::vector<Case>{{"Photos", tree, kCSErrorFolderRefused},
                                         {"a.zip", tree, kCSErrorFolderRefused},
                                         {"..", tree, kCSErrorInvalidFile},
                                         {"x/y", tree, kCSErrorInvalidFile},
                                         {"new", dir / "missing", kCSErrorNotFound},
                                         {"new", dir / "tree/a.txt", kCSErrorNotFound},
                                         {"new", linked, kCSErrorInvalidFile}}) {
    auto [none, refused] = Await<std::shared_ptr<CloudFolder>, CloudErrorPtr>(
        [&](auto cb) { root->uploadFolderTree(c.name, c.from, cb, nullptr); });
    EXPECT_EQ(Code(refused), c.code) << c.name << " from " << c.from;
    EXPECT_FALSE(none);
  }
  // Photos still holds its single file, so nothing from the tree was added before the refusal.
  EXPECT_EQ(Names(List(AsCloudFolder(Child(root, "Photos")))), std::vector<std::string>{"p1.jpg"});
  EXPECT_EQ(ReadFile(folder + "/a.zip"), "aaaa-bytes-here");
  EXPECT_FALSE(std::filesystem::exists(folder + "/new"));
  EXPECT_FALSE(std::filesystem::exists(folder + "/x"));
}

TEST_F(StratolineRclone, ACancelledFolderTreeLeavesNothing) {
  const std::string tree = dir / "tree";
  WriteFile(tree + "/small.txt", "small");
  WriteFile(tree + "/sub/big.bin", std::string(8 * 1024 * 1024, 'x'));
  // At 1 MiB a second the 8 MiB file needs about eight seconds, which leaves ample time to cancel.
  // The limit belongs to the shared rclone and not to this request, so it is set to "off" again
  // once the answer is in.
  Rclone::Shared().Call("core/bwlimit", {{"rate", "1M"}});
  std::promise<CloudErrorPtr> done;
  auto request = root->uploadFolderTree(
      "tree", tree, [&](std::shared_ptr<CloudFolder>, CloudErrorPtr e) { done.set_value(e); }, nullptr);
  ASSERT_TRUE(request);
  // Waits until the folder has appeared on the remote. Without this the final check could pass
  // simply because nothing had been sent yet.
  ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(folder + "/tree"); }));
  std::this_thread::sleep_for(700ms);
  request->cancelRequests();
  auto future = done.get_future();
  // A cancelled request still answers its callback, with kCSErrorCancelled. The callback refers to
  // the local promise, so the test waits for it before going on.
  ASSERT_EQ(future.wait_for(10s), std::future_status::ready);
  EXPECT_EQ(Code(future.get()), kCSErrorCancelled);
  Rclone::Shared().Call("core/bwlimit", {{"rate", "off"}});
  // The part already sent has to be gone by the time the answer arrives; the test does not wait
  // any longer for the clean-up.
  EXPECT_FALSE(std::filesystem::exists(folder + "/tree"));
}

TEST_F(StratolineRclone, AFolderTreeComesDownInOneRequest) {
  WriteFile(folder + "/tree/a.txt", "alpha");
  WriteFile(folder + "/tree/sub/b.bin", std::string(3 * 1024 * 1024, 'b'));
  WriteFile(folder + "/tree/sub/deeper/c d.txt", "gamma");
  std::filesystem::create_directories(folder + "/tree/empty");
  // The tree was written straight to disk, so it is looked up through the service to get a folder
  // object that can be downloaded.
  auto tree = AsCloudFolder(Child(root, "tree"));
  ASSERT_TRUE(tree);
  EXPECT_TRUE(tree->canDownloadFolderTree());
  const std::string out = dir / "out";
  std::filesystem::create_directories(out);
  std::vector<double> progress;
  std::mutex m;
  auto [error] = Await<CloudErrorPtr>([&](auto cb) {
    tree->downloadFolderTree(out, "tree", cb, [&](double f) {
      std::lock_guard<std::mutex> lock(m);
      progress.push_back(f);
    });
  }, 60s);
  ASSERT_FALSE(error) << error->localizedDescription;
  EXPECT_EQ(ReadFile(out + "/tree/a.txt"), "alpha");
  EXPECT_EQ(ReadFile(out + "/tree/sub/b.bin"), std::string(3 * 1024 * 1024, 'b'));
  EXPECT_EQ(ReadFile(out + "/tree/sub/deeper/c d.txt"), "gamma");
  EXPECT_TRUE(std::filesystem::is_directory(out + "/tree/empty"));
  // The default-made iterator marks the end, so this counts the entries of the target folder: the
  // tree and no temporary folder beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(out), {}), 1);
  {
    std::lock_guard<std::mutex> lock(m);
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), 1.0);
  }

  // Refused: a taken local name stays as it was; a name the copy cannot carry; nothing is left behind.
  WriteFile(folder + "/quoted/q\"uote.txt", "q");
  // A double quote is legal in a Linux file name, so the file can be listed, yet a tree that
  // contains it is refused as a whole.
  auto quoted = AsCloudFolder(Child(root, "quoted"));
  ASSERT_TRUE(quoted);
  WriteFile(out + "/taken", "mine");
  struct Case {
    std::shared_ptr<CloudFolder> from;
    std::string into, name;
    long code;
  };
  // "tree" is taken by the download that has just succeeded, so a second one must not merge into
  // it or replace it. "taken" is a plain file and is refused in the same way. A missing target
  // folder is not created but answers kCSErrorNotFound.
  for (const Case& c : std::vector<Case>{{tree, out, "taken", kCSErrorFolderRefused},
                                         {tree, out, "tree", kCSErrorFolderRefused},
                                         {tree, out, "..", kCSErrorInvalidFile},
                                         {tree, out, "x/y", kCSErrorInvalidFile},
                                         {tree, dir / "missing", "tree", kCSErrorNotFound},
                                         {quoted, out, "quoted", kCSErrorInvalidFile}}) {
    auto [refused] = Await<CloudErrorPtr>([&](auto cb) { c.from->downloadFolderTree(c.into, c.name, cb, nullptr); });
    EXPECT_EQ(Code(refused), c.code) << c.name;
  }
  EXPECT_EQ(ReadFile(out + "/taken"), "mine");
  std::vector<std::string> left;
  for (auto& e : std::filesystem::directory_iterator(out)) left.push_back(e.path().filename().string());
  std::sort(left.begin(), left.end());
  // The exact list shows that the refusals left neither a "quoted" folder nor a temporary entry.
  EXPECT_EQ(left, (std::vector<std::string>{"taken", "tree"}));
}

TEST_F(StratolineRclone, ACancelledFolderTreeDownloadLeavesNothing) {
  WriteFile(folder + "/tree/small.txt", "small");
  WriteFile(folder + "/tree/sub/big.bin", std::string(8 * 1024 * 1024, 'x'));
  auto tree = AsCloudFolder(Child(root, "tree"));
  ASSERT_TRUE(tree);
  const std::string out = dir / "out";
  std::filesystem::create_directories(out);
  Rclone::Shared().Call("core/bwlimit", {{"rate", "1M"}});
  std::promise<CloudErrorPtr> done;
  auto request = tree->downloadFolderTree(out, "tree", [&](CloudErrorPtr e) { done.set_value(e); }, nullptr);
  ASSERT_TRUE(request);
  // Waits for any entry, whatever its name, because a download in progress need not use the final
  // name yet.
  ASSERT_TRUE(WaitFor([&] { return std::distance(std::filesystem::directory_iterator(out), {}) > 0; }));
  std::this_thread::sleep_for(700ms);
  request->cancelRequests();
  auto future = done.get_future();
  ASSERT_EQ(future.wait_for(10s), std::future_status::ready);
  EXPECT_EQ(Code(future.get()), kCSErrorCancelled);
  Rclone::Shared().Call("core/bwlimit", {{"rate", "off"}});
  // Both the finished small file and the half-copied big one must be gone.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(out), {}), 0);
}

TEST_F(StratolineRclone, DownloadNeverOverwritesThroughItsPartFile) {
  auto file = AsCloudFile(Child(root, "a.zip"));
  ASSERT_TRUE(file);
  std::string target = dir / "out/a.zip";
  std::filesystem::create_directories(dir / "out");
  WriteFile(target, "old");
  auto [error] = Await<CloudErrorPtr>([&](auto cb) { file->downloadFileIntoPath(target, cb, nullptr); });
  EXPECT_FALSE(error);
  // An existing file at the target is replaced once the download succeeds, unlike a folder tree,
  // which refuses a taken name. The count below shows that no part file stays beside it.
  EXPECT_EQ(ReadFile(target), "aaaa-bytes-here");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "out"), {}), 1);
  // The parent folder of the target is not created for the caller; its absence is an error.
  auto [missing] = Await<CloudErrorPtr>([&](auto cb) { file->downloadFileIntoPath(dir / "nowhere/a.zip", cb, nullptr); });
  EXPECT_EQ(Code(missing), kCSErrorOperationFailed);
}

TEST_F(StratolineRclone, Ranges) {
  auto file = AsCloudFile(Child(root, "a.zip"));
  ASSERT_TRUE(file);
  struct Case {
    int64_t offset, length;
    std::string bytes;
  };
  // Ranges are cut at the end of the 15-byte file: offset 11 with length 100 gives the four bytes
  // "here". Starting at the end (15) or past it (40), or asking for no bytes, gives empty data and
  // no error.
  for (const Case& c : std::vector<Case>{{4, 6, "-bytes"}, {0, 4, "aaaa"}, {11, 100, "here"}, {15, 4, ""},
                                         {40, 4, ""}, {3, 0, ""}}) {
    auto [data, error] = Await<std::vector<uint8_t>, CloudErrorPtr>(
        [&](auto cb) { file->downloadFileWithRange(c.offset, c.length, cb); });
    EXPECT_FALSE(error) << c.offset;
    EXPECT_EQ(std::string(data.begin(), data.end()), c.bytes) << c.offset;
  }
}

TEST_F(StratolineRclone, QuotaAccountInfoAndLinks) {
  auto [quota, qError] = Await<std::shared_ptr<const CloudQuota>, CloudErrorPtr>(
      [&](auto cb) { service->loadQuotaWithCompletionBlock(cb); });
  ASSERT_FALSE(qError);
  // The numbers depend on the machine, so the test checks only that they are positive and that the
  // free space does not exceed the total.
  EXPECT_GT(quota->total, 0);
  EXPECT_GT(quota->available, 0);
  EXPECT_LE(quota->available, quota->total);
  EXPECT_GT(quota->maxUploadSize, 0);
  auto [info, iError] = Await<std::shared_ptr<const CloudAccountInfo>, CloudErrorPtr>(
      [&](auto cb) { service->loadAccountInfoWithCompletionBlock(cb); });
  ASSERT_FALSE(iError);
  // With no profile to ask, the remote's own name serves as the user name and the email stays
  // empty.
  EXPECT_EQ(info->userName, "acct");
  EXPECT_EQ(info->email, "");
  auto [link, lError] = Await<std::string, CloudErrorPtr>(
      [&](auto cb) { Child(root, "a.zip")->loadSharableLinkWithCompletionBlock(cb); });
  EXPECT_EQ(Code(lError), kCSErrorLinksUnsupported);
  EXPECT_EQ(lError->localizedDescription, "This cloud cannot make share links.");
  // The service knows it without asking, so no link sharing offers it.
  EXPECT_FALSE(service->canMakeShareLinks());
}

TEST_F(StratolineRclone, SignedOutAndUnknownAccounts) {
  // A valid name without a remote still yields a service object, which is signed out and answers
  // requests with kCSErrorInvalidAccount. The malformed names below yield no service at all, so
  // callers have to check for null.
  auto missing = Service("nobody");
  ASSERT_TRUE(missing);
  EXPECT_FALSE(missing->isLogin());
  auto [folder, error] = Await<std::shared_ptr<CloudFolder>, CloudErrorPtr>(
      [&](auto cb) { missing->loadKnownFolderWithKey(kKnownFolderRoot, cb); });
  EXPECT_EQ(Code(error), kCSErrorInvalidAccount);
  for (const char* bad : {"a:b", "-x", "", "a/b"}) EXPECT_FALSE(Service(bad)) << bad;
  auto shared = CloudServiceFactory::sharedService(CloudKind::OneDrive);
  ASSERT_TRUE(shared);
  EXPECT_FALSE(shared->isLogin());
  EXPECT_EQ(shared->className(), "OneDriveService");
  auto [q, qError] = Await<std::shared_ptr<const CloudQuota>, CloudErrorPtr>(
      [&](auto cb) { shared->loadQuotaWithCompletionBlock(cb); });
  EXPECT_EQ(Code(qError), kCSErrorInvalidAccount);
  EXPECT_FALSE(shared->handleOpenURL("http://127.0.0.1:53682/?code=x"));
  // Signing out a user's remote keeps it; its requests then answer 1013.
  service->logout();
  EXPECT_FALSE(service->isLogin());
  // The folder object dates from before the sign-out, so the login is checked when a request is
  // made and not just when the folder is loaded.
  auto [entries, lError] = Await<Entries, CloudErrorPtr>([&](auto cb) { root->listWithCompletionBlock(cb); });
  EXPECT_EQ(Code(lError), kCSErrorInvalidAccount);
  // The remote itself is still found, which separates being signed out from being removed.
  EXPECT_TRUE(FindRemote("acct", 0));
}

TEST_F(StratolineRclone, CancelAllStopsATransfer) {
  std::string big(8 * 1024 * 1024, 'x');
  WriteFile(dir / "big.bin", big);
  Rclone::Shared().Call("core/bwlimit", {{"rate", "1M"}});
  std::promise<CloudErrorPtr> done;
  root->uploadFile("big.bin", dir / "big.bin", [&](std::shared_ptr<CloudFile>, CloudErrorPtr e) { done.set_value(e); },
                   nullptr);
  std::this_thread::sleep_for(700ms);
  auto start = std::chrono::steady_clock::now();
  // The handle returned by uploadFile is not kept, so this reaches the transfer through the
  // service alone.
  service->cancelAllRequests();
  auto future = done.get_future();
  ASSERT_EQ(future.wait_for(5s), std::future_status::ready);
  // Two limits serve two purposes: the wait of 5 s tells a missing answer from a late one, and
  // this check demands that cancelling takes under a second, far less than the rest of the
  // throttled transfer would.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
  EXPECT_EQ(Code(future.get()), kCSErrorCancelled);
  EXPECT_FALSE(std::filesystem::exists(folder + "/big.bin"));
  Rclone::Shared().Call("core/bwlimit", {{"rate", "off"}});
}

TEST_F(StratolineRclone, CancelledDownloadLeavesNothing) {
  std::string big(8 * 1024 * 1024, 'y');
  WriteFile(folder + "/big.bin", big);
  auto file = AsCloudFile(Child(root, "big.bin"));
  ASSERT_TRUE(file);
  std::filesystem::create_directories(dir / "out");
  Rclone::Shared().Call("core/bwlimit", {{"rate", "1M"}});
  std::promise<CloudErrorPtr> done;
  auto request = file->downloadFileIntoPath(dir / "out/big.bin", [&](CloudErrorPtr e) { done.set_value(e); }, nullptr);
  std::this_thread::sleep_for(700ms);
  auto start = std::chrono::steady_clock::now();
  request->cancelRequests();
  // Cancelling twice must do no harm. The promise can be set only once, so a second answer would
  // throw instead of passing unnoticed.
  request->cancelRequests();
  auto future = done.get_future();
  ASSERT_EQ(future.wait_for(5s), std::future_status::ready);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
  EXPECT_EQ(Code(future.get()), kCSErrorCancelled);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "out"), {}), 0);
  // Cancelling a download clears the local side; the file on the remote has to stay complete.
  EXPECT_EQ(ReadFile(folder + "/big.bin"), big);
}

TEST_F(StratolineRclone, DaemonKilledMidRequestThenAnswersAgain) {
  // A slow listing: the remote's folder is served by a WebDAV stand-in that holds its answer.
  Server standin;
  ChildSpec spec{"/usr/bin/python3",
                 {"python3", std::string(QV_SOURCE_DIR) + "/stratoline/tests/webdav_standin.py", dir / "requests.log",
                  "3"},
                 ChildEnvironment({}, {})};
  ASSERT_TRUE(StartServer(standin, spec, true, "port ([0-9]+)"));
  AddRemote("slow", {{"type", "webdav"}, {"url", standin.url() + "/dav/"}, {"vendor", "other"}});
  auto slow = Service("slow");
  ASSERT_TRUE(slow && slow->isLogin());
  auto slowRoot = Root(slow);
  std::promise<CloudErrorPtr> done;
  slowRoot->listWithCompletionBlock([&](Entries, CloudErrorPtr e) { done.set_value(e); });
  // The PROPFIND in the log proves that the listing has reached the server while its answer is
  // held back. Killing the daemon earlier could hit it before the request was under way.
  ASSERT_TRUE(WaitFor([&] { return ReadFile(dir / "requests.log").find("PROPFIND") != std::string::npos; }));
  // Kept so that the last check can tell a new daemon from the old one.
  pid_t daemon = Rclone::Shared().DaemonPid();
  ASSERT_GT(daemon, 0);
  ::kill(daemon, SIGKILL);
  auto future = done.get_future();
  ASSERT_EQ(future.wait_for(10s), std::future_status::ready);
  // The broken connection must become an answer to the waiting call; otherwise the caller would
  // wait forever.
  EXPECT_EQ(Code(future.get()), kCSErrorNetworkDisconnected);
  // The next request has to succeed without any restart by the caller, and with a folder object
  // loaded before the kill. The changed process id then confirms that a new daemon answered.
  EXPECT_EQ(Names(List(root)), (std::vector<std::string>{"Empty", "Photos", "a.zip", "data.zip"}));
  EXPECT_NE(Rclone::Shared().DaemonPid(), daemon);
}

}  // namespace
