// The share-service picker, the default share service guide and the share rename window, with
// local-folder accounts in the registry posing as the clouds: the rows with and without accounts, the
// list built again at a later showing with a removed account's row disabled (the other account of its
// cloud kept), Continue waiting for a row, the answer codes and the completion block, the three detail texts; the guide's codes; the
// rename window's name and extension, a name with a slash not taken, Return as Continue; the share
// names and copies (Linkora's time-stamped name, the suggestion for an unsaved archive, a folder that
// cannot be made); screens.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>

#include "base/shell/TemporaryFolders.h"
#include "core/cloud/QXSingletonCloudServiceDictionary.h"
#include "core/sharing/ShareNames.h"
#include "platform/Clock.h"
#include "platform/UserDefaults.h"
#include "stratoline/LocalFolderService.h"
#include "testsupport/AppTestEnv.h"
#include "testsupport/Screens.h"
#include "testsupport/doubles/FakeClock.h"
#include "testsupport/doubles/ScriptedPrompter.h"
#include "ui/sharing/QXDefaultShareServiceGuideWindowController.h"
#include "ui/sharing/QXShareRenameWindowController.h"
#include "ui/sharing/QXSystemShareCloudServicePickerWindowController.h"

using namespace quova;

namespace {

// Drives the share windows through a scripted prompter: a test queues a PromptStep, calls the
// window's modal method, and the step's handler checks and clicks the dialog while it is up. The
// fixture gives the tests fresh user defaults, an empty cloud registry and the shared prompter,
// and takes them back afterwards. account() fills both the registry and the defaults, which is how
// the picker comes to see clouds. Steps have to be queued before the call that opens the window,
// and in the order in which the windows appear. The last test works on real files below the test
// root and the temporary folder, with a fake clock for the names.
class ShareWindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UserDefaults::setStandard(std::make_unique<UserDefaults>(QString()));
    QXSingletonCloudServiceDictionary::getInstance().reset();
    // A window or alert that departs from the script becomes a non-fatal test failure, so the rest
    // of the test still runs and reports.
    prompter.setFailureHandler([](const QString& why) { ADD_FAILURE() << why.toStdString(); });
    Prompter::setShared(&prompter);
  }
  void TearDown() override {
    // The shared pointer refers to a member of the fixture, so it is cleared here, before the
    // fixture is destroyed.
    Prompter::setShared(nullptr);
    QXSingletonCloudServiceDictionary::getInstance().reset();
    UserDefaults::setStandard(nullptr);
  }

  // A signed-in account of the cloud, registered under the identifier.
  CloudServicePtr account(const QString& cloud, const QString& id) {
    Stratoline::LocalFolderService::Options o;
    o.accountFolder = (qvtest::TestRoot() + "/accounts/" + id).toStdString();
    o.accountIdentifier = id.toStdString();
    // The cloud's display name and the service's kind name differ for one cloud: "Google Drive"
    // ends in the last branch and becomes "GoogleDrive", as does a name that is neither Dropbox
    // nor OneDrive.
    o.kindName = cloud == "Dropbox" ? "Dropbox" : cloud == "OneDrive" ? "OneDrive" : "GoogleDrive";
    o.signedIn = true;
    auto service = Stratoline::LocalFolderService::create(o);
    auto& registry = QXSingletonCloudServiceDictionary::getInstance();
    registry.multicloudServiceDictionary()[id] = service;
    QVariantMap ids = UserDefaults::standard().dictionaryForKey("MultiCloudIdentifiers");
    // A cloud without an entry yields an empty list here, so its first account needs no special
    // case.
    ids[cloud] = ids.value(cloud).toStringList() << id;
    UserDefaults::standard().setObject("MultiCloudIdentifiers", ids);
    return service;
  }

  // Reads the titles from the list's model, top to bottom. With enabledOnly the disabled rows are
  // left out, so comparing the two results shows which row is disabled.
  static QStringList rows(QXSystemShareCloudServicePickerWindowController& p, bool enabledOnly = false) {
    QStringList out;
    QAbstractItemModel* m = p.cloudServiceList()->model();
    for (int i = 0; i < m->rowCount(); ++i) {
      const QModelIndex index = m->index(i, 0);
      if (!enabledOnly || (index.flags() & Qt::ItemIsEnabled)) out << index.data().toString();
    }
    return out;
  }

  ScriptedPrompter prompter;
};

}  // namespace

