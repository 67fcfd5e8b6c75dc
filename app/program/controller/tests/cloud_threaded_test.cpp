// Cloud archives over real local-folder accounts: downloading and opening an archive (twice: one entry,
// the newest copy only), the name check, names and accounts that would lead out of the download folder,
// reopening a copy from the recent list (signed out, moved, gone, found again, searched through folders
// that list themselves), and clearing the recent documents with cloud archives open. Downloads run on
// the controller's queue; the test waits on the main thread's event loop for their ends. The archives
// open in real windows, whose icons Qt converts on its own thread pool; Qt's locks are invisible to
// ThreadSanitizer, so this program runs under the address sanitizer only (the download and lookup
// threads are covered by the cloud libraries' threaded tests).
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDirIterator>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <atomic>
#include <map>
#include <thread>

#include "base/shell/ShellSettings.h"
#include "core/cloud/PickerItemNames.h"
#include "core/cloud/QXSingletonCloudServiceDictionary.h"
#include "core/cloud/tests/CloudTestSupport.h"
#include "core/documents/QXRetryWindowController.h"
#include "core/documents/QXZipArchive.h"
#include "core/window/ArchiveCloudService.h"
#include "core/window/ArchiveTouchBar.h"
#include "core/window/QXZipArchiveViewController.h"
#include "core/window/tests/KeepingPrompter.h"
#include "platform/WidgetPrompter.h"
#include "program/controller/ArchiveLinkShares.h"
#include "program/controller/CloudArchives.h"
#include "program/controller/CloudArchives.h"
#include "program/controller/ProgramHosts.h"
#include "program/controller/ProgramWindowHost.h"
#include "program/controller/ShellHost.h"
#include "program/controller/tests/ShellFixture.h"
#include "stratoline/CloudError.h"
#include "stratoline/CloudServiceFactory.h"
#include "stratoline/LocalFolderService.h"
#include "testsupport/Screens.h"
#include "testsupport/doubles/RecordingProgressWindow.h"
#include "testsupport/doubles/ScriptedCloudPicker.h"
#include "ui/cloud/CloudSignInDialog.h"
#include "ui/cloud/SystemSharePicker.h"
#include "ui/sharing/QXSystemShareCloudServicePickerWindowController.h"
#include "ui/window/QXZipArchiveWindow.h"

using namespace quova;
using namespace std::chrono_literals;

namespace {

class Cloud : public qvtest::ShellFixture {
 protected:
  void SetUp() override {
    ShellFixture::SetUp();
    QXSingletonCloudServiceDictionary::getInstance().reset();
    makeDelegate();
    delegate->setLaunchedWithOpenDocuments(true);
    delegate->setReachabilityTest([] { return true; });
    delegate->applicationDidFinishLaunching();
    controller().cloud().setPicker(&picker);
    controller().cloud().setProgressWindow(&progress);
  }
  void TearDown() override {
    controller().operationQueue().waitUntilAllOperationsAreFinished();
    QCoreApplication::processEvents();
    QXSingletonCloudServiceDictionary::getInstance().reset();
    ShellFixture::TearDown();
  }
  // An account of a cloud kept in a folder of the test; `files` are made there by zip.
  std::shared_ptr<Stratoline::LocalFolderService> account(const QString& cloud, const QString& id) {
    accountFolder = qvtest::TestRoot() + "/accounts/" + QString(id).replace('/', '_');
    // The account signed in and registered as a sign-in leaves it: its service under its identifier,
    // its identifier in the stored list.
    Stratoline::LocalFolderService::Options o;
    o.accountFolder = accountFolder.toStdString();
    o.accountIdentifier = id.toStdString();
    o.kindName = QString(cloud).remove(' ').toStdString();
    auto s = Stratoline::LocalFolderService::create(o);
    auto& registry = QXSingletonCloudServiceDictionary::getInstance();
    registry.multicloudServiceDictionary().insert(id, s);
    if (cloud == "Linkora") {
      registry.setCloudService(cloud, s);
    } else {
      registry.addCloudAccountIdentifier(id, cloud, id + "@localhost");
    }
    return s;
  }
  QString zipInAccount(const QString& relative) {
    const QString path = accountFolder + "/" + relative;
    QDir().mkpath(QFileInfo(path).path());
    const QString member = makeFile("member.txt", "hello");
    EXPECT_EQ(std::system(("cd '" + QFileInfo(member).path() + "' && zip -q '" + path + "' member.txt").toUtf8().constData()), 0);
    return path;
  }
  // The picker item at a path of the account ("docs/a.zip").
  PickerItemRef itemAt(const std::shared_ptr<Stratoline::CloudService>& service, const QString& relative) {
    return qvcloud::ItemAt(service, relative);
  }
  // Opens the item through the picker of the cloud and waits for its document.
  Document* openFromCloud(const QString& cloud, const QString& id, const PickerItemRef& item) {
    const qsizetype before = controller().documents().size();
    picker.answer({CloudPicker::kResultOpen, {item}});
    controller().cloud().openDocumentFromCloud(cloud, id);
    if (!QTest::qWaitFor([&] { return controller().documents().size() > before; }, 10000)) return nullptr;
    // Its window loads it; the tests close it only once that is done.
    Document* d = controller().documents().last();
    if (!QTest::qWaitFor([&] { return !d->isBusy(); }, 10000)) return nullptr;
    return d;
  }
  // Closes the document once its load is done (a busy window refuses to close).
  static void closeWhenIdle(Document* d) {
    ASSERT_TRUE(QTest::qWaitFor([&] { return !d->isBusy(); }, 10000));
    d->close();
  }
  static QStringList entryValues(int i) {
    return CloudArchives::recentCloudFiles().value(i).toMap().first().toStringList();
  }
  QString downloads() { return CloudArchives::downloadFolder(); }
  QStringList filesBelow(const QString& dir) {
    QStringList out;
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) out << it.next();
    return out;
  }

  ScriptedCloudPicker picker;
  RecordingProgressWindow progress;
  QString accountFolder;
};

// A cloud whose folders list themselves and the folders above them: the root holds "a", "a" holds
// itself, the root and "b", and "b" holds "a". Each listing is counted. Answers come on a thread of
// their own, as a framework's do.
class LoopFolder final : public Stratoline::CloudFolder {
 public:
  LoopFolder(std::string id, std::atomic<int>& lists) : id_(std::move(id)), lists_(lists) {}
  std::string entryId() const override { return id_; }
  std::string name() const override { return id_; }
  std::shared_ptr<Stratoline::CloudFolder> parent() const override { return parent_.lock(); }
  std::optional<double> createdDate() const override { return {}; }
  std::optional<double> modifiedDate() const override { return {}; }
  void renameToName(const std::string&, Stratoline::EntryBlock) override {}
  void deleteWithCompletionBlock(Stratoline::ErrorBlock) override {}
  void loadSharableLinkWithCompletionBlock(Stratoline::LinkBlock) override {}
  void listWithCompletionBlock(Stratoline::EntriesBlock completion) override {
    ++lists_;
    std::vector<std::shared_ptr<Stratoline::CloudEntry>> entries;
    for (const auto& k : kids_)
      if (auto e = k.lock()) entries.push_back(e);
    std::thread([entries, completion] { completion(entries, nullptr); }).join();
  }
  void findForName(const std::string&, Stratoline::EntriesBlock) override {}
  void createFolder(const std::string&, Stratoline::FolderBlock) override {}
  std::shared_ptr<Stratoline::CloudRequest> uploadFile(const std::string&, const std::string&, Stratoline::FileBlock,
                                                       Stratoline::ProgressBlock) override {
    return nullptr;
  }
  std::weak_ptr<LoopFolder> parent_;
  std::vector<std::weak_ptr<LoopFolder>> kids_;

 private:
  std::string id_;
  std::atomic<int>& lists_;
};

class LoopService final : public Stratoline::CloudService {
 public:
  LoopService() {
    for (const char* id : {"r", "a", "b"}) folders_[id] = std::make_shared<LoopFolder>(id, lists);
    auto &r = folders_["r"], &a = folders_["a"], &b = folders_["b"];
    a->parent_ = r;
    b->parent_ = a;
    r->kids_ = {a};
    a->kids_ = {a, r, b};
    b->kids_ = {a};
  }
  bool isLogin() const override { return true; }
  void logout() override {}
  std::string getAccountIdentifier() const override { return "loop"; }
  std::string className() const override { return "DropboxService"; }
  std::string description() const override { return "loop"; }
  void login(Stratoline::LoginBlock) override {}
  bool handleOpenURL(const std::string&) override { return false; }
  void loadAccountInfoWithCompletionBlock(Stratoline::AccountInfoBlock) override {}
  void loadQuotaWithCompletionBlock(Stratoline::QuotaBlock) override {}
  void loadKnownFolderWithKey(int, Stratoline::FolderBlock completion) override {
    std::shared_ptr<Stratoline::CloudFolder> root = folders_["r"];
    std::thread([root, completion] { completion(root, nullptr); }).join();
  }
  void cancelAllRequests() override {}
  std::atomic<int> lists{0};

