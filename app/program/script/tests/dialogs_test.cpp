// The scripted add accessory and the e-mail dialog: unique names, the lha rule, the password limit,
// the filter pop-up and "ScriptSelectFilter" (cancel, an empty "Filter", a list edited while open),
// refused confirmations; screens of both, light and dark.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>

#include "base/shell/TextUtilities.h"
#include "core/documents/tests/DocumentFixture.h"
#include "platform/NotificationCenter.h"
#include "platform/Panels.h"
#include "program/script/widgets/QXAddToFileController.h"
#include "program/script/widgets/QXScriptEmailController.h"
#include "testsupport/AppTestEnv.h"
#include "testsupport/Screens.h"
#include "testsupport/doubles/ScriptedPanels.h"

using namespace quova;

namespace {

// Builds one entry of the "Filter" default, a map with an include list and an exclude list.
// filter({"*.txt"}, {"tmp*"}) takes text files but leaves out names starting with tmp; without a
// second argument the exclude list is there but empty.
QVariantMap filter(const QStringList& include, const QStringList& exclude = {}) {
  return {{"IncludeFilterList", include}, {"ExcludeFilterList", exclude}};
}

// Runs both dialogs against a scripted panel double, so a file panel's answer comes from the test
// and its request can be read back afterwards.
class DialogsTest : public qvdoc::EngineDocumentTest {
 protected:
  void SetUp() override {
    EngineDocumentTest::SetUp();
    Panels::setShared(&panels);
    folder = qvtest::TestRoot() + "/f";
    QDir().mkpath(folder);
  }
  void TearDown() override {
    // The shared pointer refers to a member of this fixture, so it is taken back before the
    // fixture goes; otherwise later code could reach a destroyed object.
    Panels::setShared(nullptr);
    EngineDocumentTest::TearDown();
  }
  // The stored choice that the dialogs leave for the next scripted add: an index into the "Filter"
  // list from 0 up, or -1 for no filtering.
  qint64 selected() const { return UserDefaults::standard().integerForKey("ScriptSelectFilter"); }
  ScriptedPanels panels;
  QString folder;
};

}  // namespace

// Names are passed without their extension but compared with the zip files on disk. "Report.zip"
// and "Report 1.zip" are taken, so "Report" becomes "Report 2", while "Other" meets no file and
// gets no number.
TEST_F(DialogsTest, AForcedUniqueNameCountsPastTheTakenOnes) {
  qvdoc::WriteFile(folder + "/Report.zip", "");
  qvdoc::WriteFile(folder + "/Report 1.zip", "");
  QXAddToFileController c;
  EXPECT_EQ(c.userEnteredFilename(folder, "Report"), "Report");  // off: as entered
  c.forceUniqueFileName = true;
  EXPECT_EQ(c.userEnteredFilename(folder, "Report"), "Report 2");
  EXPECT_EQ(c.userEnteredFilename(folder, "Other"), "Other");

  // The panel confirms a path that already exists. The controller still has to make it unique, so
  // the result differs from what the panel answered.
  panels.answer({true, {folder + "/Report.zip"}, folder});
  const auto chosen = c.chooseFileToCreate("Report.zip", folder);
  ASSERT_TRUE(chosen);
  EXPECT_EQ(*chosen, folder + "/Report 2.zip");
  ASSERT_EQ(panels.requests().size(), 1);
  // The panel is handed the name without its extension, although "Report.zip" was passed in.
  EXPECT_EQ(panels.requests()[0].fileName, "Report");
  EXPECT_EQ(panels.requests()[0].directory, folder);
  EXPECT_EQ(panels.requests()[0].title, "Add to Zip File");
  EXPECT_EQ(selected(), 0);  // confirmed without touching the filter
}

