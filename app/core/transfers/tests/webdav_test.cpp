// The transfers end to end over rclone: `rclone serve webdav` on 127.0.0.1 as the account (a remote of
// a fresh rclone configuration). A tree with a zip -r archive in it goes up and comes back with every
// file's sha256 unchanged; a tree replaces a file of its name or merges into a folder of it; a tree the
// one-request copy cannot carry goes file by file with the same outcome; an upload cancelled midway
// leaves nothing of the file or tree on the server.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include "core/cloud/tests/CloudTestSupport.h"
#include "core/transfers/QXDownloadFromCloudOperation.h"
#include "core/transfers/QXUploadToCloudOperation.h"
#include "platform/OperationQueue.h"
#include "platform/UserDefaults.h"
#include "stratoline/CloudServiceFactory.h"
#include "testsupport/AppTestEnv.h"
#include "testsupport/doubles/ScriptedPrompter.h"
#include "treeloom/CloudTempFileCleaner.h"
#include "treeloom/Log.h"

using namespace quova;
using qvcloud::WaitFor;

namespace {

using qvcloud::Digests;

// Keeps the progress the run reports and answers the replace and overwrite prompts with 0, counting them.
class Delegate : public QXZipOperationDelegate {
 public:
  // Atomic because the test body polls it while the operation may report from another thread. It
  // starts at 0 for each test, so a value above 0 is the sign the cancel tests wait for before
  // they cancel.
  std::atomic<int64_t> progress{0};
  // These add up over all operations of one test, as the fixture hands the same delegate to each;
  // an expected count therefore covers every upload run so far.
  std::atomic<int> replaces{0}, overwrites{0};
  void archivingOperationHasCompletedCount(QXZipOperation*, int64_t, int64_t, int64_t percent) override {
    // The two amounts before the percentage are dropped, so a poll sees movement only once the
    // reported percentage leaves 0.
    progress.store(percent);
  }
  std::optional<int> replacePromptForOperation(QXZipOperation*, const QString&, const QString&, const QString&,
                                               bool) override {
    ++replaces;
    return 0;
  }
  std::optional<int> overwritePromptForOperation(QXZipOperation*, const QString&, const QString&,
                                                 const QString&) override {
    ++overwrites;
    return 0;
  }
};

// Files under folder, each with its bytes' length times the first letter of its path.
void WriteTree(const QString& folder, const QStringList& paths) {
  // "a.txt" gets 5 * 331 = 1655 bytes of 'a', "sub/b.txt" 9 * 331 = 2979 bytes of 's'. Paths of
  // equal length and first letter get equal bytes, so comparisons have to go by path as well as
  // digest.
  for (const QString& rel : paths) {
    // QFile creates the file but not its parent folders, so they have to exist before the open.
    QDir().mkpath(QFileInfo(folder + "/" + rel).path());
    QFile f(folder + "/" + rel);
    // A failed assertion returns from this helper only, which is why it returns void; the calling
    // test carries on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(rel.size() * 331, rel.at(0).toLatin1()));
  }
}

// GoogleTest builds a new fixture for each test, so the log, the delegate's counters and the queue
// start out empty. SetUp installs process-wide state (defaults, prompter, cleaner interval, log
// sink), and TearDown has to undo it before the members it points to are destroyed.
class WebdavTransfers : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip here keeps the test body from running but not TearDown, which then meets a null
    // service and an account that was not started.
    if (!Stratoline::CloudServiceFactory::rcloneAvailable()) GTEST_SKIP() << "rclone is missing";
    root = qvtest::TestRoot();
    // Settings live in a file under the test root, so the test neither reads nor changes the
    // user's own.
    UserDefaults::setStandard(std::make_unique<UserDefaults>(root + "/defaults.ini"));
    // What the scripted prompter reports as a failure fails the test without ending it. The
    // handler is in place before the prompter is shared.
    prompter.setFailureHandler([](const QString& why) { ADD_FAILURE() << why.toStdString(); });
    Prompter::setShared(&prompter);
    // Passes 50 ms apart instead of the 5 s that TearDown sets, so tests that wait for leftovers
    // to vanish need not sit through long intervals.
    Treeloom::CloudTempFileCleaner::SetPassInterval(std::chrono::milliseconds(50));
    // The sink captures the fixture and may be called from other threads: hence the lock, and
    // hence its removal in TearDown.
    Treeloom::SetLogSink([this](const std::string& line) {
      std::lock_guard lock(logMutex);
      treeloomLog << QString::fromStdString(line);
    });
    served = root + "/served";
    QDir().mkpath(served);
    const QString conf = root + "/rclone.conf";
    QString out;
    // A failed start ends SetUp and skips the test body, with the gathered output as the message.
    // The service is taken from the account only after this.
    ASSERT_TRUE(dav.start(served, conf, &out)) << out.toStdString();
    service = dav.service();
  }
  void TearDown() override {
    // This comes first because a failed assertion can leave a test with an operation still
    // running, and that operation needs the service, the server and the shared prompter removed
    // below.
    queue.waitUntilAllOperationsAreFinished();
    Treeloom::CloudTempFileCleaner::SetPassInterval(std::chrono::seconds(5));
    Treeloom::SetLogSink(nullptr);
    service.reset();
    dav.stop();
    Prompter::setShared(nullptr);
    UserDefaults::setStandard(nullptr);
  }
  // The delegate is set before queueing so that no early report or prompt is missed. A timeout
  // after 120 s returns to the caller, whose own checks then run. The cancel tests queue by hand
  // because they have to act while the operation runs.
  void Run(const std::shared_ptr<QXCloudServiceOperation>& op) {
    op->setDelegate(delegate);
    queue.addOperation(op);
    ASSERT_TRUE(WaitFor([&] { return op->isFinished(); }, 120000));
  }
  // How often a tree was left to the file-by-file upload (or download).
  int FileByFile(const char* direction = "upload") {
    std::lock_guard lock(logMutex);
    return int(treeloomLog.filter(QString("Tree %1 left to single files").arg(direction)).size());
  }
  // The cloud item of that name in the account's top folder.
  PickerItemRef CloudItem(const QString& name) {
    PickerItemRef found;
    bool listed = false;
    PickerItemRef::initWithCloudService(service).reloadChildren([&](QList<PickerItemRef> items, QString) {
      for (auto& i : items)
        if (i.name() == name) found = i;
      listed = true;
    });
    EXPECT_TRUE(WaitFor([&] { return listed; }));
    return found;
  }
  // Hidden entries count too, so a temporary upload left under a dot name shows up; sorting by
  // name makes the list comparable.
  QStringList ServedNames() {
    return QDir(served).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
  }

  QString root, served;
  std::mutex logMutex;
  QStringList treeloomLog;
  qvcloud::WebdavAccount dav;
  ScriptedPrompter prompter;
  std::shared_ptr<Stratoline::CloudService> service;
  std::shared_ptr<Delegate> delegate = std::make_shared<Delegate>();
  // Declared last and so destroyed first, while the delegate, service and account are still there.
  OperationQueue queue;
};

