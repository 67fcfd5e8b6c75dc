// Adding dropped files to recent cloud archives, end to end in the assembled application: two archives
// of a local-folder account are downloaded and opened once, then closed; two drop windows each choose
// one of them on the add page, both wait while the archives are fetched again, and each adds only its
// own files to its own archive. The dropped files stay as they were. A signed-out account is said, and
// the window stays without waiting.
#include "core/cloud/QXPickerItem.h"
#include "core/cloud/QXSingletonCloudServiceDictionary.h"
#include "core/window/QXZipArchiveViewController.h"
#include "program/controller/CloudArchives.h"
#include "program/controller/tests/DropFixture.h"
#include "stratoline/LocalFolderService.h"

using namespace quova;

namespace {

class CloudAddTest : public qvdrop::DropTest {
 protected:
  void SetUp() override {
    DropTest::SetUp();
    QXSingletonCloudServiceDictionary::getInstance().reset();
  }
  void TearDown() override {
    DropTest::TearDown();
    QXSingletonCloudServiceDictionary::getInstance().reset();
  }
  // A signed-in "Dropbox" account over a local folder, registered as a sign-in leaves it.
  std::shared_ptr<Stratoline::LocalFolderService> dropbox(const QString& id) {
    Stratoline::LocalFolderService::Options o;
    o.accountFolder = (root + "/accounts/" + id).toStdString();
    o.accountIdentifier = id.toStdString();
    o.kindName = "Dropbox";
    auto s = Stratoline::LocalFolderService::create(o);
    auto& registry = QXSingletonCloudServiceDictionary::getInstance();
    registry.multicloudServiceDictionary().insert(id, s);
    registry.addCloudAccountIdentifier(id, "Dropbox", id + "@localhost");
    return s;
  }
  // The account's item of that name at its top level.
  PickerItemRef itemNamed(const std::shared_ptr<Stratoline::CloudService>& service, const QString& name) {
    PickerItemRef found;
    bool done = false;
    PickerItemRef::initWithCloudService(service).reloadChildren([&](QList<PickerItemRef> children, QString) {
      for (const auto& c : children)
        if (c.name() == name) found = c;
      done = true;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 10000));
    return found;
  }
  // Downloads the archive and opens it as the cloud open command does; answers its local copy.
  QString downloadOnce(const PickerItemRef& item) {
    controller().cloud().downloadAndOpenFilesFromCloud({item});
    QString copy;
    EXPECT_TRUE(QTest::qWaitFor([&] {
      for (Document* d : controller().documents())
        if (QFileInfo(d->filePath()).fileName() == item.name() && d->filePath().contains("PickerDownloadAndUploadSubFolder"))
          copy = d->filePath();
      return !copy.isEmpty();
    }, 20000));
    EXPECT_TRUE(waitIdle());
    return copy;
  }
  QXDragNDropWindowController* dropOnto(const QString& file, const QString& archive) {
    auto* w = drop({file});
    EXPECT_NE(w, nullptr);
    if (!w) return nullptr;
    w->toolbarItemPressed(w->addZipItem());
    w->showRecentlyOpened();
    int row = -1;
    for (int i = 0; i < w->recentlyOpened().size(); ++i)
      if (w->recentlyOpened()[i].url.toLocalFile() == archive) row = i;
    EXPECT_GE(row, 0) << archive.toStdString();
    w->recentlyOpenedScroll()->setCurrentRow(row);
    return w;
  }
  QString copyOf(const QString& name) {
    for (Document* d : controller().documents())
      if (QFileInfo(d->filePath()).fileName() == name) return d->filePath();
    return {};
  }
};

}  // namespace

