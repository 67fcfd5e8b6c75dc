// The window's cloud writes end to end against rclone's webdav server of a local folder: a Zipx save
// converted and a Zip save copied (both read back from the served folder: `7z t`, sha256), the cached
// copy the same bytes as the served file, an unzip of the whole archive into a served folder as `unzip -d`
// makes it, and a paste of a local tree.
#include <QCryptographicHash>
#include <QDirIterator>

#include "PaneWindowFixture.h"
#include "core/cloud/QXSingletonCloudServiceDictionary.h"
#include "core/cloud/RecentCloudFilesStore.h"
#include "core/cloud/tests/CloudTestSupport.h"
#include "platform/NotificationCenter.h"
#include "stratoline/CloudServiceFactory.h"
#include "treeloom/CloudTempFileCleaner.h"

using namespace quova;
using qvwin::Sh;
using qvwin::WaitFor;
using qvwin::WriteFile;

namespace {

using qvcloud::Digests;

class CloudSaveWebdavTest : public qvwin::PaneWindowTest {
 protected:
  QString served;
  qvcloud::WebdavAccount dav;
  std::shared_ptr<Stratoline::CloudService> service;
  int refreshes = 0;
  NotificationCenter::Token watch = 0;

  void SetUp() override {
    PaneWindowTest::SetUp();
    if (!Stratoline::CloudServiceFactory::rcloneAvailable()) GTEST_SKIP() << "rclone is missing";
    QXSingletonCloudServiceDictionary::getInstance().reset();
    RecentCloudFilesStore::install();
    Treeloom::CloudTempFileCleaner::SetPassInterval(std::chrono::milliseconds(50));
    served = path("served");
    QDir().mkpath(served + "/out");
    QString out;
    ASSERT_TRUE(dav.start(served, path("rclone.conf"), &out)) << out.toStdString();
    service = dav.service();
    QXSingletonCloudServiceDictionary::getInstance().multicloudServiceDictionary().insert("dav", service);
    watch = NotificationCenter::defaultCenter().addObserver("QXRefreshExpandedViewAfterZipFileNotification",
                                                            [this](const Notification&) { ++refreshes; });
  }
  void TearDown() override {
    NotificationCenter::defaultCenter().removeObservation(watch);
    PaneWindowTest::TearDown();
    service.reset();
    QXSingletonCloudServiceDictionary::getInstance().reset();
    Treeloom::CloudTempFileCleaner::SetPassInterval(std::chrono::seconds(5));
    dav.stop();
  }
  PickerItemRef root() const { return PickerItemRef::initWithCloudService(service); }
  PickerItemRef childOf(const PickerItemRef& folder, const QString& name) { return qvcloud::ChildNamed(folder, name); }
  void idle(Open& w) {
    EXPECT_TRUE(WaitFor([&] { return !w.doc->isBusy(); }, 120000));
    settle();
  }
};

TEST_F(CloudSaveWebdavTest, SavedUnzippedAndPastedFilesMatchTheirSources) {
  for (const QString rel : {"a.txt", "docs/b.bin", "docs/deep/c d.txt"}) WriteFile(path("src/" + rel), QByteArray(rel.size() * 3001, rel.at(0).toLatin1()));
  Sh(path("src"), "zip -qr ../tree.zip .");
  const QString zip = path("tree.zip");
  Open& w = open(zip);

  // Two saves: a conversion, and a copy of the file as it is.
  for (const QString name : {"copy.zipx", "copy.zip"}) {
    WindowHost::CloudPickAnswer save;
    save.code = 3;
    save.saveName = name;
    save.shownFolder = root();
    w.c->pickAnswers.push_back(save);
    const qsizetype before = w.c->openedUploads.size();
    ASSERT_TRUE(w.vc()->performCloudCommand("saveFilesToDropbox:", "dav", true, "File", {}));
    ASSERT_TRUE(WaitFor([&] { return w.c->openedUploads.size() > before; }, 120000)) << name.toStdString();
    idle(w);
    // The cached copy, which the new window opens, holds what the server holds.
    EXPECT_EQ(Digests(QFileInfo(w.c->openedUploads.last().path).path()).value(name), Digests(served).value(name));
  }
  EXPECT_TRUE(Sh(served, "7z t copy.zipx").contains("Everything is Ok"));
  EXPECT_EQ(Digests(served).value("copy.zip"), Digests(dir.path()).value("tree.zip"));
  EXPECT_EQ(Sh(served, "unzip -Z1 copy.zip | LC_ALL=C sort"), Sh(dir.path(), "unzip -Z1 tree.zip | LC_ALL=C sort"));

  // The whole archive into a served folder.
  WindowHost::CloudPickAnswer unzip;
  unzip.code = 4;
  unzip.unzipSelectionIndex = 0;
  unzip.selected = {childOf(root(), "out")};
  w.c->pickAnswers.push_back(unzip);
  ASSERT_TRUE(w.vc()->performCloudCommand("extractFilesToDropbox:", "dav", true, "File", {}));
  ASSERT_TRUE(WaitFor([&] { return refreshes == 1; }, 120000));
  idle(w);
  EXPECT_EQ(Digests(served + "/out"), Digests(path("src")));

  // A local tree pasted into the top folder.
  w.vc()->pasteItems({PickerItemRef::initWithLocalPath(path("src/docs"), true)}, root());
  ASSERT_TRUE(WaitFor([&] { return refreshes == 2; }, 120000));
  idle(w);
  EXPECT_EQ(Digests(served + "/docs"), Digests(path("src/docs")));
}

}  // namespace