TEST_F(WebdavTransfers, ATreeGoesUpAndComesBackUnchanged) {
  const QString tree = root + "/local/tree";
  // The last path has a space in it, so names that need escaping on the way are covered. Sizes
  // again follow the path: "a.txt" is 5 * 7919 = 39595 bytes.
  for (const QString rel : {"a.txt", "sub/b.bin", "sub/deeper/c.txt", "sub/deeper/d e.txt"}) {
    QDir().mkpath(QFileInfo(tree + "/" + rel).path());
    QFile f(tree + "/" + rel);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(rel.size() * 7919, rel.at(0).toLatin1()));
  }
  QProcess zip;
  zip.setWorkingDirectory(root + "/local");
  // Only tree/sub is packed, so the archive written into the tree does not take itself in.
  zip.start("zip", {"-qr", "tree/archive.zip", "tree/sub"});
  ASSERT_TRUE(zip.waitForFinished(30000));
  ASSERT_EQ(zip.exitCode(), 0);
  // Taken after zip has finished so the archive is included: four files and the archive make 5,
  // folders not being counted.
  const auto before = Digests(tree);
  ASSERT_EQ(before.size(), 5);

  auto up = std::make_shared<QXUploadToCloudOperation>(nullptr, QList<PickerItemRef>{PickerItemRef::initWithLocalPath(tree, true)},
                                                       PickerItemRef::initWithCloudService(service));
  Run(up);
  ASSERT_TRUE(up->success()) << (up->failedItems().isEmpty() ? "" : up->failedItems()[0].name.toStdString());
  // The served folder is on the local disk, so the result is hashed directly rather than read back
  // through the server.
  EXPECT_EQ(Digests(served + "/tree"), before);
  EXPECT_EQ(FileByFile(), 0);

  PickerItemRef cloudTree;
  bool listed = false;
  PickerItemRef::initWithCloudService(service).reloadChildren([&](QList<PickerItemRef> items, QString) {
    for (auto& i : items)
      if (i.name() == "tree") cloudTree = i;
    listed = true;
  });
  ASSERT_TRUE(WaitFor([&] { return listed; }));
  ASSERT_FALSE(cloudTree.isRoot());
  QDir().mkpath(root + "/back");
  auto down = std::make_shared<QXDownloadFromCloudOperation>(nullptr, QList<PickerItemRef>{cloudTree}, root + "/back");
  Run(down);
  ASSERT_TRUE(down->success());
  EXPECT_EQ(Digests(root + "/back/tree"), before);
  EXPECT_EQ(FileByFile("download"), 0);
  // Just the tree, with no temporary file or folder beside it, hidden or not.
  EXPECT_EQ(QDir(root + "/back").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"tree"});
}

