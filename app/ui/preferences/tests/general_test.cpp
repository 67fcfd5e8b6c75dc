// The preferences window and its General page, driven offscreen: page switches keep the window's top
// edge, the one-click-unzip pop-up with its extra folder item, the folder sheets, the cloud drive's
// item, the duplicate-reference box, and the settings file seeing each change at once.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include "base/shell/RegisteredDefaults.h"
#include "platform/NotificationCenter.h"
#include "platform/Panels.h"
#include "platform/UserDefaults.h"
#include "testsupport/AppTestEnv.h"
#include "testsupport/QtPrinters.h"
#include "testsupport/Screens.h"
#include "testsupport/doubles/ScriptedPanels.h"
#include "ui/preferences/GeneralPage.h"
#include "ui/preferences/QXPreferencesController.h"
#include "ui/preferences/tests/PreferencesFixture.h"

using namespace quova;

namespace {

// Works the General page as a user would and compares three views of the result: the pop-up's
// rows, the shared UserDefaults and the settings file read separately. Tests that open a folder
// sheet queue the answer in panels first, then trigger the sheet, then call settle() so the answer
// can arrive. Rows are identified by tag rather than by title or position, since a stored folder
// outside the standard ones adds rows at the top. Settings meant to be loaded by the page are
// written before open() or before another showing.
class GeneralPageTest : public PreferencesFixture {
 protected:
  void SetUp() override {
    PreferencesFixture::SetUp();
    Panels::setShared(&panels);
  }
  void TearDown() override {
    PreferencesFixture::TearDown();
    // The shared pointer refers to a member of this fixture, so it is cleared before that member
    // is destroyed. The base class tears down first, while the panels are still in place.
    Panels::setShared(nullptr);
  }
  GeneralPage* open() {
    PreferencesFixture::open(QXPreferencesController::General);
    return prefs->general();
  }
  // Lists the rows' tags as text, top to bottom. The two rows added for a folder outside the
  // standard ones both read as "0".
  QStringList items() const {
    QStringList out;
    CheckedComboBox* c = prefs->general()->extractFolderSelector();
    for (int i = 0; i < c->count(); ++i) out << QString::number(prefs->general()->tagAt(i));
    return out;
  }
  int selectedTag() const { return prefs->general()->tagAt(prefs->general()->extractFolderSelector()->currentIndex()); }
  // The row is looked up by tag because extra rows shift the others: tag 4000 is at index 0 in the
  // plain list and at index 2 below an extra folder. Changing the index from code does not emit
  // activated(), so the page's handler is called directly.
  void choose(int tag) {
    GeneralPage* g = prefs->general();
    const int index = g->indexOfTag(tag);
    g->extractFolderSelector()->setCurrentIndex(index);
    g->selectExtractFolder(index);
  }
  UserDefaults& defaults() { return UserDefaults::standard(); }
  // Sheets answer after the current event.
  static void settle() {
    // Several rounds, because handling one event may post another that is only delivered in the
    // next round.
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  }

  ScriptedPanels panels;
};

// The seven rows in their order when no extra folder is stored.
const QStringList kStandardTags = {"4000", "4001", "4002", "4003", "4004", "4005", "4006"};

}  // namespace

TEST_F(GeneralPageTest, ASwitchToATallerPageGrowsTheWindowDownwardsWithItsTopEdgeKept) {
  open();
  // A known position away from the screen's edge makes a moved top edge show up in the comparison.
  prefs->setGeometry(100, 120, prefs->width(), prefs->height());
  prefs->setView(QXPreferencesController::Watermark);
  const QRect before = prefs->geometry();
  const int shortPage = prefs->pageView(QXPreferencesController::Watermark)->height();
  const int tallPage = prefs->pageView(QXPreferencesController::General)->height();
  // If the first page were not the shorter one, the growth checked below would prove nothing.
  ASSERT_LT(shortPage, tallPage);
  prefs->toolbarAction(QXPreferencesController::General)->trigger();
  EXPECT_EQ(prefs->currentPage(), QXPreferencesController::General);
  EXPECT_EQ(prefs->geometry().top(), before.top());
  // Only the difference between the pages is added: a window 380 high going from a page of 300 to
  // one of 420 becomes 500 high.
  EXPECT_EQ(prefs->geometry().height(), before.height() + tallPage - shortPage);
  for (int p = 0; p < 5; ++p)
    EXPECT_EQ(prefs->pageView(QXPreferencesController::Page(p))->isVisible(), p == QXPreferencesController::General);
}