TEST_F(CloudAddTest, TwoWindowsWaitingForTheirCloudArchivesEachAddOnlyToTheirOwn) {
  auto service = dropbox("acct1");
  const QString folder = root + "/accounts/acct1";
  write("zsrc/a-old.txt", "in a");
  write("zsrc/b-old.txt", "in b");
  QDir().mkpath(folder);
  ASSERT_EQ(sh("cd zsrc && zip -q '" + folder + "/a.zip' a-old.txt && zip -q '" + folder + "/b.zip' b-old.txt"), 0);

  const QString aCopy = downloadOnce(itemNamed(service, "a.zip"));
  const QString bCopy = downloadOnce(itemNamed(service, "b.zip"));
  ASSERT_FALSE(aCopy.isEmpty());
  ASSERT_FALSE(bCopy.isEmpty());
  for (Document* d : controller().documents()) d->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_TRUE(QTest::qWaitFor([&] { return copyOf("a.zip").isEmpty() && copyOf("b.zip").isEmpty(); }, 5000));

  const QString forA = write("drop/for-a.txt", "for a"), forB = write("drop/for-b.txt", "for b");
  const QByteArray shaA = sha256(forA), shaB = sha256(forB);
  auto* wa = dropOnto(forA, aCopy);
  auto* wb = dropOnto(forB, bCopy);
  ASSERT_TRUE(wa && wb);
  // What each window hands to its archive's add: copies in its own folder, never the dropped files.
  QStringList handedA, handedB;
  const auto recordInto = [](QStringList* into) {
    return [into](QXZipArchiveViewController* vc, const QStringList& f, const QString& base, const QString& pw, int way) {
      for (const QString& file : f) *into << file + " in " + base;
      vc->addFilesToArchive(f, base, pw, way);
    };
  };
  wa->setHandOver(recordInto(&handedA));
  wb->setHandOver(recordInto(&handedB));
  wa->zipPressed();
  wb->zipPressed();
  // Both wait for their downloads, then add and go.
  ASSERT_TRUE(QTest::qWaitFor([&] { return app->delegate().dragNDropControllers().isEmpty(); }, 30000));
  ASSERT_TRUE(waitIdle());
  const QString newA = copyOf("a.zip"), newB = copyOf("b.zip");
  ASSERT_FALSE(newA.isEmpty());
  ASSERT_FALSE(newB.isEmpty());
  EXPECT_NE(newA, aCopy);  // fetched again, into a new time folder
  EXPECT_EQ(members(newA), (QStringList{"a-old.txt", "for-a.txt"}));
  EXPECT_EQ(members(newB), (QStringList{"b-old.txt", "for-b.txt"}));
  EXPECT_EQ(run("unzip -p '" + newA + "' for-a.txt"), "for a");
  ASSERT_EQ(handedA.size(), 1);
  ASSERT_EQ(handedB.size(), 1);
  for (const QString& handed : handedA + handedB) {
    const QStringList parts = handed.split(" in ");
    EXPECT_TRUE(parts[0].startsWith(parts[1] + "/")) << handed.toStdString();
    EXPECT_FALSE(parts[0].startsWith(root + "/drop/")) << handed.toStdString();
  }
  EXPECT_TRUE(handedA[0].contains("/for-a.txt in "));
  EXPECT_TRUE(handedB[0].contains("/for-b.txt in "));
  EXPECT_EQ(sha256(forA), shaA);
  EXPECT_EQ(sha256(forB), shaB);
  // The cloud's own files are not changed by a local add.
  EXPECT_EQ(members(folder + "/a.zip"), QStringList{"a-old.txt"});
  // Closing the changed copies offers to save them back; not this time. (A change in the second the copy
  // was opened counts as none, so the copies are dated later to make the change plain.)
  for (const QString& changed : {newA, newB}) {
    QFile f(changed);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(QFileInfo(changed).lastModified().addSecs(5), QFileDevice::FileModificationTime));
  }
  prompter.expectAlert("Save the changes to the cloud?", "Do Not Save");
  prompter.expectAlert("Save the changes to the cloud?", "Do Not Save");
  for (Document* d : controller().documents()) d->close();
  ASSERT_TRUE(QTest::qWaitFor([&] { return prompter.remaining() == 0; }, 5000));
}

TEST_F(CloudAddTest, ASignedOutAccountIsSaidAndTheWindowStaysWithoutWaiting) {
  auto service = dropbox("acct2");
  const QString folder = root + "/accounts/acct2";
  write("zsrc/c-old.txt", "in c");
  QDir().mkpath(folder);
  ASSERT_EQ(sh("cd zsrc && zip -q '" + folder + "/c.zip' c-old.txt"), 0);
  const QString copy = downloadOnce(itemNamed(service, "c.zip"));
  ASSERT_FALSE(copy.isEmpty());
  for (Document* d : controller().documents()) d->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  service->logout();

  auto* w = dropOnto(write("drop/for-c.txt", "for c"), copy);
  ASSERT_NE(w, nullptr);
  // Opening the copy asks to sign in before fetching it again; cancelled, the window says so too.
  prompter.expectAlert("Please sign in first", "Cancel");
  prompter.expect({"alert", "Please sign in first", "OK", {}});
  w->zipPressed();
  ASSERT_TRUE(QTest::qWaitFor([&] { return prompter.remaining() == 0; }, 5000));
  QTest::qWait(50);
  EXPECT_TRUE(w->window()->isVisible());
  EXPECT_TRUE(w->destCloudArchiveFilePath().isEmpty());
  EXPECT_TRUE(prompter.log().join("\n").contains("Please sign in as the \"acct2@localhost\" account")) << prompter.log().join("\n").toStdString();
}
