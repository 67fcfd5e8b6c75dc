// The job wizard's cloud side on its real pages, with a scripted picker: the add pop-up's accounts (a
// new identifier, one account, a submenu of e-mails whose parent does nothing), cloud items listed once
// with their records (Linkora's without identifier, a too-long name adding nothing, a cancelled picker
// nothing), the zip's folder in the cloud (a root shows "\" and a sample starting "/", the copy option
// withdrawn with its alert once), the save-a-copy sheet (no folder refused for a new job and kept for an
// edited one, the sheet back half a second after the picker, the iCloud folder check), and a cloud
// log folder that forces overwrite; and the cloud picker window's answers over a local-folder account,
// whose top folder the run's lookup then finds. The sheet is saved as a screen.
#include "ui/backup/tests/WizardTestSupport.h"

#include <QMenu>
#include <QToolButton>

#include "base/shell/TemporaryFolders.h"
#include "core/backup/BackupCloudTransfer.h"
#include "core/backup/tests/BackupTestSupport.h"
#include "core/cloud/QXSingletonCloudServiceDictionary.h"
#include "core/cloud/tests/CloudTestSupport.h"
#include "core/picker/CloudPickerState.h"
#include "core/picker/PickerItemModel.h"
#include "testsupport/doubles/ScriptedJobCloudPicker.h"
#include "ui/backup/BackupSaveToCloudWindow.h"
#include "ui/backup/JobCloudPicker.h"
#include "ui/picker/QXPickerWindowController.h"

using namespace quova;
using namespace std::chrono_literals;
using qvbackup::child;

namespace {

class WizardCloudTest : public qvbackup::WizardTest {
 protected:
  void SetUp() override {
    WizardTest::SetUp();
    JobCloudPicker::setReplacement(&picker);
    UserDefaults::standard().setObject("MultiCloudIdentifiers",
                                       QVariantMap{{"Google Drive", QStringList{"g1"}}, {"OneDrive", QStringList{"o1", "o2"}}});
    UserDefaults::standard().setObject(
        "CloudEmails", QVariantMap{{"g1", "gee@example.com"}, {"o1", "one@example.com"}, {"o2", "two@example.com"}});
  }
  void TearDown() override {
    JobCloudPicker::setReplacement(nullptr);
    WizardTest::TearDown();
  }
  static JobCloudPick Pick(int code, const QString& cloud, const QString& id, QList<JobCloudPick::Item> items) {
    JobCloudPick p;
    p.code = code;
    p.cloudName = cloud;
    p.identifier = id;
    p.items = items;
    return p;
  }
  static QAction* Entry(QMenu* menu, const QString& text) {
    emit menu->aboutToShow();
    for (QAction* a : menu->actions())
      if (a->text() == text) return a;
    ADD_FAILURE() << "no entry " << text.toStdString();
    return nullptr;
  }
  ScriptedJobCloudPicker picker;
};

}  // namespace

TEST_F(WizardCloudTest, TheAddPopUpsAccounts) {
  QXBackupWindowController w(&host);
  QStringList titles;
  emit w.addMenu()->aboutToShow();
  for (QAction* a : w.addMenu()->actions()) titles << a->text();
  EXPECT_EQ(titles, (QStringList{"This computer...", "iCloud Drive...", "Linkora...", "Dropbox...", "Google Drive...", "OneDrive"}));
  // No Library folder: no iCloud Drive.
  EXPECT_FALSE(Entry(w.addMenu(), "iCloud Drive...")->isEnabled());
  // No Dropbox account: a new identifier, which leads to sign-in in the picker.
  EXPECT_TRUE(Entry(w.addMenu(), "Dropbox...")->data().toString().startsWith("Quova Dropbox Auth"));
  EXPECT_EQ(Entry(w.addMenu(), "Google Drive...")->data().toString(), "g1");
  // Two OneDrive accounts: a submenu of their e-mails; its parent entry does nothing.
  QMenu* sub = Entry(w.addMenu(), "OneDrive")->menu();
  ASSERT_NE(sub, nullptr);
  QStringList emails;
  for (QAction* a : sub->actions()) emails << a->text();
  EXPECT_EQ(emails, (QStringList{"one@example.com", "two@example.com"}));
  w.addItemsFromCloud("OneDrive", QString());
  EXPECT_TRUE(picker.asked.isEmpty());
  picker.answers << JobCloudPick{};
  sub->actions()[1]->trigger();
  EXPECT_EQ(picker.asked, QStringList{"OneDrive o2 7"});
  // Each opening makes the entries anew: the sub-menus of the last one go.
  for (int i = 0; i < 3; ++i) emit w.addMenu()->aboutToShow();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(w.addMenu()->findChildren<QMenu*>(Qt::FindDirectChildrenOnly).size(), 1);
}