TEST_F(GeneralPageTest, EachShowingStartsOnGeneralAndTheMenuCommandsOpenTheirPages) {
  open();
  prefs->toolbarAction(QXPreferencesController::Filter)->trigger();
  prefs->close();
  // The window was closed on Filter, so this shows that the last page is not remembered.
  prefs->showWindow();
  EXPECT_EQ(prefs->currentPage(), QXPreferencesController::General);
  EXPECT_TRUE(prefs->toolbarAction(QXPreferencesController::General)->isChecked());
  prefs->close();
  // Called while the window is closed: the command has to show it as well as pick the page. The
  // Filter command further down is tried on a window that is already open.
  prefs->showWatermarkSetting();
  EXPECT_TRUE(prefs->isVisible());
  EXPECT_EQ(prefs->currentPage(), QXPreferencesController::Watermark);
  prefs->showWindow();
  prefs->showFilterSetting();
  EXPECT_EQ(prefs->currentPage(), QXPreferencesController::Filter);
  EXPECT_TRUE(prefs->toolbarAction(QXPreferencesController::Filter)->isChecked());
}

TEST_F(GeneralPageTest, AToolbarActionEndsTheEditInProgress) {
  open();
  // A child of the page, so Qt deletes it together with the page.
  auto* field = new QLineEdit(prefs->general());
  field->show();
  prefs->activateWindow();
  field->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }));
  QTest::keyClicks(field, "typed");
  // Attached after the typing, so it counts only what the toolbar action causes.
  QSignalSpy ended(field, &QLineEdit::editingFinished);
  prefs->toolbarAction(QXPreferencesController::FileTypes)->trigger();
  EXPECT_FALSE(field->hasFocus());
  // Exactly one signal, although the switch both takes the focus away and hides the page.
  EXPECT_EQ(ended.count(), 1);
}

TEST_F(GeneralPageTest, AStoredFolderOutsideTheStandardOnesIsTheTopItemUntilDesktopIsChosen) {
  const QString other = qvtest::TestRoot() + "/elsewhere/unzipped";
  // A folder that exists but is not one of the standard ones, which is what makes the page add the
  // extra rows.
  QDir().mkpath(other);
  defaults().setInteger("PrefsExtractFolderType", 2);
  defaults().setObject("prefsUserSelectFolderPath", other);
  GeneralPage* g = open();
  // Nine rows: the two extra ones followed by the seven standard ones.
  EXPECT_EQ(items(), (QStringList{"0", "0"} + kStandardTags));
  EXPECT_EQ(g->extractFolderSelector()->currentIndex(), 0);
  EXPECT_EQ(g->extractFolderSelector()->itemText(0), "unzipped");
  prefs->showWindow();  // a second showing does not add it twice
  EXPECT_EQ(items(), (QStringList{"0", "0"} + kStandardTags));

  choose(GeneralPage::Desktop);
  // Both extra rows go as soon as a standard folder is chosen.
  EXPECT_EQ(items(), kStandardTags);
  EXPECT_EQ(selectedTag(), GeneralPage::Desktop);
  // Type 2 means a folder given by its path, so the Desktop keeps the type and changes only the
  // path.
  EXPECT_EQ(defaults().integerForKey("PrefsExtractFolderType"), 2);
  EXPECT_EQ(defaults().stringForKey("prefsUserSelectFolderPath"), GeneralPage::desktopPath());
}

TEST_F(GeneralPageTest, StoredTypesSelectTheirItems) {
  // Types 0 and 1 settle the row by themselves. Type 2 covers three rows, and the stored path
  // decides between them.
  const struct { int type; QString path; int tag; } cases[] = {
      {0, "", GeneralPage::LastLocation},
      {1, "", GeneralPage::ArchiveFolder},
      {2, GeneralPage::desktopPath(), GeneralPage::Desktop},
      {2, GeneralPage::documentsPath(), GeneralPage::Documents},
      {2, GeneralPage::downloadsPath(), GeneralPage::Downloads},
  };
  for (const auto& c : cases) {
    defaults().setInteger("PrefsExtractFolderType", c.type);
    defaults().setObject("prefsUserSelectFolderPath", c.path);
    // Opened after the settings are written, so each turn loads the new values. No extra rows may
    // be left from an earlier turn.
    open();
    EXPECT_EQ(selectedTag(), c.tag) << c.type << " " << c.path.toStdString();
    EXPECT_EQ(items(), kStandardTags);
  }
  // Choosing the archive's folder and the last location store types 1 and 0 with an empty path.
  choose(GeneralPage::ArchiveFolder);
  EXPECT_EQ(defaults().integerForKey("PrefsExtractFolderType"), 1);
  EXPECT_EQ(defaults().object("prefsUserSelectFolderPath").toString(), "");
  choose(GeneralPage::LastLocation);
  EXPECT_EQ(defaults().integerForKey("PrefsExtractFolderType"), 0);
}