 private:
  std::map<std::string, std::shared_ptr<LoopFolder>> folders_;
};

}  // namespace

TEST_F(Cloud, TheSameArchiveOpenedTwiceLeavesOneEntryAndTheNewestCopy) {
  auto service = account("Dropbox", "acct1");
  zipInAccount("docs/a.zip");
  const PickerItemRef item = itemAt(service, "docs/a.zip");
  const PickerItemRef docs = itemAt(service, "docs");
  auto* first = openFromCloud("Dropbox", "acct1", item);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(picker.shown, QStringList{"Dropbox acct1"});
  const CloudFileLink link = controller().cloud().cloudFile(first);
  EXPECT_EQ(link.entryId, item.entryId());
  EXPECT_EQ(link.parentId, docs.entryId());
  EXPECT_EQ(link.cloudName, "Dropbox");
  EXPECT_TRUE(link.modificationDateWhenOpen.isValid());
  const QString copy1 = first->filePath();
  EXPECT_TRUE(copy1.startsWith(downloads() + "/Dropbox/acct1@localhost/"));
  EXPECT_TRUE(copy1.endsWith("/Dropbox/a.zip"));
  ASSERT_EQ(CloudArchives::recentCloudFiles().size(), 1);
  EXPECT_EQ(entryValues(0), (QStringList{"Dropbox", CloudArchives::urlText(copy1), "acct1@localhost", "NewDownload",
                                         docs.entryId()}));
  EXPECT_EQ(progress.calls.first(), "orderFront");
  EXPECT_TRUE(QTest::qWaitFor([&] { return progress.calls.contains("hide"); }, 5000));

  // A local archive between the two: the refreshed copy takes the older copy's place in the list.
  const QString local = makeZip("local.zip");
  controller().openDocumentWithContentsOfURL(local, true, nullptr);
  EXPECT_EQ(controller().recentDocuments(), (QStringList{local, copy1}));

  auto* second = openFromCloud("Dropbox", "acct1", item);
  ASSERT_NE(second, nullptr);
  const QString copy2 = second->filePath();
  EXPECT_NE(copy1, copy2);
  ASSERT_EQ(CloudArchives::recentCloudFiles().size(), 1);
  EXPECT_EQ(entryValues(0).value(3), "OldDownload");
  EXPECT_EQ(entryValues(0).value(1), CloudArchives::urlText(copy2));
  // The first copy stays: its document is still open.
  QStringList below = filesBelow(downloads());
  below.sort();
  EXPECT_EQ(below, (QStringList{copy1, copy2}));
  EXPECT_EQ(controller().recentDocuments(), (QStringList{copy2, local}));

  // Closed, the copy of the record goes with the next download; a record pointing outside our folder
  // keeps the file it points at.
  closeWhenIdle(second);
  ASSERT_TRUE(QTest::qWaitFor([&] { return controller().documentForURL(copy2) == nullptr; }, 10000));
  auto* third = openFromCloud("Dropbox", "acct1", item);
  ASSERT_NE(third, nullptr);
  EXPECT_FALSE(QFileInfo::exists(copy2));
  const QString mine = qvtest::TestRoot() + "/home/a.zip";
  QDir().mkpath(QFileInfo(mine).path());
  ASSERT_TRUE(QFile::copy(local, mine));
  QVariantList list = CloudArchives::recentCloudFiles();
  QStringList values = entryValues(0);
  values[1] = CloudArchives::urlText(mine);
  list[0] = QVariantMap{{list[0].toMap().firstKey(), values}};
  CloudArchives::setRecentCloudFiles(list);
  ASSERT_NE(openFromCloud("Dropbox", "acct1", item), nullptr);
  EXPECT_TRUE(QFileInfo::exists(mine));
  EXPECT_EQ(entryValues(0).value(3), "OldDownload");
}

TEST_F(Cloud, TheProgramsProgressWindowAsksToRetryAMissingArchive) {
  // The program's own window, as the assembled application has it.
  ProgramProgressWindow window;
  controller().cloud().setProgressWindow(&window);
  auto service = account("Dropbox", "acct1");
  const QString path = zipInAccount("gone.zip");
  const PickerItemRef item = itemAt(service, "gone.zip");
  QFile::remove(path);
  QString caption;
  prompter.expect(PromptStep{"dialog", "RetryWindow", "2", [&](QDialog* d) {
                               caption = static_cast<QXRetryWindowController*>(d)->captionText()->text();
                             }});
  const qsizetype before = controller().documents().size();
  picker.answer({CloudPicker::kResultOpen, {item}});
  controller().cloud().openDocumentFromCloud("Dropbox", "acct1");
  ASSERT_TRUE(QTest::qWaitFor([&] { return prompter.remaining() == 0; }, 10000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return controller().operationQueue().operationCount() == 0; }, 10000));
  QCoreApplication::processEvents();
  EXPECT_EQ(caption, "File not found on Dropbox");
  EXPECT_EQ(controller().documents().size(), before);
  EXPECT_TRUE(CloudArchives::recentCloudFiles().isEmpty());
  controller().cloud().setProgressWindow(&progress);
}

TEST_F(Cloud, TheProgramsPickerOpensThePickedArchive) {
  // The program's picker: its open mode shows the account, and the archive chosen in it opens.
  controller().cloud().setPicker(nullptr);
  account("Dropbox", "acct1");
  zipInAccount("docs/picked.zip");
  zipInAccount("other.zip");
  const qsizetype before = controller().documents().size();
  prompter.expect({"dialog", "PickerWindow", "0", [&](QDialog* d) {
                     auto* icons = d->findChild<QListView*>("iconView");
                     ASSERT_NE(icons, nullptr);
                     auto row = [&](const QString& name) {
                       QModelIndex found;
                       (void)QTest::qWaitFor([&] {  // an absent name answers an invalid index
                         for (int r = 0; r < icons->model()->rowCount(); ++r)
                           if (icons->model()->index(r, 0).data().toString() == name) found = icons->model()->index(r, 0);
                         return found.isValid();
                       }, 10000);
                       return found;
                     };
                     auto* open = d->findChild<QWidget*>("openView")->findChild<QPushButton*>("confirmButton");
                     icons->selectionModel()->select(row("docs"), QItemSelectionModel::ClearAndSelect);
                     open->click();  // a folder is entered
                     icons->selectionModel()->select(row("picked.zip"), QItemSelectionModel::ClearAndSelect);
                     open->click();
                   }});
  controller().cloud().openDocumentFromCloud("Dropbox", "acct1");
  ASSERT_TRUE(QTest::qWaitFor([&] { return controller().documents().size() > before; }, 10000));
  Document* d = controller().documents().last();
  EXPECT_EQ(QFileInfo(d->filePath()).fileName(), "picked.zip");
  closeWhenIdle(d);
  controller().cloud().setPicker(&picker);
}

TEST_F(Cloud, NamesAreCheckedAndForbiddenCharactersDropped) {
  auto service = account("Dropbox", "acct1");
  zipInAccount("we?ird*.zip");
  auto* d = openFromCloud("Dropbox", "acct1", itemAt(service, "we?ird*.zip"));
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(QFileInfo(d->filePath()).fileName(), "weird.zip");

  const QString ascii = QString(293, 'n') + "end.zip";
  QString japanese;
  for (int i = 0; i < 100; ++i) japanese += QChar(0x65E5 + i % 3);
  for (const QString& name : {ascii, japanese}) {
    PickerItemRef item = itemAt(service, "we?ird*.zip");
    item.setName(name);
    ASSERT_EQ(name.toUtf8().size(), 300);
    prompter.expectAlert("Error", "OK");
    EXPECT_FALSE(checkAndSanitizeIllegalFileNameWithItem(item));
    EXPECT_TRUE(prompter.log().join("\n").contains("\"" + name.left(8) + "..." + name.right(7) + "\" is too long"));
  }
}

TEST_F(Cloud, ReportedNamesAndAccountsStayInsideTheDownloadFolder) {
  auto service = account("Google Drive", "a/../../x");
  zipInAccount("evil.zip");
  service->setReportedName("evil.zip", "..");
  auto* d = openFromCloud("Google Drive", "a/../../x", itemAt(service, ".."));
  ASSERT_NE(d, nullptr);
  const QString copy = QFileInfo(d->filePath()).absoluteFilePath();
  EXPECT_TRUE(copy.startsWith(downloads() + "/Google Drive/a_.._.._x@localhost/")) << copy.toStdString();
  EXPECT_EQ(QFileInfo(copy).fileName(), "_");
  EXPECT_EQ(copy.mid(downloads().size() + 1).split('/').size(), 5);
  EXPECT_EQ(filesBelow(qvtest::TestRoot()).filter("evil").size(), 1);  // only the account's own file
  EXPECT_EQ(entryValues(0).value(2), "a/../../x@localhost");
}