TEST_F(WebdavTransfers, ATreeComesDownIntoAFolderOfItsNameOrFileByFile) {
  WriteTree(served + "/tree", {"a.txt", "sub/b.txt", "sub/deeper/c.txt"});
  WriteTree(served + "/quoted", {"a.txt", "sub/q\"uote.txt", "other/d.txt"});
  // A local folder of the name: the files join it (as the file-by-file download always did).
  WriteTree(root + "/back/tree", {"mine.txt"});
  auto expected = Digests(served + "/tree");
  // The digest of mine.txt is taken before the download, so the later comparison would show if the
  // merge altered or removed it.
  expected.insert("mine.txt", Digests(root + "/back/tree").value("mine.txt"));
  auto down = std::make_shared<QXDownloadFromCloudOperation>(nullptr, QList<PickerItemRef>{CloudItem("tree"), CloudItem("quoted")},
                                                             root + "/back");
  Run(down);
  EXPECT_TRUE(down->success());
  EXPECT_TRUE(down->failedItems().isEmpty());
  EXPECT_EQ(Digests(root + "/back/tree"), expected);
  // A name the one-request copy cannot carry: file by file, with the same outcome.
  EXPECT_EQ(Digests(root + "/back/quoted"), Digests(served + "/quoted"));
  // Only "quoted" falls back; joining an existing local folder does not keep "tree" from the
  // one-request copy.
  EXPECT_EQ(FileByFile("download"), 1);
  EXPECT_EQ(QDir(root + "/back").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList({"quoted", "tree"}));
}

TEST_F(WebdavTransfers, ATreeDownloadCancelledMidwayLeavesNothing) {
  WriteTree(served + "/tree", {"a.txt", "sub/b.txt"});
  {
    QFile f(served + "/tree/sub/big.bin");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    QByteArray chunk(1 << 20, 'b');
    // 96 chunks of 1 MiB make 96 MiB, enough that the cancel should land while bytes are still
    // moving.
    for (int i = 0; i < 96; ++i) f.write(chunk);
  }
  QDir().mkpath(root + "/back");
  auto down = std::make_shared<QXDownloadFromCloudOperation>(nullptr, QList<PickerItemRef>{CloudItem("tree")}, root + "/back");
  down->setDelegate(delegate);
  queue.addOperation(down);
  ASSERT_TRUE(WaitFor([&] { return delegate->progress.load() > 0; }, 30000));
  down->cancel();
  ASSERT_TRUE(WaitFor([&] { return down->isFinished(); }, 30000));
  EXPECT_FALSE(down->success());
  // Polled because the partial files may be removed after the operation reports itself finished.
  EXPECT_TRUE(WaitFor([&] {
    return QDir(root + "/back").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty();
  }, 30000));
}

TEST_F(WebdavTransfers, ATreeReplacesAFileOfItsNameAndMergesIntoAFolderOfIt) {
  // A file in the way: the replace prompt, then the tree takes its place; no hidden upload stays.
  const QString tree = root + "/local/tree";
  WriteTree(tree, {"a.txt", "sub/b.txt", "sub/deeper/c.txt"});
  // Digests lists files only, so an empty folder needs the separate isDir check below.
  QDir().mkpath(tree + "/empty");
  {
    QFile f(served + "/tree");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("a file of the tree's name");
  }
  auto up = std::make_shared<QXUploadToCloudOperation>(nullptr, QList<PickerItemRef>{PickerItemRef::initWithLocalPath(tree, true)},
                                                       PickerItemRef::initWithCloudService(service));
  Run(up);
  EXPECT_TRUE(up->success());
  EXPECT_EQ(delegate->replaces.load(), 1);
  EXPECT_EQ(Digests(served + "/tree"), Digests(tree));
  EXPECT_TRUE(QFileInfo(served + "/tree/empty").isDir());
  EXPECT_EQ(ServedNames(), QStringList{"tree"});
  EXPECT_EQ(FileByFile(), 0);

  // A folder in the way: the overwrite prompt, then the new files and folders join the old ones.
  const QString more = root + "/more/tree";
  WriteTree(more, {"n.txt", "sub/deeper/d.txt", "fresh/e.txt", "fresh/inner/f.txt"});
  auto merge = std::make_shared<QXUploadToCloudOperation>(nullptr, QList<PickerItemRef>{PickerItemRef::initWithLocalPath(more, true)},
                                                          PickerItemRef::initWithCloudService(service));
  Run(merge);
  EXPECT_TRUE(merge->success());
  EXPECT_EQ(delegate->overwrites.load(), 3);  // the tree, sub and sub/deeper
  auto expected = Digests(tree);
  // The two trees share no file path, so 3 + 4 = 7 files are expected and no old digest is
  // overwritten.
  for (auto [path, digest] : Digests(more).asKeyValueRange()) expected.insert(path, digest);
  EXPECT_EQ(Digests(served + "/tree"), expected);
  EXPECT_EQ(ServedNames(), QStringList{"tree"});
  EXPECT_EQ(FileByFile(), 0);
}