TEST_F(WizardCloudTest, CloudItemsAreListedOnceWithTheirRecords) {
  QXBackupWindowController w(&host);
  w.show();
  const JobCloudPick::Item f{"f.txt", "/A/f.txt", "e-f", "e-A", false};
  const JobCloudPick::Item folder{"Data", "/Data", "e-D", "e-root", true};
  picker.answers << Pick(6, "Google Drive", "g1", {f, folder}) << Pick(6, "Google Drive", "g1", {f});
  w.addItemsFromCloud("Google Drive", "g1");
  w.addItemsFromCloud("Google Drive", "g1");  // the same item again
  EXPECT_EQ(w.state().files, (QStringList{"Google Drive(gee@example.com)/A/f.txt", "Google Drive(gee@example.com)/Data"}));
  ASSERT_EQ(w.state().cloudFiles.size(), 2);
  EXPECT_EQ(w.state().cloudFiles[0], (CloudFileRecord{"e-f", "e-A", "Google Drive", "g1", "Google Drive(gee@example.com)/A/f.txt"}));
  EXPECT_EQ(w.itemsTable()->item(1, 1)->text(), "Inc + Sub");
  EXPECT_TRUE(child<QPushButton>(&w, "finishButton")->isEnabled());
  // Linkora's record has no identifier; a name's unusable characters go.
  picker.answers << Pick(6, "Linkora", QString(), {{"r?e*p|o\"r<t>.pdf", "/Shared/r?e*p|o\"r<t>.pdf", "e-r", "e-S", false}});
  w.addItemsFromCloud("Linkora", QString());
  EXPECT_EQ(w.state().files.last(), "Linkora/Shared/report.pdf");
  EXPECT_EQ(w.state().cloudFiles.last(), (CloudFileRecord{"e-r", "e-S", "Linkora", QString(), "Linkora/Shared/report.pdf"}));
  // A too-long name adds nothing of its pick; a cancelled picker nothing at all.
  prompter.expectAlert(QString("The name \u201C%1\u201D is too long.").arg(QString(256, 'n')), "OK");
  picker.answers << Pick(6, "Google Drive", "g1", {{"ok.txt", "/ok.txt", "e-o", "e-root", false}, {QString(256, 'n'), "/n", "e-n", "e-root", false}})
                 << Pick(0, "Google Drive", "g1", {{"ok.txt", "/ok.txt", "e-o", "e-root", false}});
  w.addItemsFromCloud("Google Drive", "g1");
  w.addItemsFromCloud("Google Drive", "g1");
  EXPECT_EQ(w.state().files.size(), 3);
  // Removing keeps the items and the records paired.
  w.itemsTable()->selectRow(0);
  w.removeItems();
  EXPECT_EQ(w.state().files, (QStringList{"Google Drive(gee@example.com)/Data", "Linkora/Shared/report.pdf"}));
  ASSERT_EQ(w.state().cloudFiles.size(), 2);
  EXPECT_EQ(w.state().cloudFiles[0].displayName, "Google Drive(gee@example.com)/Data");
  EXPECT_EQ(w.state().cloudFiles[1].displayName, "Linkora/Shared/report.pdf");
  qvtest::SaveScreens(&w, "backup-wizard-cloud-items");
}