TEST_F(Cloud, ReopeningACopyFetchesItAgainOrSaysWhy) {
  auto service = account("OneDrive", "acct2");
  zipInAccount("docs/r.zip");
  auto* d = openFromCloud("OneDrive", "acct2", itemAt(service, "docs/r.zip"));
  ASSERT_NE(d, nullptr);
  const QString copy = d->filePath();
  closeWhenIdle(d);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  // Signed out: asked to sign in as the recorded account; nothing is fetched.
  service->setSignedIn(false);
  prompter.expectAlert("Please sign in first", "Cancel");
  controller().openDocumentWithContentsOfURL(copy, true, nullptr);
  EXPECT_TRUE(prompter.log().join("\n").contains("Please sign in as the \"acct2@localhost\" account"));
  EXPECT_TRUE(controller().documents().isEmpty());
  service->setSignedIn(true);

  // Still there: downloaded again and opened, the old copy gone.
  Document* again = [&]() -> Document* {
    controller().openDocumentWithContentsOfURL(copy, true, nullptr);
    if (!QTest::qWaitFor([&] { return controller().documents().size() == 1; }, 10000)) return nullptr;
    return controller().documents().first();
  }();
  ASSERT_NE(again, nullptr);
  EXPECT_NE(again->filePath(), copy);
  EXPECT_FALSE(QFileInfo::exists(copy));
  EXPECT_EQ(entryValues(0).value(3), "OldDownload");
  const QString copy2 = again->filePath();
  closeWhenIdle(again);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  // Moved to another folder: "Try again" searches again half a second later (found once it is back).
  QDir().mkpath(accountFolder + "/other");
  ASSERT_TRUE(QFile::rename(accountFolder + "/docs/r.zip", accountFolder + "/other/r.zip"));
  prompter.expectAlert("", "Try again");
  controller().openDocumentWithContentsOfURL(copy2, true, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return prompter.remaining() == 0; }, 10000));
  ASSERT_TRUE(QFile::rename(accountFolder + "/other/r.zip", accountFolder + "/docs/r.zip"));
  clock.advance(500ms);
  ASSERT_TRUE(QTest::qWaitFor([&] { return controller().documents().size() == 1; }, 10000));
  const QString copy3 = controller().documents().first()->filePath();
  EXPECT_FALSE(QFileInfo::exists(copy2));
  closeWhenIdle(controller().documents().first());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  // Moved again: "Remove" forgets the entry and moves the copy, the last one there is, to the Trash.
  ASSERT_TRUE(QFile::rename(accountFolder + "/docs/r.zip", accountFolder + "/other/r.zip"));
  prompter.expectAlert("", "Remove");
  controller().openDocumentWithContentsOfURL(copy3, true, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return prompter.remaining() == 0; }, 10000));
  EXPECT_TRUE(prompter.log().join("\n").contains("moves its local copy to the Trash. | Try again, Remove, Cancel"));
  EXPECT_TRUE(CloudArchives::recentCloudFiles().isEmpty());
  EXPECT_FALSE(QFileInfo::exists(copy3));
  const QString trashed = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Trash/files/" +
                          QFileInfo(copy3).fileName();
  EXPECT_TRUE(QFileInfo::exists(trashed)) << trashed.toStdString();
}

TEST_F(Cloud, AVanishedParentFolderEndsTheSearchSilently) {
  auto service = account("Dropbox", "acct1");
  zipInAccount("docs/deep/v.zip");
  zipInAccount("keep/k.zip");
  auto* d = openFromCloud("Dropbox", "acct1", itemAt(service, "docs/deep/v.zip"));
  ASSERT_NE(d, nullptr);
  const QString copy = d->filePath();
  closeWhenIdle(d);
  QDir(accountFolder + "/docs").removeRecursively();
  const int lists = service->requestCount(Stratoline::LocalFolderService::Op::List);
  controller().openDocumentWithContentsOfURL(copy, true, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return service->requestCount(Stratoline::LocalFolderService::Op::List) >= lists + 2; }, 10000));
  QTest::qWait(200);
  EXPECT_TRUE(prompter.log().isEmpty());
  EXPECT_TRUE(controller().documents().isEmpty());
}

TEST_F(Cloud, TheSearchEntersEachFolderOnceWhenFoldersListThemselves) {
  auto service = std::make_shared<LoopService>();
  const PickerItemRef root = PickerItemRef::initWithCloudService(service);
  // A parent folder that none of them is: every folder is listed once, then the search ends unasked.
  controller().cloud().loadNeedDownloadCloudRecentFile(root, "x", "elsewhere", root);
  ASSERT_TRUE(QTest::qWaitFor([&] { return service->lists >= 3; }, 10000));
  QTest::qWait(200);
  EXPECT_EQ(service->lists, 3);
  EXPECT_TRUE(prompter.log().isEmpty());

  // The parent found through the loop: its listing lacks the file, which is said once.
  service->lists = 0;
  prompter.expectAlert("", "Cancel");
  controller().cloud().loadNeedDownloadCloudRecentFile(root, "x", "b", root);
  ASSERT_TRUE(QTest::qWaitFor([&] { return prompter.remaining() == 0; }, 10000));
  QTest::qWait(200);
  EXPECT_EQ(service->lists, 3);
  EXPECT_EQ(prompter.log().join("\n").count("The file cannot be found in this cloud."), 1);
}

TEST_F(Cloud, ClearMenuKeepsWhatOpenCloudArchivesUse) {
  auto service = account("Google Drive", "g1");
  zipInAccount("c.zip");
  zipInAccount("s.zip");
  zipInAccount("gone.zip");
  // A download whose archive was closed again: its entry and copy go at the clear.
  auto* stale = openFromCloud("Google Drive", "g1", itemAt(service, "gone.zip"));
  ASSERT_NE(stale, nullptr);
  const QString staleCopy = stale->filePath();
  closeWhenIdle(stale);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  // A cloud archive open first.
  auto* cloudFirst = openFromCloud("Google Drive", "g1", itemAt(service, "c.zip"));
  ASSERT_NE(cloudFirst, nullptr);
  const QString local = makeZip("l.zip");
  controller().openDocumentWithContentsOfURL(local, true, nullptr);
  // A cloud archive open second.
  auto* cloudLater = openFromCloud("Google Drive", "g1", itemAt(service, "s.zip"));
  ASSERT_NE(cloudLater, nullptr);
  ASSERT_EQ(CloudArchives::recentCloudFiles().size(), 3);

  controller().clearRecentDocuments();
  EXPECT_TRUE(controller().recentDocuments().isEmpty());
  ASSERT_EQ(CloudArchives::recentCloudFiles().size(), 2);
  EXPECT_EQ(entryValues(0).value(1), CloudArchives::urlText(cloudFirst->filePath()));
  EXPECT_EQ(entryValues(1).value(1), CloudArchives::urlText(cloudLater->filePath()));
  EXPECT_TRUE(QFileInfo::exists(cloudFirst->filePath()));
  EXPECT_TRUE(QFileInfo::exists(cloudLater->filePath()));
  EXPECT_FALSE(QFileInfo::exists(staleCopy));
  clock.advance(1s);
  EXPECT_EQ(controller().recentDocuments(), QStringList{cloudFirst->filePath()});

  // With nothing open, the cloud list and the download folder go.
  for (Document* d : controller().documents()) closeWhenIdle(d);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  controller().clearRecentDocuments();
  EXPECT_TRUE(CloudArchives::recentCloudFiles().isEmpty());
  EXPECT_FALSE(QFileInfo::exists(downloads()));
}

TEST_F(Cloud, AccountsGiveTheMultiAccountMenu) {
  QAction item("Open from Dropbox");
  controller().cloud().configMenuItemWithMultiAccountSupport(&item, "Dropbox");
  EXPECT_FALSE(item.data().toString().isEmpty());  // a new account to sign in
  EXPECT_EQ(item.menu(), nullptr);
  account("Dropbox", "one");
  controller().cloud().configMenuItemWithMultiAccountSupport(&item, "Dropbox");
  EXPECT_EQ(item.data().toString(), "one");
  account("Dropbox", "two");
  controller().cloud().configMenuItemWithMultiAccountSupport(&item, "Dropbox");
  ASSERT_NE(item.menu(), nullptr);
  EXPECT_EQ(item.data().toString(), "");
  QStringList titles;
  for (QAction* a : item.menu()->actions()) titles << a->text();
  EXPECT_EQ(titles, (QStringList{"one@localhost", "two@localhost"}));
  // The parent of the submenu opens nothing.
  controller().cloud().openDocumentFromCloud("Dropbox", "");
  EXPECT_TRUE(picker.shown.isEmpty());
  delete item.menu();
}

