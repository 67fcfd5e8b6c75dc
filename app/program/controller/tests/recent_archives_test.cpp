// Reopening the sidebar's recent archives: a deleted local one, a local one opened in the window (which
// returns to the sidebar layout), and an archive of a local-folder "Dropbox" account two folders deep:
// signed out (sign in first, then the next passes download it), signed in with its tree not listed yet
// (the files pane lists its folder and signals back), the wrong account, deleted in the cloud ("Try
// again" half a second later, "Remove" trashing the copy), rows shifted between passes, an empty
// account, and a changed cloud archive in the window offered for saving first.
#include <QStandardPaths>

#include "SidebarRig.h"
#include "base/shell/TemporaryFolders.h"
#include "core/cloud/RecentCloudFiles.h"
#include "core/cloud/tests/CloudTestSupport.h"
#include "core/window/ArchiveWindowController.h"
#include "platform/StringsTable.h"
#include "platform/UserDefaults.h"
#include "stratoline/CloudServiceFactory.h"

using namespace sbtest;
using namespace std::chrono_literals;

namespace {

class RecentArchives : public SidebarTest {
 protected:
  void SetUp() override {
    SidebarTest::SetUp();
    // New accounts a sign-in asks for are local folders too.
    Stratoline::CloudServiceFactory::setLocalFolderBase((qvtest::TestRoot() + "/clouds").toStdString());
  }
  void TearDown() override {
    Stratoline::CloudServiceFactory::setLocalFolderBase({});
    SidebarTest::TearDown();
  }
  // The item at the path and its folder, listed through picker items.
  std::pair<PickerItemRef, PickerItemRef> itemAt(const std::shared_ptr<Stratoline::CloudService>& service, const QString& relative) {
    const QString folder = relative.section('/', 0, -2);
    const PickerItemRef parent = folder.isEmpty() ? PickerItemRef::initWithCloudService(service) : qvcloud::ItemAt(service, folder);
    return {qvcloud::ChildNamed(parent, relative.section('/', -1)), parent};
  }
  // The entry ids of the item at the path and of its folder.
  std::pair<QString, QString> idsOf(const std::shared_ptr<Stratoline::CloudService>& service, const QString& relative) {
    const auto [at, parent] = itemAt(service, relative);
    return {at.entryId(), parent.entryId()};
  }
  // The archive of the window stands for the account's file and has changed since it was opened.
  void makeChangedCloudArchive(QXZipArchive* doc, QXZipArchiveViewController* vc, const PickerItemRef& file) {
    c->setArchiveCloudFile(file, {});
    c->cloudServiceName = "Dropbox";
    doc->isCloudFile = true;
    const QDateTime when = vc->modificationDateWhenOpen().addSecs(2);
    qvwin::Sh(dir.path(), "touch -d '@" + QString::number(when.toSecsSinceEpoch()) + "' '" + doc->filePath() + "'");
  }
  // A cloud archive downloaded once: its copy in the temporary folder and its record.
  QString recordCloudArchive(const QString& entryId, const QString& parentId, const QString& account,
                             const QString& cloud = "Dropbox", const QString& name = "r.zip") {
    const QString copy = TemporaryFolders::directory() + QString("/PickerDownloadAndUploadSubFolder/%1/").arg(RecentCloudFiles::records().size() + 1) +
                         cloud + "/" + name;
    QDir().mkpath(QFileInfo(copy).path());
    QFile::copy(makeZip("r.zip"), copy);
    QVariantList list = RecentCloudFiles::records();
    list << QVariant(QVariantMap{{entryId, QStringList{cloud, QUrl::fromLocalFile(copy).toString(QUrl::FullyEncoded),
                                                       account, "NewDownload", parentId}}});
    RecentCloudFiles::setRecords(list);
    return copy;
  }
  std::shared_ptr<Stratoline::LocalFolderService> dropboxWithArchive(bool signedIn = true) {
    auto s = account("Dropbox", "acct1", signedIn);
    QDir().mkpath(accountFolder("acct1") + "/docs/deep");
    QFile::copy(makeZip("cloud-r.zip"), accountFolder("acct1") + "/docs/deep/r.zip");
    qvwin::WriteFile(accountFolder("acct1") + "/docs/other.txt", "o");
    return s;
  }
  // The cloud file the window's archive was last downloaded from and opened as ("" none).
  QString downloadedId() {
    const auto file = c->archiveCloudFile();
    return file ? file->entryId() : QString();
  }
  int downloads(const std::shared_ptr<Stratoline::LocalFolderService>& service) {
    return service->requestCount(Stratoline::LocalFolderService::Op::Download);
  }
};

TEST_F(RecentArchives, LocalArchives) {
  const QString gone = makeZip("gone.zip");
  const QString b = makeZip("b.zip");
  c->recentDocuments = {gone, b};
  open(makeZip("a.zip"));
  QFile::remove(gone);
  prompter.expectAlert("Open Failed", "OK");
  click(G::kRecent, "gone.zip");
  EXPECT_EQ(prompter.remaining(), 0u);
  EXPECT_TRUE(prompter.log().join("\n").contains("Cannot open " + gone + " - the file has been deleted or moved."));
  EXPECT_EQ(docs.front()->filePath(), path("a.zip"));

  // A `zip -r` archive opens in this window, which comes back to the sidebar layout.
  window()->windowController()->toggleExpandedMode();
  ASSERT_EQ(window()->windowController()->windowMode(), 1);
  click(G::kRecent, "b.zip");
  EXPECT_EQ(docs.front()->filePath(), b);
  ASSERT_TRUE(qvwin::WaitFor([&] { return !docs.front()->isBusy() && docs.front()->rootFolder()->countOfChildren() > 0; }));
  EXPECT_EQ(window()->windowController()->windowMode(), 0);
}

TEST_F(RecentArchives, ChangedCloudArchiveInTheWindowIsOfferedForSavingFirst) {
  auto service = dropboxWithArchive(true);
  const PickerItemRef cloudFile = itemAt(service, "docs/deep/r.zip").first;
  const QString b = makeZip("b.zip");
  c->recentDocuments = {b};
  open(makeZip("a.zip"));
  makeChangedCloudArchive(docs.front().get(), window()->archiveViewController(), cloudFile);
  const QString reminder = StringsTable::localized("kCloudZipFileSaveReminderMessageTextFormat");
  // Cancelled: nothing opens.
  prompter.expectAlert(reminder, "Cancel");
  click(G::kRecent, "b.zip");
  EXPECT_EQ(docs.front()->filePath(), path("a.zip"));
  EXPECT_EQ(prompter.remaining(), 0u);
  // Saved: the archive goes up into its cloud folder, then this window closes and b.zip opens in a new one.
  prompter.expectAlert(reminder, "Save");
  click(G::kRecent, "b.zip");
  ASSERT_TRUE(qvwin::WaitFor([&] { return c->count("openInNewWindow") == 1; }));
  EXPECT_TRUE(c->calls.contains("openInNewWindow " + b));
  EXPECT_EQ(qvwin::Sh(dir.path(), "sha256sum < '" + path("a.zip") + "'"),
            qvwin::Sh(dir.path(), "sha256sum < '" + accountFolder("acct1") + "/docs/deep/a.zip'"));
  EXPECT_FALSE(window()->isVisible());
  EXPECT_EQ(docs.front()->filePath(), path("a.zip"));
  // Not saved: here.
  c->recentDocuments = {b};
  open(path("a.zip"));
  QXZipArchiveWindow* second = windows.back().get();
  makeChangedCloudArchive(docs.back().get(), second->archiveViewController(), cloudFile);
  prompter.expectAlert(reminder, "Do Not Save");
  second->sourceOutlineView()->clickRow({G::kRecent, 0});
  EXPECT_EQ(docs.back()->filePath(), b);
  ASSERT_TRUE(qvwin::WaitFor([&] { return !docs.back()->isBusy(); }));
  EXPECT_EQ(prompter.remaining(), 0u);
}

TEST_F(RecentArchives, SignedOutThenSignedIn) {
  auto service = dropboxWithArchive(true);
  const auto [entryId, parentId] = idsOf(service, "docs/deep/r.zip");
  ASSERT_FALSE(entryId.isEmpty());
  service->setSignedIn(false);
  recordCloudArchive(entryId, parentId, "acct1@localhost");
  open(makeZip("a.zip"));
  EXPECT_EQ(texts(G::kRecent), QStringList{"r.zip (acct1@localhost)"});

  prompter.expectAlert("Please sign in first", "Login");
  click(G::kRecent, "r.zip (acct1@localhost)");
  ASSERT_TRUE(qvwin::WaitFor([&] { return signIn.requests.size() == 1; }));
  EXPECT_TRUE(prompter.log().join("\n").contains("Please sign in as the \\\"acct1@localhost\\\" account") ||
              prompter.log().join("\n").contains("Please sign in as the \"acct1@localhost\" account"));
  EXPECT_TRUE(signIn.requests[0].isRecentCloudFile);
  EXPECT_FALSE(signIn.requests[0].isAddCloud);

  // The sign-in: the account is signed in and registered again, and the sign-in view says so.
  service->setSignedIn(true);
  Registry::getInstance().addCloudAccountIdentifier("acct1", "Dropbox", "acct1@localhost");
  SignInWindow::postSignedIn(signIn.requests[0]);
  ASSERT_TRUE(qvwin::WaitFor([&] { return !downloadedId().isEmpty(); }));
  EXPECT_EQ(downloadedId(), entryId);
  EXPECT_EQ(texts(G::kCloud).filter("Dropbox").size(), 1);
}

TEST_F(RecentArchives, SignedInTreeNotListedWrongAccountAndShiftedRows) {
  auto service = dropboxWithArchive();
  const auto [entryId, parentId] = idsOf(service, "docs/deep/r.zip");
  recordCloudArchive(entryId, parentId, "acct1@localhost");
  const QString x = makeZip("x.zip");
  open(makeZip("a.zip"));

  // The first pass asks the files pane for the folder; its signal starts the pass that downloads. The
  // rows shift in between (a recent document more): the pass follows its archive.
  NotificationCenter::defaultCenter().addObserver("StartDownloadRecentCloudFile", [&](const Notification&) {
    c->recentDocuments = {x};
    sidebar()->clearRecentFiles();
  }, this);
  click(G::kRecent, "r.zip (acct1@localhost)");
  ASSERT_TRUE(qvwin::WaitFor([&] { return !downloadedId().isEmpty(); }));
  NotificationCenter::defaultCenter().removeObserver(this);
  EXPECT_EQ(downloadedId(), entryId);
  EXPECT_EQ(downloads(service), 1);
  // Opened in this window from its cache folder.
  EXPECT_TRUE(docs.front()->filePath().contains("/PickerDownloadAndUploadSubFolder/Dropbox/acct1@localhost/"));
  EXPECT_TRUE(docs.front()->isCloudFile);
  ASSERT_TRUE(qvwin::WaitFor([&] { return !docs.front()->isBusy(); }));
  EXPECT_EQ(texts(G::kRecent), (QStringList{"x.zip", "r.zip (acct1@localhost)"}));
  // A second click finds the listed tree at once.
  click(G::kRecent, "r.zip (acct1@localhost)");
  ASSERT_TRUE(qvwin::WaitFor([&] { return downloads(service) == 2; }));
  ASSERT_TRUE(qvwin::WaitFor([&] { return !docs.front()->isBusy(); }));

  // An account of the recorded e-mail whose sign-in answers another: "Wrong Account".
  auto other = account("Dropbox", "acct2");
  UserDefaults::standard().setObject("CloudEmails", QVariantMap{{"acct1", "acct1@localhost"}, {"acct2", "old@example.com"}});
  recordCloudArchive("id-elsewhere", "p", "old@example.com", "Dropbox", "old.zip");
  sidebar()->clearRecentFiles();
  prompter.expectAlert("Wrong Account", "OK");
  click(G::kRecent, texts(G::kRecent).filter("old@example.com").value(0, "missing"));
  ASSERT_TRUE(qvwin::WaitFor([&] { return prompter.remaining() == 0; }));
  EXPECT_EQ(downloads(service), 2);
  (void)other;
}

TEST_F(RecentArchives, DeletedInTheCloudTryAgainAndRemove) {
  auto service = dropboxWithArchive();
  const auto [entryId, parentId] = idsOf(service, "docs/deep/r.zip");
  const QString copy = recordCloudArchive(entryId, parentId, "acct1@localhost");
  QFile::remove(accountFolder("acct1") + "/docs/deep/r.zip");
  open(makeZip("a.zip"));

  prompter.expectAlert("", "Try again");
  click(G::kRecent, "r.zip (acct1@localhost)");
  ASSERT_TRUE(qvwin::WaitFor([&] { return prompter.remaining() == 0; }));
  EXPECT_TRUE(prompter.log().join("\n").contains(RecentCloudFiles::notFoundText()));
  prompter.expectAlert("", "Remove");
  QTest::qWait(50);
  EXPECT_EQ(prompter.remaining(), 1u);  // not before the half second
  clock.advance(500ms);
  ASSERT_TRUE(qvwin::WaitFor([&] { return prompter.remaining() == 0; }));
  ASSERT_TRUE(qvwin::WaitFor([&] { return texts(G::kRecent).isEmpty(); }));
  EXPECT_TRUE(RecentCloudFiles::records().isEmpty());
  EXPECT_FALSE(QFileInfo::exists(copy));
  const QString trash = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Trash";
  EXPECT_TRUE(QFileInfo::exists(trash + "/files/r.zip"));
  EXPECT_TRUE(QFileInfo::exists(trash + "/info/r.zip.trashinfo"));
  EXPECT_EQ(downloads(service), 0);
}

TEST_F(RecentArchives, AnEmptyAccountEndsInTwoPasses) {
  auto service = account("Dropbox", "empty");
  QDir().mkpath(accountFolder("empty"));
  recordCloudArchive("id-gone", "", "empty@localhost");
  open(makeZip("a.zip"));
  int passes = 0;
  NotificationCenter::defaultCenter().addObserver("StartDownloadRecentCloudFile", [&](const Notification&) { ++passes; }, this);
  prompter.expectAlert("", "Cancel");
  click(G::kRecent, "r.zip (empty@localhost)");
  ASSERT_TRUE(qvwin::WaitFor([&] { return prompter.remaining() == 0; }));
  QTest::qWait(100);
  NotificationCenter::defaultCenter().removeObserver(this);
  EXPECT_EQ(passes, 1);  // the files pane answered once; the second pass found the listing
  EXPECT_EQ(prompter.log().join("\n").count(RecentCloudFiles::notFoundText()), 1);
  EXPECT_LE(service->requestCount(Stratoline::LocalFolderService::Op::List), 2);
  EXPECT_EQ(RecentCloudFiles::records().size(), 1);
}

}  // namespace