TEST_F(WizardCloudTest, AZipFolderInTheCloud) {
  QXBackupWindowController w(&host);
  w.show();
  addItems(w, {QDir::homePath() + "/docs"});
  w.sideBarButtonClicked(1001);
  // A cloud root: "\" in the field, a sample that starts with "/", and the copy option withdrawn once.
  picker.answers << Pick(5, "Google Drive", "g1", {{"", "", "e-root", "", true}})
                 << Pick(5, "Google Drive", "g1", {{"Backups", "/Backups", "e-B", "e-root", true}});
  prompter.expectAlert("The option to save a copy of the Zip file to the cloud will be removed, it can not be used if the "
                       "original Zip file will be created in the cloud.",
                       "OK");
  w.saveZipToCloud("Google Drive", "g1");
  EXPECT_EQ(picker.asked, QStringList{"Google Drive g1 6"});
  EXPECT_EQ(child<QLineEdit>(&w, "zipPathTextField")->text(), "\\");
  EXPECT_TRUE(w.sampleName().startsWith("/Quova Backup")) << w.sampleName().toStdString();
  EXPECT_TRUE(w.reviewText().startsWith("Zip file name(sample): /Quova Backup")) << w.reviewText().toStdString();
  EXPECT_EQ(child<QLabel>(&w, "zipLocationLabel")->text(), "Location: Google Drive(gee@example.com)");
  EXPECT_TRUE(w.state().zipPath.startsWith(TemporaryFolders::newArchivesFolder() + "/"));
  EXPECT_TRUE(QFileInfo(w.state().zipPath).isDir());
  EXPECT_TRUE(child<QPushButton>(&w, "saveCopyToPopupButton")->isHidden());
  w.saveZipToCloud("Google Drive", "g1");  // no second alert
  EXPECT_EQ(w.sampleName(), "/Backups/Quova Backup" + w.state().zipNameAppend + ".zip");
  // The job file holds the cloud folder; a Mac folder brings the copy option back.
  const BackupJobSettings saved = w.state().toJob({});
  EXPECT_EQ(saved.saveZipCloudName, "Google Drive");
  EXPECT_EQ(saved.saveZipCloudIdentifier, "g1");
  EXPECT_EQ(saved.saveZipCloudDisplayPath, "/Backups");
  EXPECT_EQ(saved.saveZipCloudEntryId, "e-B");
  EXPECT_EQ(saved.saveZipCloudParentId, "e-root");
  panels.answer(PanelResult{true, {QDir::homePath() + "/out"}, {}});
  w.saveZipToLocal();
  EXPECT_TRUE(w.state().saveZipCloudName.isEmpty());
  EXPECT_FALSE(child<QPushButton>(&w, "saveCopyToPopupButton")->isHidden());
}

TEST_F(WizardCloudTest, TheSaveACopySheet) {
  QXBackupWindowController w(&host);
  w.show();
  BackupSaveToCloudWindow* sheet = w.saveToCloudWindow();
  auto choose = [&](const QString& entry) {
    return PromptStep{"dialog", "saveToCloudWindow", "2", [=](QDialog*) {
                                QMenu* menu = child<QToolButton>(sheet, "saveToCloudPopup")->menu();
                                if (QAction* a = Entry(menu, entry)) a->trigger();
                              }};
  };
  // On without a folder: refused for a new job, and the sheet stays.
  prompter.expect({"dialog", "saveToCloudWindow", "accept",
                   [&](QDialog*) { child<QCheckBox>(sheet, "saveToCloudCheckButton")->setChecked(true); }});
  prompter.expectAlert("Please specify a cloud service and folder.", "OK");
  // A folder from the Google Drive picker; the sheet is back half a second later.
  prompter.expect(choose("Google Drive..."));
  picker.answers << Pick(5, "Google Drive", "g1", {{"Copies", "/Copies", "e-C", "e-root", true}});
  w.showSaveToCloudWindow();
  EXPECT_EQ(picker.asked, QStringList{"Google Drive g1 6"});
  EXPECT_EQ(child<QLabel>(sheet, "cloudFolderDetailTextField")->text(), "/Copies");
  EXPECT_EQ(child<QLabel>(sheet, "cloudServiceDetailTextField")->text(), "Google Drive(gee@example.com)");
  qvtest::SaveScreens(sheet, "backup-wizard-save-copy");
  prompter.expect({"dialog", "saveToCloudWindow", "accept",
                   [&](QDialog*) { child<QCheckBox>(sheet, "overwriteCheckButton")->setChecked(true); }});
  clock.advance(499ms);
  EXPECT_EQ(prompter.remaining(), 1u);
  clock.advance(1ms);
  EXPECT_EQ(prompter.remaining(), 0u);
  EXPECT_EQ(child<QLabel>(&w, "currentlySaveToCloudInfo")->text(), "Currently: Upload to Google Drive(gee@example.com)");
  EXPECT_TRUE(w.state().saveCopyToCloud);
  EXPECT_TRUE(w.state().overwrite);
  const BackupJobSettings saved = w.state().toJob({});
  EXPECT_EQ(saved.saveCopyToCloudEntryId, "e-C");
  EXPECT_EQ(saved.saveCopyToCloudParentId, "e-root");
  EXPECT_EQ(saved.saveCopyToCloudDisplayPath, "/Copies");
  // A picker closed without a folder keeps the one there and shows the sheet again at once.
  prompter.expect(choose("Google Drive..."));
  picker.answers << Pick(0, "Google Drive", "g1", {});
  prompter.expect({"dialog", "saveToCloudWindow", "accept", {}});
  w.showSaveToCloudWindow();
  EXPECT_EQ(w.state().saveCopyToEntryId, "e-C");
}