TEST_F(Cloud, ARunningDownloadKeepsTheApplicationBusy) {
  auto service = account("Dropbox", "acct1");
  zipInAccount("slow.zip");
  const PickerItemRef item = itemAt(service, "slow.zip");
  service->setDelay(300ms, Stratoline::LocalFolderService::Op::Download);
  picker.answer({CloudPicker::kResultOpen, {item}});
  controller().cloud().openDocumentFromCloud("Dropbox", "acct1");
  EXPECT_TRUE(controller().isBusy());
  ASSERT_TRUE(QTest::qWaitFor([&] { return controller().documents().size() == 1; }, 10000));
  // The download is done; what remains is the opened archive's own load.
  EXPECT_FALSE(controller().operationQueue().isBusy());
  EXPECT_TRUE(QTest::qWaitFor([&] { return !controller().isBusy(); }, 10000));
}

namespace {

// A redirect reaches the service whose sign-in started last.
TEST_F(Cloud, RedirectsReachTheLastSignIn) {
  struct Redirected : Stratoline::CloudService {
    std::vector<std::string> urls;
    bool isLogin() const override { return false; }
    void logout() override {}
    std::string getAccountIdentifier() const override { return "r"; }
    std::string className() const override { return "DropboxService"; }
    std::string description() const override { return "redirected"; }
    void login(Stratoline::LoginBlock) override {}
    bool handleOpenURL(const std::string& url) override {
      urls.push_back(url);
      return true;
    }
    void loadAccountInfoWithCompletionBlock(Stratoline::AccountInfoBlock) override {}
    void loadQuotaWithCompletionBlock(Stratoline::QuotaBlock) override {}
    void loadKnownFolderWithKey(int, Stratoline::FolderBlock) override {}
    void cancelAllRequests() override {}
  };
  auto service = std::make_shared<Redirected>();
  ShellHost hooks;
  hooks.handleOpenURL("db-x://1/connect?code=y");  // no sign-in yet: nothing to reach
  QXSingletonCloudServiceDictionary::getInstance().setLastLoginCloudService(service);
  hooks.handleOpenURL("db-x://1/connect?code=y");
  EXPECT_EQ(service->urls, std::vector<std::string>{"db-x://1/connect?code=y"});
}

// The archive window's default share service is the registry's.
TEST_F(Cloud, TheArchiveWindowAsksTheRegistryForTheDefault) {
  ProgramWindowHost services(nullptr);
  EXPECT_EQ(services.defaultCloudServiceName(), "");
  auto service = account("Google Drive", "g1");
  QXSingletonCloudServiceDictionary::setAsDefaultCloud(service);
  EXPECT_EQ(services.defaultCloudServiceName(), "Google Drive");
  QXSingletonCloudServiceDictionary::removeDefaultCloud();
  EXPECT_EQ(services.defaultCloudServiceName(), "");
}

// The launched application signs in through its chooser window: through rclone, a cloud's sign-in shows
// it, and its Cancel ends the sign-in as cancelled.
TEST_F(Cloud, TheLaunchedApplicationSignsInThroughItsChooser) {
  if (!Stratoline::CloudServiceFactory::rcloneAvailable()) GTEST_SKIP() << "rclone is missing";
  qputenv("RCLONE_CONFIG", (qvtest::TestRoot() + "/rclone.conf").toUtf8());
  auto service = Stratoline::CloudServiceFactory::sharedService(Stratoline::CloudKind::OneDrive);
  ASSERT_TRUE(service);
  std::atomic<long> code{0};
  service->login([&](Stratoline::CloudErrorPtr e, std::string) { code = e ? e->code : -1; });
  CloudSignInDialog* dialog = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<CloudSignInDialog*>(w); d && d->isVisible()) dialog = d;
    return dialog != nullptr;
  }, 10000));
  QTest::mouseClick(dialog->findChild<QPushButton*>("cancel"), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return code.load() != 0; }, 5000));
  EXPECT_EQ(code.load(), Stratoline::kCSErrorCancelled);
  Stratoline::CloudServiceFactory::stopRclone();
}

}  // namespace

// Copy link in the assembled program, from the archive window's action pane: through the default
// share service the archive goes up once into "Linkora/yyyyMMdd HHmmss" and its link is on the
// clipboard, again unchanged the same link with no upload; with no default the share menu opens and
// its Linkora entry uploads the uniquely named copy into Linkora's root, with no usage event; an
// unchanged cloud archive copies its own file's link.
namespace {
QXZipArchiveWindow* windowOf(Document* d) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* window = qobject_cast<QXZipArchiveWindow*>(w);
        window && window->archiveViewController() && window->archiveViewController()->zipArchive() == d)
      return window;
  return nullptr;
}
QByteArray bytesOf(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
// The local copy of a cloud archive changes: other bytes and a later time.
bool changeLocalCopy(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::Append) && f.write("changed") == 7 && f.flush() &&
         f.setFileTime(QDateTime::currentDateTime().addSecs(120), QFileDevice::FileModificationTime);
}
int shareLinkEvents() {
  int n = 0;
  for (const auto& e : qvtest::TallyportRecorder::shared().events()) n += e.name == "feature.share-link";
  return n;
}
}  // namespace

TEST_F(Cloud, CopyLinkFromTheWindowUploadsOnceAndReusesTheLinkOfTheUnchangedArchive) {
  auto dropbox = account("Dropbox", "d1");
  QXSingletonCloudServiceDictionary::setAsDefaultCloud(dropbox);
  QXTallyportHelper::sharedQXTallyportHelper().setDisableTrackEvent(false);
  const QString local = makeZip("report.zip");
  controller().openDocumentWithContentsOfURL(local, true, nullptr);
  ASSERT_EQ(controller().documents().size(), 1);
  Document* d = controller().documents().first();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !d->isBusy(); }, 10000));
  QXZipArchiveWindow* window = windowOf(d);
  ASSERT_NE(window, nullptr);
  auto* copyLink = window->findChild<QAction*>("shareCopyLink");
  ASSERT_NE(copyLink, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return copyLink->isEnabled(); }, 10000));
  QApplication::clipboard()->setText("before");
  prompter.expectAlert("Copy Link", "OK");
  copyLink->trigger();
  ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::clipboard()->text() != "before"; }, 10000));
  const QString link = QApplication::clipboard()->text();
  EXPECT_TRUE(QFileInfo(accountFolder + "/Linkora/20240305 140709/report.zip").isFile());
  EXPECT_EQ(dropbox->requestCount(Stratoline::LocalFolderService::Op::Upload), 1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return shareLinkEvents() == 1; }, 5000));

  QApplication::clipboard()->setText("again");
  prompter.expectAlert("Copy Link", "OK");
  copyLink->trigger();
  ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::clipboard()->text() != "again"; }, 10000));
  EXPECT_EQ(QApplication::clipboard()->text(), link);
  EXPECT_EQ(dropbox->requestCount(Stratoline::LocalFolderService::Op::Upload), 1);
  QTest::qWait(50);
  EXPECT_EQ(shareLinkEvents(), 1);
  closeWhenIdle(d);
}

TEST_F(Cloud, CopyLinkWithoutADefaultServiceOffersTheShareMenuAndItsLinkoraEntrySendsNoEvent) {
  auto linkora = account("Linkora", "linkora");
  QXTallyportHelper::sharedQXTallyportHelper().setDisableTrackEvent(false);
  const QString local = makeZip("photos.zip");
  controller().openDocumentWithContentsOfURL(local, true, nullptr);
  Document* d = controller().documents().first();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !d->isBusy(); }, 10000));
  QAction* copyLink = windowOf(d)->findChild<QAction*>("shareCopyLink");
  ASSERT_TRUE(QTest::qWaitFor([&] { return copyLink->isEnabled(); }, 10000));
  copyLink->trigger();
  QMenu* menu = ArchiveLinkShares::lastShareMenu();
  ASSERT_NE(menu, nullptr);
  QStringList titles;
  for (QAction* a : menu->actions()) titles << a->text();
  EXPECT_EQ(titles, QStringList({"Using Linkora...", "Using Dropbox...", "Using Google Drive...", "Using OneDrive..."}));
  EXPECT_EQ(linkora->requestCount(Stratoline::LocalFolderService::Op::Upload), 0);
  QApplication::clipboard()->setText("before");
  prompter.expectAlert("Copy Link", "OK");
  menu->actions().first()->trigger();
  ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::clipboard()->text() != "before"; }, 10000));
  EXPECT_TRUE(QFileInfo(accountFolder + "/photos_20240305 140709.zip").isFile());
  QTest::qWait(50);
  EXPECT_EQ(shareLinkEvents(), 0);
  closeWhenIdle(d);
}

