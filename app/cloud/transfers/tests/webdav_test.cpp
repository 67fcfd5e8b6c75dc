// The transfers end to end over rclone: `rclone serve webdav` on 127.0.0.1 as the account (a remote of
// a fresh rclone configuration). A tree with a zip -r archive in it goes up and comes back with every
// file's sha256 unchanged; an upload cancelled midway leaves nothing of the file on the server.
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

#include "cloud/tests/CloudTestSupport.h"
#include "cloud/transfers/QXDownloadFromCloudOperation.h"
#include "cloud/transfers/QXUploadToCloudOperation.h"
#include "platform/OperationQueue.h"
#include "platform/ScriptedPrompter.h"
#include "platform/UserDefaults.h"
#include "stratoline/CloudServiceFactory.h"
#include "testsupport/AppTestEnv.h"
#include "treeloom/CloudTempFileCleaner.h"

using namespace quova;
using qvcloud::WaitFor;

namespace {

using qvcloud::Digests;

// Keeps the progress the run reports.
class Delegate : public QXZipOperationDelegate {
 public:
  // Atomic because the test polls it from its own thread while a queued operation may be reporting
  // from another.
  std::atomic<int64_t> progress{0};
  void archivingOperationHasCompletedCount(QXZipOperation*, int64_t, int64_t, int64_t percent) override {
    progress.store(percent);
  }
};

// SetUp starts the server over an empty folder and builds the account's service; the tests then
// compare that folder directly with the local files, so a result does not rest on the transfer
// code's own account of itself.
class WebdavTransfers : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip or a failed start leaves the test body out, but gtest still calls TearDown, which
    // therefore has to cope with a null service and a server that never ran.
    if (!Stratoline::CloudServiceFactory::rcloneAvailable()) GTEST_SKIP() << "rclone is missing";
    root = qvtest::TestRoot();
    UserDefaults::setStandard(std::make_unique<UserDefaults>(root + "/defaults.ini"));
    prompter.setFailureHandler([](const QString& why) { ADD_FAILURE() << why.toStdString(); });
    Prompter::setShared(&prompter);
    // The interval is static, so it holds beyond this fixture. Short passes let the cancelled
    // upload's clean-up fit into that test's waiting time; TearDown sets five seconds for whatever
    // runs next.
    Treeloom::CloudTempFileCleaner::SetPassInterval(std::chrono::milliseconds(50));
    served = root + "/served";
    QDir().mkpath(served);
    const QString conf = root + "/rclone.conf";
    QString out;
    ASSERT_TRUE(dav.start(served, conf, &out)) << out.toStdString();
    service = dav.service();
  }
  void TearDown() override {
    // First of all, because an operation still running needs the service, the server and the
    // shared prompter that the next lines take away.
    queue.waitUntilAllOperationsAreFinished();
    Treeloom::CloudTempFileCleaner::SetPassInterval(std::chrono::seconds(5));
    service.reset();
    dav.stop();
    Prompter::setShared(nullptr);
    UserDefaults::setStandard(nullptr);
  }
  void Run(const std::shared_ptr<QXCloudServiceOperation>& op) {
    op->setDelegate(delegate);
    queue.addOperation(op);
    // A time-out ends only this helper, not the calling test, which goes on to its own check of
    // success().
    ASSERT_TRUE(WaitFor([&] { return op->isFinished(); }, 120000));
  }
  QStringList ServedNames() {
    // Hidden entries count too, so a leftover under a dot name would also be seen.
    return QDir(served).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
  }

  QString root, served;
  qvcloud::WebdavAccount dav;
  ScriptedPrompter prompter;
  std::shared_ptr<Stratoline::CloudService> service;
  std::shared_ptr<Delegate> delegate = std::make_shared<Delegate>();
  // Declared last and so destroyed first, while the delegate, service and prompter that its
  // operations use still exist.
  OperationQueue queue;
};

TEST_F(WebdavTransfers, ATreeGoesUpAndComesBackUnchanged) {
  const QString tree = root + "/local/tree";
  for (const QString& rel : {"a.txt", "sub/b.bin", "sub/deeper/c.txt", "sub/deeper/d e.txt"}) {
    QDir().mkpath(QFileInfo(tree + "/" + rel).path());
    QFile f(tree + "/" + rel);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Length and letter come from the name: "a.txt" gives 5 * 7919 = 39595 bytes of 'a',
    // "sub/b.bin" 71271 of 's'. The three files under sub share a letter but differ in length, so
    // their digests differ.
    f.write(QByteArray(rel.size() * 7919, rel.at(0).toLatin1()));
  }
  QProcess zip;
  zip.setWorkingDirectory(root + "/local");
  // Only tree/sub is packed, so the archive does not take in itself.
  zip.start("zip", {"-qr", "tree/archive.zip", "tree/sub"});
  ASSERT_TRUE(zip.waitForFinished(30000));
  ASSERT_EQ(zip.exitCode(), 0);
  const auto before = Digests(tree);
  // The four files written above and the archive.
  ASSERT_EQ(before.size(), 5);

  auto up = std::make_shared<QXUploadToCloudOperation>(nullptr, QList<QXPickerItem>{QXPickerItem::initWithLocalPath(tree, true)},
                                                       QXPickerItem::initWithCloudService(service));
  Run(up);
  ASSERT_TRUE(up->success()) << (up->failedItems().isEmpty() ? "" : up->failedItems()[0].name.toStdString());
  EXPECT_EQ(Digests(served + "/tree"), before);

  QXPickerItem cloudTree;
  // Tells a listing that has ended without the folder from one that has not ended yet.
  bool listed = false;
  QXPickerItem::initWithCloudService(service).reloadChildren([&](QList<QXPickerItem> items, QString) {
    for (auto& i : items)
      if (i.name() == "tree") cloudTree = i;
    listed = true;
  });
  ASSERT_TRUE(WaitFor([&] { return listed; }));
  ASSERT_FALSE(cloudTree.isRoot());
  QDir().mkpath(root + "/back");
  auto down = std::make_shared<QXDownloadFromCloudOperation>(nullptr, QList<QXPickerItem>{cloudTree}, root + "/back");
  Run(down);
  ASSERT_TRUE(down->success());
  EXPECT_EQ(Digests(root + "/back/tree"), before);
}

TEST_F(WebdavTransfers, AnUploadCancelledMidwayLeavesNothing) {
  const QString big = root + "/local/big.bin";
  QDir().mkpath(root + "/local");
  {
    QFile f(big);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    QByteArray chunk(1 << 20, 'b');
    // 96 chunks of 1 MiB, enough for the upload to be still under way when it is cancelled. The
    // block around this closes the file, so all of it is on disk before the upload starts.
    for (int i = 0; i < 96; ++i) f.write(chunk);
  }
  auto up = std::make_shared<QXUploadToCloudOperation>(nullptr, QList<QXPickerItem>{QXPickerItem::initWithLocalPath(big, false)},
                                                       QXPickerItem::initWithCloudService(service));
  // Queued by hand, since Run would wait for the end and leave no moment to cancel.
  up->setDelegate(delegate);
  queue.addOperation(up);
  // Cancelled once bytes travel.
  ASSERT_TRUE(WaitFor([&] { return delegate->progress.load() > 0; }, 30000));
  up->cancel();
  ASSERT_TRUE(WaitFor([&] { return up->isFinished(); }, 30000));
  EXPECT_FALSE(up->success());
  // Polled, as the removal on the server may come after the operation has finished.
  EXPECT_TRUE(WaitFor([&] { return ServedNames().isEmpty(); }, 30000)) << ServedNames().join(",").toStdString();
}

}  // namespace