TEST_F(WizardCloudTest, AnICloudDriveCopyFolderMustLieInIt) {
  const QString drive = QDir::homePath() + "/Library/Mobile Documents/com~apple~CloudDocs";
  QDir().mkpath(drive + "/Backups");
  UserDefaults::standard().setObject("QuovaLibraryFolder", QDir::homePath() + "/Library");
  QXBackupWindowController w(&host);
  w.show();
  BackupSaveToCloudWindow* sheet = w.saveToCloudWindow();
  auto chooseICloud = [&] {
    return PromptStep{"dialog", "saveToCloudWindow", "2", [=](QDialog*) {
                                QAction* a = Entry(child<QToolButton>(sheet, "saveToCloudPopup")->menu(), "iCloud Drive...");
                                ASSERT_TRUE(a && a->isEnabled());
                                a->trigger();
                              }};
  };
  prompter.expect(chooseICloud());
  panels.answer(PanelResult{true, {QDir::homePath() + "/elsewhere"}, {}});
  prompter.expectAlert("Please select a folder in iCloud", "OK");
  prompter.expect(chooseICloud());
  panels.answer(PanelResult{true, {drive + "/Backups"}, {}});
  prompter.expect({"dialog", "saveToCloudWindow", "accept", {}});
  w.showSaveToCloudWindow();
  EXPECT_EQ(w.state().saveCopyToCloudName, "iCloud");
  EXPECT_EQ(w.state().saveCopyToEntryId, drive + "/Backups");
  EXPECT_EQ(child<QLabel>(&w, "currentlySaveToCloudInfo")->text(), "Currently: Upload to iCloud");
}

TEST_F(WizardCloudTest, AnEditedJobKeepsItsCopyWithoutANewFolder) {
  BackupJobSettings job;
  job.originFiles = job.files = {"/home/u/docs"};
  job.zipPath = "/home/u/out";
  job.zipName = "Nightly";
  job.saveCopyToCloud = true;
  job.saveCopyToCloudName = "Google Drive";
  job.saveCopyToCloudIdentifier = "g1";
  job.saveCopyToCloudDisplayPath = "/Copies";
  QXBackupWindowController w(&host, writeJob(job));
  w.show();
  EXPECT_EQ(child<QLabel>(&w, "currentlySaveToCloudInfo")->text(), "Currently: Upload to Google Drive(gee@example.com)");
  prompter.expect({"dialog", "saveToCloudWindow", "accept", {}});
  w.showSaveToCloudWindow();
  EXPECT_TRUE(w.state().saveCopyToCloud);
}