TEST_F(Cloud, CopyLinkOfAnUnchangedCloudArchiveCopiesItsOwnFilesLink) {
  auto dropbox = account("Dropbox", "d1");
  zipInAccount("docs/a.zip");
  Document* d = openFromCloud("Dropbox", "d1", itemAt(dropbox, "docs/a.zip"));
  ASSERT_NE(d, nullptr);
  QApplication::clipboard()->setText("before");
  prompter.expectAlert("Copy Link", "OK");
  QAction* copyLink = windowOf(d)->findChild<QAction*>("shareCopyLink");
  ASSERT_TRUE(QTest::qWaitFor([&] { return copyLink->isEnabled(); }, 10000));
  copyLink->trigger();
  ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::clipboard()->text() != "before"; }, 10000));
  EXPECT_FALSE(QApplication::clipboard()->text().isEmpty());
  EXPECT_EQ(dropbox->requestCount(Stratoline::LocalFolderService::Op::Upload), 0);
  closeWhenIdle(d);
}

// A changed cloud archive is offered for saving back first: Save uploads it over its cloud file, which
// is found again and whose link is copied; Do Not Save copies the old file's link; Cancel does nothing.
TEST_F(Cloud, CopyLinkOfAChangedCloudArchiveSavesItBackFirstWhenAsked) {
  auto dropbox = account("Dropbox", "d1");
  zipInAccount("docs/a.zip");
  Document* d = openFromCloud("Dropbox", "d1", itemAt(dropbox, "docs/a.zip"));
  ASSERT_NE(d, nullptr);
  QAction* copyLink = windowOf(d)->findChild<QAction*>("shareCopyLink");
  ASSERT_TRUE(QTest::qWaitFor([&] { return copyLink->isEnabled(); }, 10000));
  ASSERT_TRUE(changeLocalCopy(d->filePath()));
  QApplication::clipboard()->setText("before");
  prompter.expectAlert("Save the changes to the cloud?", "Cancel");
  copyLink->trigger();
  QTest::qWait(100);
  EXPECT_EQ(QApplication::clipboard()->text(), "before");

  prompter.expectAlert("Save the changes to the cloud?", "Do Not Save");
  prompter.expectAlert("Copy Link", "OK");
  copyLink->trigger();
  ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::clipboard()->text() != "before"; }, 10000));
  EXPECT_EQ(dropbox->requestCount(Stratoline::LocalFolderService::Op::Upload), 0);

  QApplication::clipboard()->setText("before");
  prompter.expectAlert("Save the changes to the cloud?", "Save");
  prompter.expectAlert("Copy Link", "OK");
  copyLink->trigger();
  ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::clipboard()->text() != "before"; }, 10000));
  EXPECT_EQ(dropbox->requestCount(Stratoline::LocalFolderService::Op::Upload), 1);
  EXPECT_EQ(bytesOf(accountFolder + "/docs/a.zip"), bytesOf(d->filePath()));
  // Saved back, it is unchanged again: the next copy asks nothing.
  QApplication::clipboard()->setText("again");
  prompter.expectAlert("Copy Link", "OK");
  copyLink->trigger();
  ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::clipboard()->text() != "again"; }, 10000));
  EXPECT_EQ(dropbox->requestCount(Stratoline::LocalFolderService::Op::Upload), 1);
  closeWhenIdle(d);
}

// Closing a changed cloud archive and choosing Save puts the local copy over the cloud file (replacing
// it, in the folder that holds it), then the window goes.
TEST_F(Cloud, ClosingAChangedCloudArchiveSavesItOverItsCloudFile) {
  auto dropbox = account("Dropbox", "d1");
  zipInAccount("docs/a.zip");
  Document* d = openFromCloud("Dropbox", "d1", itemAt(dropbox, "docs/a.zip"));
  ASSERT_NE(d, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !d->isBusy(); }, 10000));
  ASSERT_TRUE(changeLocalCopy(d->filePath()));
  const QByteArray changed = bytesOf(d->filePath());
  QPointer<QXZipArchiveWindow> window = windowOf(d);
  ASSERT_NE(window, nullptr);
  prompter.expectAlert("Save the changes to the cloud?", "Save");
  window->close();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window || !window->isVisible(); }, 20000));
  EXPECT_EQ(prompter.remaining(), 0u);
  EXPECT_EQ(dropbox->requestCount(Stratoline::LocalFolderService::Op::Upload), 1);
  EXPECT_EQ(bytesOf(accountFolder + "/docs/a.zip"), changed);
  EXPECT_EQ(QDir(accountFolder + "/docs").entryList(QDir::Files | QDir::Hidden), QStringList{"a.zip"});
}

// The window's "Email a Link..." through the default share service: the archive goes up once and the
// message holds the uploaded file's link; again unchanged, the same link without an upload.
TEST_F(Cloud, EmailALinkFromTheWindowUploadsOnceAndMailsTheLink) {
  auto dropbox = account("Dropbox", "d1");
  QXSingletonCloudServiceDictionary::setAsDefaultCloud(dropbox);
  QXTallyportHelper::sharedQXTallyportHelper().setDisableTrackEvent(false);
  controller().openDocumentWithContentsOfURL(makeZip("report.zip"), true, nullptr);
  Document* d = controller().documents().first();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !d->isBusy(); }, 10000));
  QAction* emailLink = windowOf(d)->findChild<QAction*>("shareEmailLink");
  ASSERT_NE(emailLink, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return emailLink->isEnabled(); }, 10000));
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    emailLink->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return mail.count() == round; }, 10000));
    EXPECT_TRUE(mail.messages().last().body.startsWith("stratoline-share:")) << mail.messages().last().body.toStdString();
    EXPECT_TRUE(mail.messages().last().attachments.isEmpty());
  }
  EXPECT_EQ(mail.messages()[0].body, mail.messages()[1].body);
  EXPECT_EQ(dropbox->requestCount(Stratoline::LocalFolderService::Op::Upload), 1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return shareLinkEvents() == 1; }, 5000));
  EXPECT_TRUE(qvtest::TallyportRecorder::shared().events().last().data.contains("share.source=mail|"));
  closeWhenIdle(d);
}

// The Share command from the action pane's "Share elsewhere": the archive goes up to the default share
// service and the share picker offers its link under the button; Copy Link fills the clipboard and
// E-mail Link mails the share text; a second share offers the same link at once, an edit between
// uploads again.
namespace {
QMenu* openSharePicker() {
  QMenu* found = nullptr;
  (void)QTest::qWaitFor([&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* m = qobject_cast<QMenu*>(w); m && m->objectName() == "shareMenu" && m->isVisible()) found = m;
    return found != nullptr;
  }, 10000);
  return found;
}
}  // namespace

TEST_F(Cloud, ShareOffersTheUploadedLinkInTheSharePickerAndReusesItWhileTheArchiveIsUnchanged) {
  auto dropbox = account("Dropbox", "d1");
  QXSingletonCloudServiceDictionary::setAsDefaultCloud(dropbox);
  QXTallyportHelper::sharedQXTallyportHelper().setDisableTrackEvent(false);
  const QString local = makeZip("report.zip");
  controller().openDocumentWithContentsOfURL(local, true, nullptr);
  Document* d = controller().documents().first();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !d->isBusy(); }, 10000));
  QXZipArchiveWindow* window = windowOf(d);
  auto* shareElse = window->findChild<QPushButton*>("shareElseButton");
  ASSERT_NE(shareElse, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return shareElse->isEnabled(); }, 10000));
  shareElse->click();
  QMenu* picker = openSharePicker();
  ASSERT_NE(picker, nullptr);
  EXPECT_EQ(picker->title(), "report.zip");
  qvtest::SaveScreens(picker, "share-picker");
  EXPECT_TRUE(QFileInfo(accountFolder + "/Linkora/20240305 140709/report.zip").isFile());
  EXPECT_EQ(dropbox->requestCount(Stratoline::LocalFolderService::Op::Upload), 1);
  const QString link = picker->findChild<QAction*>("shareCopyLink")->data().toString();
  EXPECT_TRUE(link.startsWith("stratoline-share:")) << link.toStdString();
  QStringList events;
  for (const auto& e : qvtest::TallyportRecorder::shared().events()) events << e.name + " " + e.data;
  EXPECT_TRUE(events.contains("feature.share ShareSource=ActionsPane|ShareType=Dropbox|") ||
              events.contains("feature.share ShareType=Dropbox|ShareSource=ActionsPane|"))
      << events.join("; ").toStdString();
  picker->findChild<QAction*>("shareEmailLink")->trigger();
  ASSERT_EQ(mail.count(), 1);
  EXPECT_EQ(mail.messages().last().body, "...has files to share with you.\n\nreport.zip:\n" + link);
  picker->close();

  // Again: the same link, no upload.
  QCoreApplication::processEvents();
  shareElse->click();
  picker = openSharePicker();
  ASSERT_NE(picker, nullptr);
  EXPECT_EQ(picker->findChild<QAction*>("shareCopyLink")->data().toString(), link);
  EXPECT_EQ(dropbox->requestCount(Stratoline::LocalFolderService::Op::Upload), 1);
  QApplication::clipboard()->setText("before");
  prompter.expectAlert("Copy Link", "OK");
  picker->findChild<QAction*>("shareCopyLink")->trigger();
  EXPECT_EQ(QApplication::clipboard()->text(), link);
  picker->close();

  // The archive changes: it goes up again, with a link of its own.
  const QString more = makeFile("more.txt", "more");
  ASSERT_EQ(std::system(("cd '" + QFileInfo(more).path() + "' && zip -q '" + local + "' more.txt").toUtf8().constData()), 0);
  clock.advance(std::chrono::seconds(3));
  QCoreApplication::processEvents();
  shareElse->click();
  picker = openSharePicker();
  ASSERT_NE(picker, nullptr);
  EXPECT_NE(picker->findChild<QAction*>("shareCopyLink")->data().toString(), link);
  EXPECT_EQ(dropbox->requestCount(Stratoline::LocalFolderService::Op::Upload), 2);
  picker->close();
  closeWhenIdle(d);
}