TEST_F(GeneralPageTest, TheFolderSheetRestoresOnCancelAndSelectsAStandardFolderChosenInIt) {
  // Gives the cancelled sheet a setting other than a chosen folder to fall back to.
  defaults().setInteger("PrefsExtractFolderType", 1);
  GeneralPage* g = open();
  // The answer is queued before the choice because the sheet takes it as soon as it is shown.
  panels.answer({});  // cancelled
  choose(GeneralPage::ChooseFolder);
  settle();
  ASSERT_EQ(panels.requests().size(), 1);
  EXPECT_EQ(panels.requests()[0].kind, PanelRequest::Kind::ChooseFolder);
  // The pop-up had moved to the row that opens the sheet. Cancelling returns it to the row of the
  // stored setting, which stays as it was.
  EXPECT_EQ(selectedTag(), GeneralPage::ArchiveFolder);
  EXPECT_EQ(defaults().integerForKey("PrefsExtractFolderType"), 1);

  QDir().mkpath(GeneralPage::downloadsPath());
  panels.answer({true, {GeneralPage::downloadsPath()}, {}});
  choose(GeneralPage::ChooseFolder);
  settle();
  EXPECT_EQ(selectedTag(), GeneralPage::Downloads);
  // A standard folder picked in the sheet is recognised by its path and selects its own row
  // instead of adding an extra one.
  EXPECT_EQ(items(), kStandardTags);
  EXPECT_EQ(defaults().integerForKey("PrefsExtractFolderType"), 2);
  EXPECT_EQ(defaults().stringForKey("prefsUserSelectFolderPath"), GeneralPage::downloadsPath());

  const QString other = qvtest::TestRoot() + "/picked";
  QDir().mkpath(other);
  panels.answer({true, {other}, {}});
  choose(GeneralPage::ChooseFolder);
  settle();
  // Any other folder gets the two extra rows, and the first one is titled with the last part of
  // its path.
  EXPECT_EQ(items(), (QStringList{"0", "0"} + kStandardTags));
  EXPECT_EQ(g->extractFolderSelector()->itemText(0), "picked");
  EXPECT_EQ(defaults().stringForKey("prefsUserSelectFolderPath"), other);
}

TEST_F(GeneralPageTest, TheCloudDriveItemNeedsItsFolder) {
  GeneralPage* g = open();
  // Opening the pop-up is what brings the row's state up to date, so it is shown and hidden before
  // the model's flags are read.
  auto enabled = [&] {
    g->extractFolderSelector()->showPopup();
    g->extractFolderSelector()->hidePopup();
    const auto* model = g->extractFolderSelector()->model();
    return bool(model->flags(model->index(g->indexOfTag(GeneralPage::CloudDrive), 0)) & Qt::ItemIsEnabled);
  };
  EXPECT_FALSE(enabled());
  const QString library = qvtest::TestRoot() + "/Library";
  // Points the page to a library folder inside the test root, which has not been made yet.
  defaults().setObject("QuovaLibraryFolder", library);
  EXPECT_FALSE(enabled());  // a Library folder without the cloud drive in it
  QDir().mkpath(library + "/Mobile Documents/com~apple~CloudDocs");
  EXPECT_TRUE(enabled());
  choose(GeneralPage::CloudDrive);
  // The stored path ends with a slash, although the folder was created from a path without one.
  EXPECT_EQ(defaults().stringForKey("prefsUserSelectFolderPath"), library + "/Mobile Documents/com~apple~CloudDocs/");
  QDir(library).removeRecursively();
  // This call also refreshes the pop-up, so it has to come before the check of the current index.
  EXPECT_FALSE(enabled());
  EXPECT_EQ(g->extractFolderSelector()->currentIndex(), 0);  // moved off the missing folder, setting kept
  EXPECT_EQ(defaults().stringForKey("prefsUserSelectFolderPath"), library + "/Mobile Documents/com~apple~CloudDocs/");
}

