// Opening and adding from the cloud end to end over rclone: `rclone serve webdav` on 127.0.0.1 as a
// "Dropbox" account. A `zip -r` archive opened from it is cached byte for byte and loads in the window
// with the members `unzip -l` lists; a cloud folder added to the archive comes out of it unchanged.
#include <QCryptographicHash>
#include <QProcess>
#include <QTest>

#include "CloudWindowFixture.h"
#include "core/cloud/CloudArchiveCache.h"
#include "core/cloud/QXSingletonCloudServiceDictionary.h"
#include "core/cloud/RecentCloudFiles.h"
#include "core/cloud/tests/CloudTestSupport.h"
#include "core/window/ArchiveCloudDownloads.h"
#include "stratoline/CloudServiceFactory.h"

using namespace quova;

namespace {

QByteArray sha256(const QString& file) {
  QFile f(file);
  // A file that can't be opened gives an empty result, while an empty file still gives 64 hex
  // digits.
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex();
}

class CloudOpenWebdav : public qvwin::CloudWindowTest {
 protected:
  void SetUp() override {
    CloudWindowTest::SetUp();
    // The skip returns from here, but the test framework still runs TearDown, which then meets a
    // null service and a server that was not started.
    if (!Stratoline::CloudServiceFactory::rcloneAvailable()) GTEST_SKIP() << "rclone is missing";
    served = path("served");
    QDir().mkpath(served);
    const QString conf = path("rclone.conf");
    QString out;
    ASSERT_TRUE(dav.start(served, conf, &out)) << out.toStdString();
    service = dav.service();
  }
  void TearDown() override {
    // The window closes while the account and its server still exist; the server stops only after
    // this fixture has dropped its service.
    closeWindow();
    service.reset();
    dav.stop();
    WindowTest::TearDown();
  }
  PickerItemRef rootItem(const QString& name) { return qvcloud::ChildNamed(PickerItemRef::initWithCloudService(service), name); }

  QString served;
  qvcloud::WebdavAccount dav;
  std::shared_ptr<Stratoline::CloudService> service;
};

TEST_F(CloudOpenWebdav, AnOpenedArchiveAndAnAddedFolderMatchTheirSources) {
  ASSERT_TRUE(QFile::copy(makeZip("r.zip"), served + "/r.zip"));
  qvdoc::WriteFile(served + "/photos/a.txt", QByteArray(5000, 'a'));
  qvdoc::WriteFile(served + "/photos/trip/b.bin", QByteArray(70000, 'b'));
  open(makeZip("local.zip"));

  ArchiveCloudDownloads::downloadAndAddCloudItemsWithPickerWindowController(vc.get(), nullptr, {rootItem("r.zip")}, true, {});
  // The path tells r.zip from local.zip, which is open until then; the other two conditions hold
  // the checks back until the members are loaded.
  ASSERT_TRUE(qvwin::WaitFor([&] {
    return doc->filePath().endsWith("/Dropbox/r.zip") && !doc->isBusy() && doc->rootFolder()->countOfChildren() > 0;
  }, 60000));
  EXPECT_TRUE(doc->filePath().startsWith(CloudArchiveCache::folder() + "/"));
  EXPECT_EQ(sha256(doc->filePath()), sha256(served + "/r.zip"));
  // The first three lines of the listing are dropped because they hold the archive's own path,
  // which differs, and the column heads. Size and name remain for each member, and the total size
  // from the last line.
  EXPECT_EQ(qvdoc::Sh(dir.path(), "unzip -l '" + doc->filePath() + "' | tail -n +4 | awk '{print $1, $4}'"),
            qvdoc::Sh(dir.path(), "unzip -l '" + served + "/r.zip' | tail -n +4 | awk '{print $1, $4}'"));
  EXPECT_EQ(RecentCloudFiles::records().size(), 1);

  // With false the items go into the open document, now the cached r.zip, instead of replacing it.
  ArchiveCloudDownloads::downloadAndAddCloudItemsWithPickerWindowController(vc.get(), nullptr, {rootItem("photos")}, false, {}, 0);
  ASSERT_TRUE(qvwin::WaitFor([&] { return doc->rootFolder()->entryForPath("photos/trip/b.bin") && !doc->isBusy(); }, 60000));
  // Both sums read standard input, so each prints "-" as the file name and the whole output lines
  // can be compared.
  for (const char* member : {"photos/a.txt", "photos/trip/b.bin"})
    EXPECT_EQ(qvdoc::Sh(dir.path(), QString("unzip -p '%1' '%2' | sha256sum").arg(doc->filePath(), member)),
              qvdoc::Sh(dir.path(), QString("sha256sum < '%1/%2'").arg(served, member)))
        << member;
}

}  // namespace