// With no default share service the guide comes first: its Linkora button makes Linkora the default
// and the share restarts, uploading the uniquely named copy into Linkora's root.
TEST_F(Cloud, ShareWithoutADefaultServiceAsksTheGuideThenSharesThroughLinkora) {
  // The program's Linkora: the framework's shared service, a local folder here.
  Stratoline::CloudServiceFactory::setLocalFolderBase((qvtest::TestRoot() + "/clouds").toStdString());
  auto linkora = std::dynamic_pointer_cast<Stratoline::LocalFolderService>(
      Stratoline::CloudServiceFactory::sharedService(Stratoline::CloudKind::Linkora));
  ASSERT_TRUE(linkora);
  accountFolder = QString::fromStdString(linkora->accountFolder());
  const QString local = makeZip("photos.zip");
  controller().openDocumentWithContentsOfURL(local, true, nullptr);
  Document* d = controller().documents().first();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !d->isBusy(); }, 10000));
  auto* shareElse = windowOf(d)->findChild<QPushButton*>("shareElseButton");
  ASSERT_TRUE(QTest::qWaitFor([&] { return shareElse->isEnabled(); }, 10000));
  prompter.expect(PromptStep{"dialog", "DefaultShareServiceGuideWindow", "2", {}});
  shareElse->click();
  QTest::qWait(50);
  EXPECT_EQ(linkora->requestCount(Stratoline::LocalFolderService::Op::Upload), 0);
  EXPECT_FALSE(QXSingletonCloudServiceDictionary::getInstance().getDefaultCloudService());

  prompter.expect(PromptStep{"dialog", "DefaultShareServiceGuideWindow", "0", {}});
  shareElse->click();
  QMenu* picker = openSharePicker();
  ASSERT_NE(picker, nullptr);
  EXPECT_EQ(picker->title(), "photos_20240305 140709.zip");
  EXPECT_TRUE(QFileInfo(accountFolder + "/photos_20240305 140709.zip").isFile());
  EXPECT_EQ(QXSingletonCloudServiceDictionary::getInstance().getDefaultCloudService(), linkora);
  picker->close();
  closeWhenIdle(d);
  Stratoline::CloudServiceFactory::setLocalFolderBase("");
}

TEST(SharePicker, TheShareElsewhereButtonAnchorsItLeftOfItsRightEdgeAndOneHeightUp) {
  QPushButton elsewhere("Share elsewhere");
  elsewhere.setObjectName("shareElseButton");
  elsewhere.resize(120, 30);
  EXPECT_EQ(SystemSharePicker::anchorRect(&elsewhere), QRect(116, -30, 120, 30));
  QPushButton plain("Share");
  plain.resize(80, 24);
  EXPECT_EQ(SystemSharePicker::anchorRect(&plain), QRect(0, 0, 80, 24));
  EXPECT_EQ(SystemSharePicker::anchorRect(nullptr), QRect());
}

// An upload that does not fit, skipped in the retry prompt, offers the service picker again with only
// that account disabled: the second Dropbox account chosen gets the file and becomes the default.
namespace {
QString accountFolderOf(const QString& id) { return qvtest::TestRoot() + "/accounts/" + id; }
QStringList pickerRows(QListView* list, bool enabledOnly) {
  QStringList out;
  for (int i = 0; i < list->model()->rowCount(); ++i) {
    const QModelIndex index = list->model()->index(i, 0);
    if (!enabledOnly || (index.flags() & Qt::ItemIsEnabled)) out << index.data().toString();
  }
  return out;
}
// Selects the row of the account and continues.
void chooseAccount(QDialog* picker, const CloudServicePtr& account) {
  auto* list = picker->findChild<QListView*>("cloudServiceList");
  auto* p = static_cast<QXSystemShareCloudServicePickerWindowController*>(picker);
  for (int i = 0; i < list->model()->rowCount(); ++i) {
    p->selectRow(i);
    if (p->getSelectedCloudService() == account) break;
  }
  ASSERT_EQ(p->getSelectedCloudService(), account);
  picker->findChild<QPushButton*>("continueButton")->click();
}
Document* openLocal(QXDocumentController& controller, const QString& path) {
  controller.openDocumentWithContentsOfURL(path, true, nullptr);
  Document* d = controller.documents().last();
  return QTest::qWaitFor([&] { return !d->isBusy(); }, 10000) ? d : nullptr;
}
QPushButton* shareElsewhere(Document* d) {
  auto* button = windowOf(d)->findChild<QPushButton*>("shareElseButton");
  return button && QTest::qWaitFor([&] { return button->isEnabled(); }, 10000) ? button : nullptr;
}
constexpr Stratoline::CloudQuota kFull{1'000'000'000, 0, 0};
// A press of the button of that touch-bar row, as the bar sends it.
std::function<void()> touchBarPress(QXZipArchiveViewController* vc, const QString& row, const QString& name) {
  TouchBarButton found;
  if (const auto item = ArchiveTouchBar::itemForIdentifier(ArchiveTouchBar::identifier(row)))
    for (const TouchBarButton& b : item->buttons)
      if (b.name == name) found = b;
  EXPECT_FALSE(found.action.isEmpty()) << name.toStdString();
  return [vc, found] { vc->performTouchBarAction(found.action, found.tag, found.title); };
}
// The entries of the account menu last shown (none without one).
QStringList accountMenuTitles() {
  QStringList titles;
  if (QMenu* menu = ArchiveLinkShares::lastShareMenu())
    for (QAction* a : menu->actions()) titles << a->text();
  return titles;
}
}  // namespace

TEST_F(Cloud, ShareToAFullAccountOffersTheOtherAccountOfItsCloud) {
  auto full = account("Dropbox", "d1");
  auto roomy = account("Dropbox", "d2");
  full->setQuota(kFull);
  QXSingletonCloudServiceDictionary::setAsDefaultCloud(full);
  Document* d = openLocal(controller(), makeZip("report.zip"));
  ASSERT_NE(d, nullptr);
  QPushButton* share = shareElsewhere(d);
  ASSERT_NE(share, nullptr);
  prompter.expect(PromptStep{"dialog", "RetryWindow", "0", {}});  // Skip
  prompter.expect(PromptStep{"dialog", "SystemShareCloudServicePickerWindow", "2", [&](QDialog* picker) {
                               auto* list = picker->findChild<QListView*>("cloudServiceList");
                               EXPECT_EQ(pickerRows(list, false),
                                         (QStringList{"Linkora", "Google Drive", "Dropbox", "Dropbox", "OneDrive"}));
                               EXPECT_EQ(pickerRows(list, true), (QStringList{"Linkora", "Google Drive", "Dropbox", "OneDrive"}));
                               EXPECT_TRUE(picker->findChild<QLabel*>("systemShareWindowDetail")->text().startsWith(
                                   "You do not have enough space"));
                               picker->resize(460, 380);
                               qvtest::SaveScreens(picker, "share-retry-picker");
                               chooseAccount(picker, roomy);
                             }});
  share->click();
  QMenu* menu = openSharePicker();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->title(), "report.zip");
  EXPECT_TRUE(QFileInfo(accountFolderOf("d2") + "/Linkora/20240305 140709/report.zip").isFile());
  EXPECT_FALSE(QFileInfo::exists(accountFolderOf("d1") + "/Linkora/20240305 140709/report.zip"));
  EXPECT_EQ(roomy->requestCount(Stratoline::LocalFolderService::Op::Upload), 1);
  EXPECT_EQ(QXSingletonCloudServiceDictionary::getInstance().getDefaultCloudService(), roomy);
  menu->close();
  closeWhenIdle(d);
}