TEST_F(ShareWindowsTest, ThePickerListsTheAccountsAtEachShowing) {
  QXSystemShareCloudServicePickerWindowController picker;
  // With no accounts registered there is still one row for each of the four clouds, and nothing is
  // selected, so Continue is off.
  EXPECT_EQ(rows(picker), (QStringList{"Linkora", "Google Drive", "Dropbox", "OneDrive"}));
  EXPECT_FALSE(picker.continueButton()->isEnabled());
  EXPECT_EQ(picker.systemShareWindowDetail()->text(), "Which cloud service do you want to use to share this Zip file?");

  // Accounts signed in after the picker was made, one account out of space: seen at the next showing,
  // its row disabled and the other account of its cloud still a choice.
  const CloudServicePtr full = account("Dropbox", "drop-1");
  const CloudServicePtr roomy = account("Dropbox", "drop-2");
  const CloudServicePtr drive = account("Google Drive", "drive-1");
  picker.setIsRetry(true);
  // Removing the same account twice must leave one entry. The key is the cloud's name, a slash and
  // the account's id.
  picker.removeCloudServiceAccount(full);
  picker.removeCloudServiceAccount(full);
  EXPECT_EQ(picker.removedCloudServiceAccounts(), QStringList{"Dropbox/drop-1"});
  // The rows are checked inside the step because the list is built again when the window is shown.
  // The order is Linkora 0, Google Drive 1, drop-1 2, drop-2 3, OneDrive 4. The answer names the
  // cloud and not the row: row 3 is a Dropbox account and gives 2.
  prompter.expect(PromptStep{"dialog", "SystemShareCloudServicePickerWindow", "2", [&](QDialog* d) {
                               EXPECT_EQ(rows(picker), (QStringList{"Linkora", "Google Drive", "Dropbox", "Dropbox", "OneDrive"}));
                               EXPECT_EQ(rows(picker, true), (QStringList{"Linkora", "Google Drive", "Dropbox", "OneDrive"}));
                               EXPECT_TRUE(picker.systemShareWindowDetail()->text().startsWith(
                                   "You do not have enough space in any of your current cloud services"));
                               picker.selectRow(2);  // a disabled row cannot be continued with
                               EXPECT_FALSE(picker.continueButton()->isEnabled());
                               picker.resize(460, 380);
                               qvtest::SaveScreens(&picker, "share-service-picker");
                               picker.selectRow(3);
                               picker.continueButton()->click();
                               EXPECT_EQ(d->result(), 2);
                             }});
  EXPECT_EQ(picker.showModal(), 2);
  // Both Dropbox rows carry the same title, so this comparison is what proves that the second
  // account was taken and not the first.
  EXPECT_EQ(picker.getSelectedCloudService(), roomy);

  // A cloud's name takes all of its accounts; a cloud counts as full once none of its accounts is left.
  picker.removedCloudServiceAccounts() = {"Dropbox"};
  picker.loadUserDefaultAccountList();
  EXPECT_EQ(rows(picker, true), (QStringList{"Linkora", "Google Drive", "OneDrive"}));
  EXPECT_EQ(picker.fullCloudCount(), 1);
  // Dropbox still has drop-2, while Google Drive has lost its one account, so the count is 1.
  picker.removedCloudServiceAccounts() = {"Dropbox/drop-1", "Google Drive/drive-1"};
  EXPECT_EQ(picker.fullCloudCount(), 1);
  // Now both Dropbox accounts are gone, and Linkora is named as a whole: Dropbox, Google Drive and
  // Linkora make 3. OneDrive, which has no account, is added below by its bare name and makes 4.
  picker.removedCloudServiceAccounts() << "Dropbox/drop-2" << "Linkora";
  EXPECT_EQ(picker.fullCloudCount(), 3);
  picker.removedCloudServiceAccounts() << "OneDrive";
  EXPECT_EQ(picker.fullCloudCount(), 4);
  EXPECT_EQ(QXSystemShareCloudServicePickerWindowController::accountKey(nullptr), "");

  // Google Drive chosen: 3 and its service for the block; Cancel: 0 and no block.
  picker.resetCloudServiceListConfigure();
  picker.setIsConfigureDefaultCloudService(true);
  CloudServicePtr given;
  int blocks = 0;
  // Row 1 is Google Drive and its code is 3, which shows again that codes do not follow row
  // numbers. The block gets the very service object that account() registered.
  prompter.expect(PromptStep{"dialog", "SystemShareCloudServicePickerWindow", "3", [&](QDialog* d) {
                               EXPECT_TRUE(picker.systemShareWindowDetail()->text().startsWith("Select a cloud service"));
                               EXPECT_EQ(rows(picker, true).size(), 5);
                               picker.selectRow(1);
                               EXPECT_TRUE(picker.continueButton()->isEnabled());
                               picker.continueButton()->click();
                               EXPECT_EQ(d->result(), 3);
                             }});
  picker.showModalWithCompletionBlock([&](CloudServicePtr s) {
    given = s;
    ++blocks;
  });
  EXPECT_EQ(given, drive);
  EXPECT_EQ(blocks, 1);
  // A row is selected before the window is rejected, so the test covers a choice that was made and
  // then dropped: the block does not run and the counter stays at 1.
  prompter.expect(PromptStep{"dialog", "SystemShareCloudServicePickerWindow", "0", [&](QDialog* d) {
                               picker.selectRow(0);
                               d->reject();
                               EXPECT_EQ(d->result(), 0);
                             }});
  picker.showModalWithCompletionBlock([&](CloudServicePtr) { ++blocks; });
  EXPECT_EQ(blocks, 1);
  EXPECT_EQ(prompter.remaining(), 0u);
}