TEST_F(WebdavTransfers, ATreeTheOneRequestCannotCarryGoesFileByFile) {
  // A name with a double quote keeps the tree from the one-request copy.
  const QString tree = root + "/local/tree";
  WriteTree(tree, {"a.txt", "sub/q\"uote.txt", "sub/deeper/c.txt", "other/d.txt"});
  auto up = std::make_shared<QXUploadToCloudOperation>(nullptr, QList<PickerItemRef>{PickerItemRef::initWithLocalPath(tree, true)},
                                                       PickerItemRef::initWithCloudService(service));
  Run(up);
  EXPECT_TRUE(up->success());
  EXPECT_TRUE(up->failedItems().isEmpty());
  EXPECT_EQ(Digests(served + "/tree"), Digests(tree));
  // Nothing of that name was on the server, so falling back to single files must not raise prompts
  // about folders the upload itself has just made.
  EXPECT_EQ(delegate->replaces.load() + delegate->overwrites.load(), 0);
  EXPECT_EQ(ServedNames(), QStringList{"tree"});
  // One for the whole tree, not one per file or folder: a single such name sends all four files
  // the slower way.
  EXPECT_EQ(FileByFile(), 1);
}

TEST_F(WebdavTransfers, ATreeCancelledMidwayLeavesNothing) {
  const QString tree = root + "/local/tree";
  WriteTree(tree, {"a.txt", "sub/b.txt"});
  {
    QFile f(tree + "/sub/big.bin");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    QByteArray chunk(1 << 20, 'b');
    for (int i = 0; i < 96; ++i) f.write(chunk);
  }
  auto up = std::make_shared<QXUploadToCloudOperation>(nullptr, QList<PickerItemRef>{PickerItemRef::initWithLocalPath(tree, true)},
                                                       PickerItemRef::initWithCloudService(service));
  up->setDelegate(delegate);
  queue.addOperation(up);
  ASSERT_TRUE(WaitFor([&] { return delegate->progress.load() > 0; }, 30000));
  up->cancel();
  ASSERT_TRUE(WaitFor([&] { return up->isFinished(); }, 30000));
  EXPECT_FALSE(up->success());
  EXPECT_TRUE(WaitFor([&] { return ServedNames().isEmpty(); }, 30000)) << ServedNames().join(",").toStdString();
}

TEST_F(WebdavTransfers, AnUploadCancelledMidwayLeavesNothing) {
  const QString big = root + "/local/big.bin";
  QDir().mkpath(root + "/local");
  {
    QFile f(big);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    QByteArray chunk(1 << 20, 'b');
    for (int i = 0; i < 96; ++i) f.write(chunk);
  }
  // The second argument is false for a single file, where the tree tests pass true for a folder.
  auto up = std::make_shared<QXUploadToCloudOperation>(nullptr, QList<PickerItemRef>{PickerItemRef::initWithLocalPath(big, false)},
                                                       PickerItemRef::initWithCloudService(service));
  up->setDelegate(delegate);
  queue.addOperation(up);
  // Cancelled once bytes travel.
  ASSERT_TRUE(WaitFor([&] { return delegate->progress.load() > 0; }, 30000));
  up->cancel();
  ASSERT_TRUE(WaitFor([&] { return up->isFinished(); }, 30000));
  EXPECT_FALSE(up->success());
  EXPECT_TRUE(WaitFor([&] { return ServedNames().isEmpty(); }, 30000)) << ServedNames().join(",").toStdString();
}

}  // namespace