// Three clouds full, each skipped: the picker cancelled (a row selected makes no choice) says there is
// no room anywhere; a cloud's second account failing adds no cloud to that count.
TEST_F(Cloud, ShareWithThreeCloudsFullSaysThereIsNoRoomAnywhere) {
  auto d1 = account("Dropbox", "d1");
  auto d2 = account("Dropbox", "d2");
  auto g1 = account("Google Drive", "g1");
  auto o1 = account("OneDrive", "o1");
  for (const auto& s : {d1, d2, g1, o1}) s->setQuota(kFull);
  QXSingletonCloudServiceDictionary::setAsDefaultCloud(d1);
  Document* d = openLocal(controller(), makeZip("report.zip"));
  ASSERT_NE(d, nullptr);
  QPushButton* share = shareElsewhere(d);
  ASSERT_NE(share, nullptr);
  QStringList enabled;
  const auto pick = [&](CloudServicePtr next) {
    prompter.expect(PromptStep{"dialog", "RetryWindow", "0", {}});
    prompter.expect(PromptStep{"dialog", "SystemShareCloudServicePickerWindow", next ? "2" : "0", [&, next](QDialog* picker) {
                                 enabled << pickerRows(picker->findChild<QListView*>("cloudServiceList"), true).join(",");
                                 if (next) chooseAccount(picker, next);
                                 // A row selected, then Cancel: no choice.
                                 else static_cast<QXSystemShareCloudServicePickerWindowController*>(picker)->selectRow(0);
                               }});
  };
  pick(d2);
  pick(g1);
  pick(o1);
  pick(nullptr);
  prompter.expectAlert("An internal error occurred.", "OK");
  share->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return prompter.remaining() == 0; }, 20000));
  EXPECT_EQ(enabled, (QStringList{"Linkora,Google Drive,Dropbox,OneDrive", "Linkora,Google Drive,OneDrive",
                                  "Linkora,OneDrive", "Linkora"}));
  EXPECT_TRUE(prompter.log().join('\n').contains("There is not enough space in all CloudService.")) << prompter.log().join('\n').toStdString();
  closeWhenIdle(d);
}

// The default share service signed out, signed in again as another account: "Wrong Account", nothing
// uploaded, the default kept.
TEST_F(Cloud, SigningInAsAnotherAccountThanTheDefaultsEndsWithWrongAccount) {
  auto dropbox = account("Dropbox", "d1");
  auto& registry = QXSingletonCloudServiceDictionary::getInstance();
  registry.addCloudAccountIdentifier("d1", "Dropbox", "boss@localhost");
  QXSingletonCloudServiceDictionary::setAsDefaultCloud(dropbox);
  dropbox->setSignedIn(false);
  Document* d = openLocal(controller(), makeZip("report.zip"));
  ASSERT_NE(d, nullptr);
  QPushButton* share = shareElsewhere(d);
  ASSERT_NE(share, nullptr);
  qvwin::KeepingPrompter keeping(&prompter);
  Prompter::setShared(&keeping);
  prompter.expectAlert("Wrong Account", "OK");
  share->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return prompter.remaining() == 0; }, 10000));
  Prompter::setShared(&prompter);
  ASSERT_EQ(keeping.alerts.size(), 1);
  EXPECT_EQ(keeping.alerts[0].informativeText, "Please sign in as the \"boss@localhost\" account to continue this operation");
  std::unique_ptr<QDialog> box(makeAlertBox(keeping.alerts[0], windowOf(d)));
  box->show();
  QCoreApplication::processEvents();
  qvtest::SaveScreens(box.get(), "share-wrong-account");
  box->close();
  QTest::qWait(50);
  EXPECT_EQ(dropbox->requestCount(Stratoline::LocalFolderService::Op::Upload), 0);
  EXPECT_EQ(registry.getDefaultCloudServiceMail(), "boss@localhost");
  closeWhenIdle(d);
}

// The touch bar's link button of a cloud carries no account: with one account it mails through that
// one, with two it opens the menu of the cloud's accounts, whose entry mails through the one chosen.
TEST_F(Cloud, TheTouchBarsLinkButtonUsesTheOnlyAccountOrOffersTheAccounts) {
  auto first = account("Dropbox", "d1");
  Document* d = openLocal(controller(), makeZip("report.zip"));
  ASSERT_NE(d, nullptr);
  QXZipArchiveViewController* vc = windowOf(d)->archiveViewController();
  ASSERT_TRUE(QTest::qWaitFor([&] { return windowOf(d)->findChild<QAction*>("shareEmailLink")->isEnabled(); }, 10000));
  const auto press = touchBarPress(vc, "linkScrollItem", "linkToDropboxButton");

  press();
  ASSERT_TRUE(QTest::qWaitFor([&] { return mail.count() == 1; }, 10000));
  EXPECT_TRUE(mail.messages().last().body.startsWith("stratoline-share:")) << mail.messages().last().body.toStdString();
  EXPECT_EQ(first->requestCount(Stratoline::LocalFolderService::Op::Upload), 1);

  auto second = account("Dropbox", "d2");
  press();
  EXPECT_EQ(accountMenuTitles(), (QStringList{"d1@localhost", "d2@localhost"}));
  QMenu* accounts = ArchiveLinkShares::lastShareMenu();
  ASSERT_NE(accounts, nullptr);
  EXPECT_EQ(mail.count(), 1);
  accounts->actions().last()->trigger();
  ASSERT_TRUE(QTest::qWaitFor([&] { return mail.count() == 2; }, 10000));
  EXPECT_EQ(second->requestCount(Stratoline::LocalFolderService::Op::Upload), 1);
  EXPECT_EQ(first->requestCount(Stratoline::LocalFolderService::Op::Upload), 1);
  EXPECT_TRUE(QFileInfo(accountFolderOf("d2") + "/Linkora/20240305 140709/report.zip").isFile());
  closeWhenIdle(d);
}

// With no default share service the guide's other-cloud button shows the service picker in its
// set-up form: the Dropbox account chosen becomes the default and the share restarts through it.
// The touch bar's share button of a cloud carries no account: with none, the cloud's service is signed
// in first and becomes the default share service, and the archive is shared through it; with two
// accounts, the menu of the cloud's accounts, whose entry makes the one chosen the default and shares.
TEST_F(Cloud, TheTouchBarsShareButtonSignsTheCloudInOrOffersItsAccounts) {
  // The program's Dropbox: the framework's shared service, a local folder here.
  Stratoline::CloudServiceFactory::setLocalFolderBase((qvtest::TestRoot() + "/clouds").toStdString());
  Stratoline::CloudServiceFactory::enableService(Stratoline::CloudKind::Dropbox, "test-client", "test-secret");
  auto shared = std::dynamic_pointer_cast<Stratoline::LocalFolderService>(
      Stratoline::CloudServiceFactory::sharedService(Stratoline::CloudKind::Dropbox));
  ASSERT_TRUE(shared);
  shared->setSignedIn(false);
  auto& registry = QXSingletonCloudServiceDictionary::getInstance();
  Document* d = openLocal(controller(), makeZip("report.zip"));
  ASSERT_NE(d, nullptr);
  ASSERT_NE(shareElsewhere(d), nullptr);
  QXZipArchiveViewController* vc = windowOf(d)->archiveViewController();
  const auto press = touchBarPress(vc, "shareScrollItem", "shareToDropboxButton");

  press();
  QMenu* picker = openSharePicker();
  ASSERT_NE(picker, nullptr);
  EXPECT_TRUE(shared->isLogin());
  // The account signed in is registered, and the default is its service (an object of its own).
  EXPECT_EQ(registry.getMutliCloudIdentifierDictionary().value("Dropbox").toStringList(), QStringList{"shared"});
  ASSERT_TRUE(registry.getDefaultCloudService());
  EXPECT_EQ(registry.getDefaultCloudService()->getAccountIdentifier(), "shared");
  EXPECT_EQ(QXSingletonCloudServiceDictionary::getCloudServiceName(registry.getDefaultCloudService()), "Dropbox");
  EXPECT_TRUE(QFileInfo(QString::fromStdString(shared->accountFolder()) + "/Linkora/20240305 140709/report.zip").isFile());
  picker->close();
  QCoreApplication::processEvents();

  auto second = account("Dropbox", "d2");
  press();
  EXPECT_EQ(accountMenuTitles(), (QStringList{"shared@localhost", "d2@localhost"}));
  QMenu* accounts = ArchiveLinkShares::lastShareMenu();
  ASSERT_NE(accounts, nullptr);
  EXPECT_EQ(registry.getDefaultCloudService()->getAccountIdentifier(), "shared");
  accounts->actions().last()->trigger();
  picker = openSharePicker();
  ASSERT_NE(picker, nullptr);
  EXPECT_EQ(registry.getDefaultCloudService(), second);
  picker->close();
  closeWhenIdle(d);
  Stratoline::CloudServiceFactory::setLocalFolderBase("");
  Stratoline::CloudServiceFactory::enableService(Stratoline::CloudKind::Dropbox, ShellSettings::dropboxClientId().toStdString(),
                                                 ShellSettings::dropboxClientSecret().toStdString());
}