TEST_F(ShareWindowsTest, TheGuideAnswersLinkoraOtherOrCancel) {
  struct Case {
    const char* button;
    // A null button stands for closing the window without a button, which must give the same code
    // as Cancel, 2.
    int code;
  } cases[] = {{"selectLinkoraButton", 0}, {"selectOtherCloudButton", 1}, {"cancelButton", 2}, {nullptr, 2}};
  for (const Case& c : cases) {
    QXDefaultShareServiceGuideWindowController guide;
    // The button's click sets the dialog's result, and that is checked inside the step; the value
    // returned by showModal() is not looked at in this loop.
    prompter.expect(PromptStep{"dialog", "DefaultShareServiceGuideWindow", "-1", [&](QDialog* d) {
                                 if (c.button) d->findChild<QPushButton*>(c.button)->click();
                                 else d->reject();  // the window closed
                                 EXPECT_EQ(d->result(), c.code) << (c.button ? c.button : "closed");
                               }});
    guide.showModal();
    if (!c.button) qvtest::SaveScreens(&guide, "share-service-guide");
  }
  QXDefaultShareServiceGuideWindowController guide;
  // Steps without a handler touch no button: the scripted answer is what showModal() returns. The
  // same window object is shown twice, so a second showing must not keep the first answer.
  prompter.expect(PromptStep{"dialog", "DefaultShareServiceGuideWindow", "0", {}});
  EXPECT_EQ(guide.showModal(), 0);
  prompter.expect(PromptStep{"dialog", "DefaultShareServiceGuideWindow", "2", {}});
  EXPECT_EQ(guide.showModal(), 2);
}

TEST_F(ShareWindowsTest, TheRenameWindowKeepsTheExtensionAndRefusesSlashes) {
  QXShareRenameWindowController rename;
  // The folder part of the path is dropped and the rest is split at the dot, which stays with the
  // extension: "report" and ".zip".
  prompter.expect(PromptStep{"dialog", "ShareRenameWindow", "0", [&](QDialog* d) {
                               EXPECT_EQ(rename.fileNameField()->text(), "report");
                               EXPECT_EQ(rename.fileExtensionField()->text(), ".zip");
                               qvtest::SaveScreens(d, "share-rename-window");
                               rename.fileNameField()->selectAll();
                               QTest::keyClicks(rename.fileNameField(), "summary");
                               QTest::keyClicks(rename.fileNameField(), "/b");  // not taken
                               // QDialog passes Return to its default button while that button is
                               // visible, so the dialog is shown before the key is sent.
                               d->show();
                               QTest::keyClick(rename.fileNameField(), Qt::Key_Return);
                               // In this window 0 means Continue and 1 means Cancel, the reverse
                               // of QDialog's own Accepted (1) and Rejected (0).
                               EXPECT_EQ(d->result(), 0);
                             }});
  EXPECT_EQ(rename.showModalWithFileName("/some/where/report.zip"), 0);
  EXPECT_EQ(rename.newFileName(), "summary.zip");

  // A name without a dot has an empty extension, and the new name gets no stray dot at its end:
  // "notes".
  QXShareRenameWindowController bare;
  prompter.expect(PromptStep{"dialog", "ShareRenameWindow", "0", [&](QDialog*) {
                               EXPECT_EQ(bare.fileExt(), "");
                               bare.fileNameField()->selectAll();
                               QTest::keyClicks(bare.fileNameField(), "notes");
                             }});
  EXPECT_EQ(bare.showModalWithFileName("README"), 0);
  EXPECT_EQ(bare.newFileName(), "notes");
  prompter.expect(PromptStep{"dialog", "ShareRenameWindow", "1", {}});
  EXPECT_EQ(bare.showModalWithFileName("README"), 1);
  EXPECT_EQ(prompter.remaining(), 0u);
}