TEST_F(GeneralPageTest, TheDuplicateReferenceBoxIsForZipxOnly) {
  GeneralPage* g = open();
  // Format 1 is the only one of the three that allows the box.
  const struct { int format; bool enabled; } cases[] = {{0, false}, {1, true}, {2, false}};
  for (const auto& c : cases) {
    g->defaultFormatSelector()->setCurrentIndex(c.format);
    // Setting the index alone does not emit activated(), which is sent by hand so that the page
    // reacts as to a user's choice.
    emit g->defaultFormatSelector()->activated(c.format);
    EXPECT_EQ(g->supportDuplicateReferenceButton()->isEnabled(), c.enabled) << c.format;
    EXPECT_EQ(defaults().integerForKey("prefsDefaultFormat"), c.format);
  }
  // The loop ended on format 2 with the box disabled, and a click on a disabled button does
  // nothing. Format 1 enables it again.
  emit g->defaultFormatSelector()->activated(1);
  g->supportDuplicateReferenceButton()->click();
  // One click stores false, so the box was on before it.
  EXPECT_FALSE(defaults().boolForKey("prefsSupportDuplicateReference"));
  // Written behind the page's back, so the box can only follow when the next showing reloads the
  // settings.
  defaults().setInteger("prefsDefaultFormat", 2);
  prefs->showWindow();
  EXPECT_FALSE(g->supportDuplicateReferenceButton()->isEnabled());
  EXPECT_FALSE(g->supportDuplicateReferenceButton()->isChecked());
}

TEST_F(GeneralPageTest, ANewArchiveFolderIsInTheSettingsFileAtOnce) {
  GeneralPage* g = open();
  const QString folder = qvtest::TestRoot() + "/archives here";
  QDir().mkpath(folder);
  panels.answer({true, {folder}, {}});
  g->fileLocationButton()->click();
  settle();
  EXPECT_EQ(g->fileLocationTextField()->text(), "archives here");
  QSettings other(UserDefaults::standardPath(), QSettings::IniFormat);
  // The setting holds a URL, so it is turned into a local path before the comparison; the folder's
  // name contains a blank to take part in that conversion.
  EXPECT_EQ(QUrl(other.value("PrefsNewFileSaveLocation").toString()).toLocalFile(), folder);

  // The registered cloud-drive folder reads as its name.
  defaults().removeObject("PrefsNewFileSaveLocation");
  // The library folder has to be set before the defaults are registered again, as the registered
  // location is built from it. With the stored value removed, that registered one is what the page
  // reads.
  defaults().setObject("QuovaLibraryFolder", qvtest::TestRoot() + "/Library");
  RegisteredDefaults::registerAll();
  g->updateFileLocationTextField();
  EXPECT_EQ(g->fileLocationTextField()->text(), "iCloud Drive");
}

TEST_F(GeneralPageTest, RestoringTheCautionMessagesSetsBothKeys) {
  // Both keys start at the opposite of what the button should store.
  defaults().setBool("prefsShowAddCompleteDialog", false);
  defaults().setInteger("HideSetAsDefaultAlert", 1);
  GeneralPage* g = open();
  g->restoreCautionButton()->click();
  QSettings other(UserDefaults::standardPath(), QSettings::IniFormat);
  EXPECT_TRUE(other.value("prefsShowAddCompleteDialog").toBool());
  EXPECT_EQ(other.value("HideSetAsDefaultAlert").toInt(), 0);
  // The button's click is expected to leave the window as a signal, so the test listens on the
  // controller instead of the page.
  QSignalSpy update(prefs.get(), &QXPreferencesController::checkForUpdateNowRequested);
  g->checkForUpdateButton()->click();
  EXPECT_EQ(update.count(), 1);
}

TEST_F(GeneralPageTest, TheChangedDestinationNotificationShowsTheNewSetting) {
  open();
  // Changed without the page, which learns of it only through the notification posted next.
  defaults().setInteger("PrefsExtractFolderType", 1);
  NotificationCenter::defaultCenter().post("OcuSettingsNeedsUpdateNotification");
  EXPECT_EQ(selectedTag(), GeneralPage::ArchiveFolder);
  prefs.reset();  // observing ends with the window
  // Nothing is compared here: an observer left behind would be called for a page that no longer
  // exists.
  NotificationCenter::defaultCenter().post("OcuSettingsNeedsUpdateNotification");
}

TEST_F(GeneralPageTest, Screens) {
  // A folder outside the standard ones puts the extra item into the saved pictures.
  const QString other = qvtest::TestRoot() + "/elsewhere/unzipped";
  QDir().mkpath(other);
  defaults().setInteger("PrefsExtractFolderType", 2);
  defaults().setObject("prefsUserSelectFolderPath", other);
  open();
  qvtest::SaveScreens(prefs.get(), "preferences-general");
}