TEST_F(DialogsTest, LhaTurnsEncryptionOffAndClearsThePasswords) {
  QXAddToFileController c;
  c.setEncrypt(true);
  c.passwordFields()->setPassword("pw");
  c.passwordFields()->setVerifyPassword("pw");
  // Choosing lha has to clear both password fields as well as the encrypt state, or a password
  // typed earlier would stay behind a disabled checkbox.
  c.archiveTypeSelected(2);
  EXPECT_EQ(c.type(), "lha");
  EXPECT_FALSE(c.encrypt());
  EXPECT_FALSE(c.encryptController()->isEnabled());
  EXPECT_EQ(c.password(), "");
  EXPECT_EQ(c.passwordFields()->verifyPassword(), "");
  c.archiveTypeSelected(0);
  EXPECT_TRUE(c.encryptController()->isEnabled());
  EXPECT_FALSE(c.encrypt());  // enabled again, but still off

  QXScriptEmailController e;
  e.setEncrypt(true);
  // The e-mail dialog follows the same rule through its own format index: 2 rules encryption out
  // and 1, zipx, allows it again.
  e.setFormatSelectionIndex(2);
  EXPECT_FALSE(e.encryptionEnabled());
  EXPECT_FALSE(e.encrypt());
  e.setFormatSelectionIndex(1);
  EXPECT_TRUE(e.encryptionEnabled());
  EXPECT_EQ(e.type(), "zipx");
}

TEST_F(DialogsTest, APasswordIsCutTo99Characters) {
  PasswordFields fields;
  fields.setShowPassword(true);
  const QString typed(120, 'p');
  // With the password shown, the one visible field feeds both values: 120 characters typed are cut
  // to 99 in the password and in the verify value, so the two match.
  fields.visiblePasswordField()->setText(typed);
  fields.controlTextDidChange(fields.visiblePasswordField());
  EXPECT_EQ(fields.password().size(), 99);
  EXPECT_EQ(fields.verifyPassword().size(), 99);
  EXPECT_TRUE(fields.passwordsMatch());
  // The secure fields set one value each; the verify field alone is cut as well.
  fields.setShowPassword(false);
  // One character over the limit is enough to be cut, 100 to 99. Both values are now 99 long but
  // hold different letters, so the match must compare text and not length.
  fields.verifyPasswordField()->setText(QString(100, 'v'));
  fields.controlTextDidChange(fields.verifyPasswordField());
  EXPECT_EQ(fields.verifyPassword().size(), 99);
  EXPECT_EQ(fields.password().size(), 99);
  EXPECT_FALSE(fields.passwordsMatch());
  // Turning "show password" over copies the password into the verify field.
  fields.setShowPassword(true);
  EXPECT_EQ(fields.verifyPassword(), fields.password());
}

// A mismatch blocks the confirmation while encryption is on. With encryption off the fields are
// not compared: "one" against an empty verify field passes.
TEST_F(DialogsTest, MismatchedPasswordsWithEncryptionAreRefused) {
  QXAddToFileController c;
  c.setEncrypt(true);
  c.passwordFields()->setPassword("one");
  c.passwordFields()->setVerifyPassword("two");
  QString why;
  EXPECT_FALSE(c.validate(&why));
  c.passwordFields()->setVerifyPassword("one");
  EXPECT_TRUE(c.validate(&why));
  c.setEncrypt(false);
  c.passwordFields()->setVerifyPassword("");
  EXPECT_TRUE(c.validate(&why));

  QXScriptEmailController e;
  e.setEncrypt(true);
  e.passwordFields()->setPassword("a");
  // The dialog is never executed here. Its result starts at 0, and a refused compose() must leave
  // it there; after the passwords agree the same call accepts.
  e.compose();
  EXPECT_EQ(e.result(), 0);  // still open
  e.passwordFields()->setVerifyPassword("a");
  e.compose();
  EXPECT_EQ(e.result(), int(QDialog::Accepted));
}

TEST_F(DialogsTest, CancellingEitherPanelOrTheDialogTurnsFilteringOff) {
  {
    QXAddToFileController c;
    // No panel answer is queued, which plays the cancelled panel: the call gives no file and the
    // stored choice becomes -1.
    EXPECT_FALSE(c.chooseFileForAddWithDefaultName());
    EXPECT_EQ(selected(), -1);
  }
  {
    QXAddToFileController c;
    EXPECT_FALSE(c.chooseFileToCreate("x.zip", folder));
    EXPECT_EQ(selected(), -1);
  }
  QXScriptEmailController e;
  // Building the dialog has already moved the choice from the -1 of the blocks above to 0, so the
  // -1 checked at the end can come from this cancel alone.
  EXPECT_EQ(selected(), 0);  // the dialog's list was built
  prompter.expect({"dialog", "ScriptEmailDialog", "reject", [](QDialog* d) {
                     qobject_cast<QXScriptEmailController*>(d)->cancel();
                   }});
  EXPECT_FALSE(e.chooseOptionsForEmail());
  EXPECT_EQ(selected(), -1);
  // Both requests belong to the add controllers; the e-mail dialog asks for no file panel.
  ASSERT_EQ(panels.requests().size(), 2);
  EXPECT_EQ(panels.requests()[0].title, "Add to archive...");
  EXPECT_EQ(panels.requests()[0].directory, QDir::homePath() + "/Desktop");
}