TEST_F(ShareWindowsTest, ShareNamesAndCopies) {
  FakeClock clock(QDateTime(QDate(2024, 3, 1), QTime(9, 5, 7)));
  Clock::setShared(&clock);
  const QString file = qvtest::TestRoot() + "/photos.zip";
  {
    // The inner block closes the file, so its bytes are on disk before the copies are made.
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("zip bytes");
  }
  EXPECT_EQ(ShareNames::uniqueLinkoraName("photos.zip"), "photos_20240301 090507.zip");
  // The clock stands still between these two calls, so both copies get the same file name and can
  // differ only in their folder.
  const QString first = ShareNames::makeUniqueFileNameForUploadToLinkoraWithOriginalPath(file);
  const QString second = ShareNames::makeUniqueFileNameForUploadToLinkoraWithOriginalPath(file);
  EXPECT_EQ(QFileInfo(first).fileName(), "photos_20240301 090507.zip");
  const QString shares = TemporaryFolders::directory() + "/PickerDownloadAndUploadSubFolder";
  // Taking absolutePath twice climbs two levels: from the copy to its own folder, then to the
  // common folder that holds them.
  EXPECT_EQ(QFileInfo(QFileInfo(first).absolutePath()).absolutePath(), shares);
  // Each copy has a folder of its own, even within one millisecond.
  EXPECT_NE(QFileInfo(first).absolutePath(), QFileInfo(second).absolutePath());
  QFile copy(first);
  ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
  EXPECT_EQ(copy.readAll(), "zip bytes");

  // The suggested name uses hyphens and stops at the minute, so 14:30:12 becomes "14-30"; the
  // upload name above goes down to the second.
  clock.setNow(QDateTime(QDate(2024, 3, 1), QTime(14, 30, 12)));
  EXPECT_EQ(ShareNames::suggestedShareName("Untitled.zip"), "Quova Shared File 2024-03-01 14-30.zip");
  EXPECT_EQ(ShareNames::suggestedShareName("Untitled"), "Quova Shared File 2024-03-01 14-30");
  // The rename window offers the suggestion; Cancel makes no copy, Continue copies under the name.
  const int folders = int(QDir(shares).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
  prompter.expect(PromptStep{"dialog", "ShareRenameWindow", "1", [](QDialog* d) {
                               // The window is created inside the static method called below, so
                               // the step's dialog pointer is the test's way to reach its fields.
                               // Though the file is photos.zip, the name offered is the
                               // suggestion, and just the extension comes from the file.
                               auto* w = static_cast<QXShareRenameWindowController*>(d);
                               EXPECT_EQ(w->fileNameField()->text(), "Quova Shared File 2024-03-01 14-30");
                               EXPECT_EQ(w->fileExtensionField()->text(), ".zip");
                             }});
  EXPECT_EQ(QXShareRenameWindowController::makeUserDefineFileNameForShareWithOrignalPath(file), "");
  EXPECT_EQ(QDir(shares).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), folders);
  prompter.expect(PromptStep{"dialog", "ShareRenameWindow", "0", [](QDialog* d) {
                               auto* w = static_cast<QXShareRenameWindowController*>(d);
                               w->fileNameField()->selectAll();
                               QTest::keyClicks(w->fileNameField(), "for Ana");
                             }});
  const QString named = QXShareRenameWindowController::makeUserDefineFileNameForShareWithOrignalPath(file);
  EXPECT_EQ(QFileInfo(named).fileName(), "for Ana.zip");
  EXPECT_TRUE(QFileInfo(named).isFile());

  // No folder can be made: an alert, no copy.
  QDir(shares).removeRecursively();
  {
    QFile blocker(shares);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  }
  prompter.expectAlert("The file could not be prepared for sharing.", "OK");
  EXPECT_EQ(ShareNames::makeUniqueFileNameForUploadToLinkoraWithOriginalPath(file), "");
  EXPECT_EQ(prompter.remaining(), 0u);
  // The shared clock points to a local of this test and TearDown does not reset it, so it is taken
  // back here.
  Clock::setShared(nullptr);
}