TEST_F(WizardCloudTest, ACloudLogFolderForcesOverwrite) {
  QXBackupWindowController w(&host);
  w.show();
  child<QCheckBox>(&w, "logCheckButton")->setChecked(true);
  child<QCheckBox>(&w, "appendLogButton")->setChecked(true);
  picker.answers << Pick(5, "Linkora", QString(), {{"Logs", "/Logs", "e-L", "e-root", true}});
  w.saveLogToCloud("Linkora", QString());
  EXPECT_EQ(w.state().logType, 2);
  EXPECT_EQ(w.state().logPath, "/Logs");
  EXPECT_EQ(w.state().logCloudName, "Linkora");
  EXPECT_FALSE(w.state().appendLog);
  EXPECT_FALSE(child<QCheckBox>(&w, "appendLogButton")->isEnabled());
  EXPECT_EQ(child<QLabel>(&w, "logFolderTextField")->text(), "/Logs");
  EXPECT_TRUE(w.reviewText().contains("Logging: enabled,full,overwrite\nLog file name(sample): /Logs/Quova Backup"))
      << w.reviewText().toStdString();
  const BackupJobSettings saved = w.state().toJob({});
  EXPECT_EQ(saved.logCloudEntryId, "e-L");
  EXPECT_TRUE(saved.logGoesToCloud());
  // A folder here enables append again without turning it on.
  panels.answer(PanelResult{true, {QDir::homePath() + "/logs"}, {}});
  w.saveLogToLocal();
  EXPECT_TRUE(child<QCheckBox>(&w, "appendLogButton")->isEnabled());
  EXPECT_FALSE(child<QCheckBox>(&w, "appendLogButton")->isChecked());
  EXPECT_TRUE(w.state().logCloudName.isEmpty());
}

// The cloud picker window itself over a local-folder account: the picked items' records, and the
// account's top folder as the zip's folder, which the run's folder lookup then finds.
TEST_F(WizardCloudTest, ThePickerWindowGivesTheJobsRecords) {
  const QString cloud = QDir::homePath() + "/cloud";
  qvcloud::Touch(cloud + "/top.txt");
  qvcloud::Touch(cloud + "/A/f.txt");
  auto account = qvcloud::LocalAccount(cloud);
  auto& registry = QXSingletonCloudServiceDictionary::getInstance();
  registry.multicloudServiceDictionary().insert("acct1", account);
  UserDefaults::standard().setObject("MultiCloudIdentifiers", QVariantMap{{"Dropbox", QStringList{"acct1"}}});
  UserDefaults::standard().setObject("CloudEmails", QVariantMap{{"acct1", "a@b.c"}});
  JobCloudPicker::setReplacement(nullptr);
  QXBackupWindowController w(&host);
  w.show();
  auto& windows = dynamic_cast<PickerWindowJobCloudPicker&>(w.cloudPicker());
  auto pickIn = [&](const QStringList& names, bool folder) {
    prompter.expect({"dialog", "PickerWindow", "0", [&, names, folder](QDialog* d) {
                       d->show();
                       QXPickerWindowController* p = windows.pickerOf("Dropbox");
                       ASSERT_TRUE(QTest::qWaitFor([&] { return p->state().model()->isRootListed(); }, 20000));
                       QCoreApplication::processEvents();
                       QAbstractItemView* v = p->currentView();
                       auto* m = p->state().model();
                       v->selectionModel()->clearSelection();
                       for (int r = 0; r < m->rowCount(); ++r)
                         if (names.contains(m->index(r, 0).data().toString()))
                           v->selectionModel()->select(m->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
                       QCoreApplication::processEvents();
                       folder ? p->selectJobSaveFolder() : p->addFilesToJob();
                     }});
  };
  pickIn({"top.txt", "A"}, false);
  w.addItemsFromCloud("Dropbox", "acct1");
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.state().files.size() == 2; }, 30000));
  EXPECT_EQ(w.state().files, (QStringList{"Dropbox(a@b.c)/A", "Dropbox(a@b.c)/top.txt"}));
  ASSERT_EQ(w.state().cloudFiles.size(), 2);
  EXPECT_EQ(w.state().cloudFiles[1], (CloudFileRecord{qvbackup::EntryId(account, "top.txt"), qvbackup::EntryId(account, ""),
                                                      "Dropbox", "acct1", "Dropbox(a@b.c)/top.txt"}));
  // The top folder for the zip: nothing selected.
  w.sideBarButtonClicked(1001);
  pickIn({}, true);
  prompter.expectAlert("The option to save a copy of the Zip file to the cloud will be removed, it can not be used if the "
                       "original Zip file will be created in the cloud.",
                       "OK");
  w.saveZipToCloud("Dropbox", "acct1");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !w.state().saveToEntryId.isEmpty(); }, 30000));
  EXPECT_EQ(w.state().saveToEntryId, qvbackup::EntryId(account, ""));
  EXPECT_EQ(child<QLineEdit>(&w, "zipPathTextField")->text(), "\\");
  const BackupJobSettings job = w.state().toJob({});
  std::optional<PickerItemRef> found;
  bool answered = false;
  BackupCloudTransfer::findFolder(account, {job.saveZipCloudName, job.saveZipCloudEntryId, job.saveZipCloudParentId,
                                            job.saveZipCloudDisplayPath},
                                  [&](std::optional<PickerItemRef> folder, QString) {
                                    found = folder;
                                    answered = true;
                                  });
  ASSERT_TRUE(QTest::qWaitFor([&] { return answered; }, 20000));
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->entryId(), qvbackup::EntryId(account, ""));
  registry.reset();
}