TEST_F(Cloud, ShareWithoutADefaultServiceThroughTheGuidesOtherCloud) {
  auto dropbox = account("Dropbox", "d1");
  Document* d = openLocal(controller(), makeZip("report.zip"));
  ASSERT_NE(d, nullptr);
  QPushButton* share = shareElsewhere(d);
  ASSERT_NE(share, nullptr);
  prompter.expect(PromptStep{"dialog", "DefaultShareServiceGuideWindow", "1", [&](QDialog* guide) {
                               qvtest::SaveScreens(guide, "share-guide-from-window");
                             }});
  prompter.expect(PromptStep{"dialog", "SystemShareCloudServicePickerWindow", "2", [&](QDialog* picker) {
                               EXPECT_TRUE(picker->findChild<QLabel*>("systemShareWindowDetail")->text().startsWith(
                                   "Select a cloud service"));
                               chooseAccount(picker, dropbox);
                             }});
  share->click();
  QMenu* menu = openSharePicker();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->title(), "report.zip");
  EXPECT_TRUE(QFileInfo(accountFolderOf("d1") + "/Linkora/20240305 140709/report.zip").isFile());
  EXPECT_EQ(QXSingletonCloudServiceDictionary::getInstance().getDefaultCloudService(), dropbox);
  menu->close();
  closeWhenIdle(d);
}

// The archive's own file, for an archive opened from a local-folder account: Rename renames the cloud
// file too and points its recent entry at the new copy, keeping the entry's other items; Delete trashes
// the copy and deletes the cloud file and the entry; a cloud file gone meanwhile makes the delete's
// failure shown, the copy and the entry going all the same.
TEST_F(Cloud, TheArchivesFileIsRenamedAndDeletedInItsAccountToo) {
  auto dropbox = account("Dropbox", "d1");
  zipInAccount("docs/photos.zip");
  zipInAccount("docs/other.zip");
  const auto entryOf = [](const QString& path) {
    for (const QVariant& e : CloudArchives::recentCloudFiles()) {
      const QStringList values = e.toMap().first().toStringList();
      if (values.value(1) == CloudArchives::urlText(path)) return values;
    }
    return QStringList();
  };
  Document* d = openFromCloud("Dropbox", "d1", itemAt(dropbox, "docs/photos.zip"));
  ASSERT_NE(d, nullptr);
  const QString copy = d->filePath();
  const QStringList before = entryOf(copy);
  ASSERT_EQ(before.size(), 5);
  QXZipArchiveViewController* vc = windowOf(d)->archiveViewController();
  vc->renameZipArchiveWithNewName("holiday");
  const QString renamed = QFileInfo(copy).path() + "/holiday.zip";
  ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(accountFolder + "/docs/holiday.zip"); }, 10000));
  EXPECT_FALSE(QFileInfo::exists(accountFolder + "/docs/photos.zip"));
  EXPECT_EQ(d->filePath(), renamed);
  QStringList expected = before;
  expected[1] = CloudArchives::urlText(renamed);
  EXPECT_EQ(entryOf(renamed), expected);
  EXPECT_TRUE(entryOf(copy).isEmpty());

  ASSERT_TRUE(vc->deleteZipArchive());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !QFileInfo::exists(accountFolder + "/docs/holiday.zip"); }, 10000));
  EXPECT_FALSE(QFileInfo::exists(renamed));
  EXPECT_TRUE(entryOf(renamed).isEmpty());
  EXPECT_TRUE(QTest::qWaitFor([&] { return windowOf(d) == nullptr; }, 10000));

  Document* other = openFromCloud("Dropbox", "d1", itemAt(dropbox, "docs/other.zip"));
  ASSERT_NE(other, nullptr);
  const QString otherCopy = other->filePath();
  ASSERT_TRUE(QFile::remove(accountFolder + "/docs/other.zip"));
  prompter.expectAlert("The cloud copy could not be deleted.", "OK");
  ASSERT_TRUE(windowOf(other)->archiveViewController()->deleteZipArchive());
  EXPECT_TRUE(QTest::qWaitFor([&] { return prompter.remaining() == 0; }, 10000));
  EXPECT_FALSE(QFileInfo::exists(otherCopy));
  EXPECT_TRUE(entryOf(otherCopy).isEmpty());
}

// The window's re-login block is the program's link mail: a Dropbox link folder asked for while signed
// out signs in and mails the archive's link through the account signed in (no folder handed over);
// Linkora's root upload, signed out, signs in and mails a Linkora link.
TEST_F(Cloud, TheWindowsReLoginBlockMailsTheLinkThroughTheCloudSignedIn) {
  using Op = Stratoline::LocalFolderService::Op;
  auto dropbox = account("Dropbox", "d1");
  const QString dropboxFolder = accountFolder;
  dropbox->setSignedIn(false);
  // Signed out, the cloud's service is its shared one; its sign-in registers the account again.
  QXSingletonCloudServiceDictionary::getInstance().setCloudService("Dropbox", dropbox);
  Document* d = openLocal(controller(), makeZip("report.zip"));
  ASSERT_NE(d, nullptr);
  QXZipArchiveViewController* vc = windowOf(d)->archiveViewController();
  ASSERT_TRUE(vc->cloudService().composeMailAndInsertTheLinkUsing);
  bool folder = false;
  vc->cloudService().getCloudTempFolderWithCloudServiceName("Dropbox", [&](const PickerItemRef&) { folder = true; });
  ASSERT_TRUE(QTest::qWaitFor([&] { return mail.count() == 1; }, 10000));
  EXPECT_TRUE(dropbox->isLogin());
  EXPECT_FALSE(folder);
  EXPECT_TRUE(mail.messages().last().body.startsWith("stratoline-share:")) << mail.messages().last().body.toStdString();
  EXPECT_EQ(dropbox->requestCount(Op::Upload), 1);
  EXPECT_TRUE(QFileInfo(dropboxFolder + "/Linkora/20240305 140709/report.zip").isFile());

  auto linkora = account("Linkora", "linkora");
  linkora->setSignedIn(false);
  vc->getCloudUploadFileWithCloudServiceName("Linkora", {});
  ASSERT_TRUE(QTest::qWaitFor([&] { return mail.count() == 2; }, 10000));
  EXPECT_TRUE(linkora->isLogin());
  EXPECT_EQ(linkora->requestCount(Op::Login), 1);
  EXPECT_EQ(linkora->requestCount(Op::Upload), 1);
  EXPECT_EQ(dropbox->requestCount(Op::Upload), 1);
  closeWhenIdle(d);
}

// The link commands sign in through the window's sign-in: its error offers OK (try again) and Cancel
// (the command ends, nothing goes up).
TEST_F(Cloud, ALinkCommandsSignInErrorIsTriedAgainOnOkAndEndedOnCancel) {
  using Op = Stratoline::LocalFolderService::Op;
  auto dropbox = account("Dropbox", "d1");
  QXSingletonCloudServiceDictionary::setAsDefaultCloud(dropbox);
  dropbox->setSignedIn(false);
  Document* d = openLocal(controller(), makeZip("report.zip"));
  ASSERT_NE(d, nullptr);
  QAction* copyLink = windowOf(d)->findChild<QAction*>("shareCopyLink");
  ASSERT_TRUE(QTest::qWaitFor([&] { return copyLink->isEnabled(); }, 10000));
  qvwin::KeepingPrompter keeping(&prompter);
  Prompter::setShared(&keeping);
  dropbox->failNext(Op::Login, Stratoline::kCSErrorOperationFailed, 1, "The daemon did not start.");
  prompter.expectAlert("The daemon did not start.", "Cancel");
  copyLink->trigger();
  ASSERT_TRUE(QTest::qWaitFor([&] { return prompter.remaining() == 0 && !keeping.alerts.isEmpty(); }, 10000));
  ASSERT_EQ(keeping.alerts.size(), 1);
  EXPECT_EQ(keeping.alerts[0].buttons, (QStringList{"OK", "Cancel"}));
  EXPECT_FALSE(dropbox->isLogin());
  EXPECT_EQ(dropbox->requestCount(Op::Upload), 0);

  dropbox->failNext(Op::Login, Stratoline::kCSErrorOperationFailed, 1, "The daemon did not start.");
  prompter.expectAlert("The daemon did not start.", "OK");
  prompter.expectAlert("Copy Link", "OK");
  QApplication::clipboard()->setText("before");
  copyLink->trigger();
  ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::clipboard()->text() != "before"; }, 10000));
  EXPECT_EQ(dropbox->requestCount(Op::Login), 3);
  EXPECT_EQ(dropbox->requestCount(Op::Upload), 1);
  Prompter::setShared(&prompter);
  closeWhenIdle(d);
}