TEST_F(DialogsTest, AnEmptyFilterListIsStoredAsTheDefaultFilter) {
  QXScriptEmailController e;
  // Nothing is stored under "Filter" here. The list still offers one entry, and that entry is
  // written back to the defaults, so later readers find a list with an index 0.
  ASSERT_EQ(e.filterSelectButton()->count(), 1);
  EXPECT_EQ(e.filterSelectButton()->itemText(0), "Default Filter (+*.*)");
  EXPECT_EQ(UserDefaults::standard().arrayForKey("Filter").size(), 1);
}

TEST_F(DialogsTest, AFilterListEditedWhileOpenKeepsWhatThePopUpShowsForTheNextAdd) {
  // Three filters, with "*.jpg" at index 2. The steps below shorten and then extend this list
  // while the pop-up is alive.
  UserDefaults::standard().setObject("Filter", QVariantList{filter({"*.*"}), filter({"*.txt"}), filter({"*.jpg"})});
  QXAddToFileController c;
  FilterPopup* popup = c.filterSelectButton();
  popup->initFilterList();
  popup->filterSelectAction(2);
  EXPECT_EQ(selected(), 2);
  // The shown text is kept because the index is about to change: the choice has to follow the
  // filter and not its position.
  const QString chosen = popup->lastSelectFilter();

  // A filter before it is deleted: the same filter stays chosen, now at index 1, and is stored.
  UserDefaults::standard().setObject("Filter", QVariantList{filter({"*.*"}), filter({"*.jpg"})});
  // The shortened list is stored before this post, since the pop-up has to find the new list when
  // it is told to update. "*.jpg" moves from 2 to 1 and the stored choice moves with it.
  NotificationCenter::defaultCenter().post("FilterNeedsUpdateNotification", QVariantList{1, 1});
  EXPECT_EQ(popup->currentText(), chosen);
  EXPECT_EQ(popup->selectFilterIndex(), 1);
  EXPECT_EQ(selected(), 1);

  // An added filter is chosen and stored.
  UserDefaults::standard().setObject("Filter", QVariantList{filter({"*.*"}), filter({"*.jpg"}), filter({"*.pdf"})});
  // Unlike the deletion, an addition moves the choice: it goes from "*.jpg" at 1 to the new
  // "*.pdf" at 2, and the tool tip has to follow.
  NotificationCenter::defaultCenter().post("FilterNeedsUpdateNotification", QVariantList{2, 2});
  EXPECT_EQ(popup->selectFilterIndex(), 2);
  EXPECT_EQ(selected(), 2);
  EXPECT_EQ(popup->toolTip(), TextUtilities::plainToolTip(popup->itemText(2)));
}

TEST_F(DialogsTest, Screens) {
  UserDefaults::standard().setObject("Filter", QVariantList{filter({"*.*"}), filter({"*.txt"}, {"tmp*"})});
  QXAddToFileController c;
  c.filterSelectButton()->initFilterList();
  c.setEncrypt(true);
  // The width is fixed and the height comes from the size hint, which is read after the filter
  // list and the encrypt state are set.
  c.accessory()->resize(420, c.accessory()->sizeHint().height());
  qvtest::SaveScreens(c.accessory(), "script-add-accessory");
  QXScriptEmailController e;
  e.setHasImages(true);
  e.resize(e.sizeHint());
  qvtest::SaveScreens(&e, "script-email-dialog");
  // One picture is checked for, the dark one of the e-mail dialog; it carries the name passed
  // above with "-dark" added.
  EXPECT_TRUE(QFileInfo::exists(QString::fromUtf8(QV_BINARY_DIR) + "/../screens/script-email-dialog-dark.png"));
}