// An edited job with its zip, its log and an item in the cloud shows them and writes them back as read.
TEST_F(WizardCloudTest, AnEditedCloudJobShowsAndKeepsItsPlaces) {
  BackupJobSettings job;
  job.originFiles = {"Google Drive(gee@example.com)/A/f.txt", "/home/u/docs"};
  job.files = {"/home/u/docs"};
  job.cloudFiles = {{"e-f", "e-A", "Google Drive", "g1", "Google Drive(gee@example.com)/A/f.txt"}};
  job.zipPath = QDir::homePath() + "/zips";
  job.zipName = "Nightly";
  job.saveZipCloudName = "Google Drive";
  job.saveZipCloudIdentifier = "g1";
  job.saveZipCloudDisplayPath = "/Backups";
  job.saveZipCloudEntryId = "e-B";
  job.saveZipCloudParentId = "e-root";
  job.needLogging = true;
  job.appendLog = true;
  job.logType = 2;
  job.logPath = "\\";
  job.logCloudName = "Google Drive";
  job.logCloudIdentifier = "g1";
  job.logCloudEntryId = "e-root";
  const QString path = writeJob(job);
  QXBackupWindowController w(&host, path);
  ASSERT_FALSE(w.isInvalid());
  w.show();
  EXPECT_EQ(child<QLineEdit>(&w, "zipPathTextField")->text(), "/Backups");
  EXPECT_EQ(child<QLabel>(&w, "zipLocationLabel")->text(), "Location: Google Drive(gee@example.com)");
  EXPECT_TRUE(child<QPushButton>(&w, "saveCopyToPopupButton")->isHidden());
  EXPECT_FALSE(child<QCheckBox>(&w, "appendLogButton")->isEnabled());
  EXPECT_FALSE(child<QCheckBox>(&w, "appendLogButton")->isChecked());
  EXPECT_EQ(w.itemsTable()->item(0, 0)->text(), "Google Drive(gee@example.com)/A/f.txt");
  EXPECT_TRUE(w.reviewText().contains("Log file name(sample): /Nightly")) << w.reviewText().toStdString();
  w.sideBarButtonClicked(1005);
  w.finishClicked();
  const BackupJobReadResult read = BackupJobFile::read(path);
  ASSERT_FALSE(read.isInvalid);
  const BackupJobSettings& back = read.settings;
  EXPECT_EQ(back.cloudFiles, job.cloudFiles);
  EXPECT_EQ(back.originFiles, job.originFiles);
  EXPECT_EQ(back.saveZipCloudDisplayPath, "/Backups");
  EXPECT_EQ(back.saveZipCloudEntryId, "e-B");
  EXPECT_EQ(back.saveZipCloudParentId, "e-root");
  EXPECT_EQ(back.logCloudEntryId, "e-root");
  EXPECT_EQ(back.logPath, "\\");
  EXPECT_FALSE(back.appendLog);
  EXPECT_FALSE(back.saveCopyToCloud);
}
