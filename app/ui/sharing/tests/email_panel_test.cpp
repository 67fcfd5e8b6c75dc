// The zip-and-e-mail panel, its accessory and the photo-size sheet, driven offscreen: the filter
// titles and the first use's default filter, the edited list choosing again, LHA switching encryption
// off, the default format, the visible password field, the 99-character cut, OK refused while the
// passwords differ (in the real panel dialog), the choices kept once the dialog has taken the
// accessory along, and Compose with its photo size; screens of the panel and the sheet.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "core/documents/FilterPopup.h"
#include "core/documents/PasswordFields.h"
#include "core/documents/QXZipAndEmailAccessoryViewController.h"
#include "platform/Beep.h"
#include "platform/Panels.h"
#include "platform/UserDefaults.h"
#include "testsupport/AppTestEnv.h"
#include "testsupport/Screens.h"
#include "testsupport/doubles/ScriptedPanels.h"
#include "testsupport/doubles/ScriptedPrompter.h"
#include "ui/sharing/QXEmailImageResizeController.h"
#include "ui/sharing/QXZipAndEmailPanel.h"

using namespace quova;

namespace {

// Gives each test its own UserDefaults object and scripted prompter, and takes both out again
// afterwards, because the shared pointers must not outlast the fixture.
class EmailPanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UserDefaults::setStandard(std::make_unique<UserDefaults>(QString()));
    // Turns a complaint of the prompter into a test failure with its reason. ADD_FAILURE does not
    // leave the test, so later checks still run.
    prompter.setFailureHandler([](const QString& why) { ADD_FAILURE() << why.toStdString(); });
    Prompter::setShared(&prompter);
  }
  void TearDown() override {
    Prompter::setShared(nullptr);
    // One test installs a local ScriptedPanels and does not remove it itself, so the pointer is
    // cleared here for all of them.
    Panels::setShared(nullptr);
    UserDefaults::setStandard(nullptr);
  }
  // Builds one entry in the form the "Filter" preference stores. Patterns may come as separate
  // list items or joined by semicolons in one string; the title test uses both forms.
  static QVariantMap filter(const QStringList& include, const QStringList& exclude) {
    return {{"IncludeFilterList", include}, {"ExcludeFilterList", exclude}};
  }
  static QStringList items(QComboBox* box) {
    QStringList out;
    for (int i = 0; i < box->count(); ++i) out << box->itemText(i);
    return out;
  }
  ScriptedPrompter prompter;
};

}  // namespace

TEST_F(EmailPanelTest, FilterTitlesAndTheFirstUsesDefaultFilter) {
  {
    // The inner block ends this first controller before the stored filters are replaced for the
    // next one.
    QXZipAndEmailAccessoryViewController first;
    EXPECT_EQ(items(first.filterSelectButton()), QStringList{"Default Filter (+*.*)"});
    // Building the accessory on empty preferences also writes the default filter to the store, so
    // later readers find one entry that includes *.*.
    const QVariantList stored = UserDefaults::standard().arrayForKey("Filter");
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].toMap().value("IncludeFilterList").toStringList(), QStringList{"*.*"});
  }
  UserDefaults::standard().setObject("Filter", QVariantList{filter({"*.*"}, {}), filter({}, {"*.tmp;*.bak"}),
                                                            filter({"*.jpg", "*.png"}, {"*.tmp"})});
  QXZipAndEmailAccessoryViewController a;
  FilterPopup* popup = a.filterSelectButton();
  // A title is the include patterns after "+", then "; -" and the exclude patterns. The second
  // filter includes nothing, so its title begins with the semicolon, and the joined "*.tmp;*.bak"
  // is shown with a comma.
  EXPECT_EQ(items(popup), (QStringList{"Default Filter (+*.*)", "; -*.tmp,*.bak", "+*.jpg,*.png; -*.tmp"}));
  popup->filterSelectAction(2);
  EXPECT_EQ(a.selectFilterIndex(), 2);
  // The chosen filter deleted: the default is chosen.
  UserDefaults::standard().setObject("Filter", QVariantList{filter({"*.*"}, {}), filter({}, {"*.tmp;*.bak"})});
  // The store is changed first and the popup told afterwards. Index 2 was chosen and two filters
  // are left, so that index no longer exists and the choice falls back to 0.
  popup->updateFilterList(1, 2);
  EXPECT_EQ(a.selectFilterIndex(), 0);
  // A filter added: the new one is chosen.
  UserDefaults::standard().setObject("Filter", QVariantList{filter({"*.*"}, {}), filter({}, {"*.tmp;*.bak"}),
                                                            filter({"*.doc"}, {})});
  // The list has grown from two to three and the choice moves from 0 to the new last entry. The
  // text check below shows that the popup itself moved, not just the stored index.
  popup->updateFilterList(2, 2);
  EXPECT_EQ(a.selectFilterIndex(), 2);
  EXPECT_EQ(popup->currentText(), "+*.doc");
}

TEST_F(EmailPanelTest, FormatsAndEncryption) {
  // Set before the accessory is built, since it takes its starting format from this preference;
  // index 1 is zipx.
  UserDefaults::standard().setInteger("prefsDefaultFormat", 1);
  QXZipAndEmailAccessoryViewController a;
  EXPECT_EQ(a.formatSelectionIndex(), 1);
  EXPECT_EQ(a.selectedArchiveType(), "com.quova.zipx-archive");
  EXPECT_EQ(a.selectedArchiveTypeExtension(), "zipx");
  // While encryption is off there is no match image at all, neither the good nor the bad one.
  EXPECT_EQ(a.matchImage(), "");
  a.encryptButton()->click();
  EXPECT_TRUE(a.encrypt());
  a.setFormatSelectionByType("LHA");
  EXPECT_EQ(a.selectedArchiveType(), "public.archive.lha");
  EXPECT_FALSE(a.encrypt());
  EXPECT_FALSE(a.encryptButton()->isEnabled());
  // Disabling the button is not enough: the setter has to refuse as well while LHA is chosen, or
  // code could switch encryption on for it.
  a.setEncrypt(true);
  EXPECT_FALSE(a.encrypt());
  qvtest::SaveScreens(&a, "zip-and-email-accessory-lha");
  a.setFormatSelectionByType("7z");  // not a choice: nothing changes
  EXPECT_EQ(a.formatSelectionIndex(), 2);
  a.setFormatSelectionByType("zip");
  EXPECT_TRUE(a.encryptButton()->isEnabled());
  // Going back to zip enables the button but does not bring encryption back. This click toggles it
  // on, which shows that it had stayed off.
  a.encryptButton()->click();
  EXPECT_TRUE(a.encrypt());
  EXPECT_EQ(a.matchImage(), "pwd_ok");  // both empty: equal, but no password yet
  EXPECT_FALSE(a.passwordsMatch());

  // The visible field sets both passwords.
  PasswordFields* f = a.passwordFields();
  // With the password visible there is no second field to compare with, so what is typed once must
  // count as both password and confirmation.
  f->setShowPassword(true);
  QTest::keyClicks(f->visiblePasswordField(), "s3cret");
  EXPECT_EQ(a.password(), "s3cret");
  EXPECT_EQ(a.verifyPassword(), "s3cret");
  EXPECT_TRUE(a.passwordsMatch());
  EXPECT_EQ(a.matchImage(), "pwd_ok");
  EXPECT_EQ(a.matchIndicator()->property("image").toString(), "pwd_ok");
  f->setShowPassword(false);
  // One more character in the confirmation alone makes the two differ, and the image changes at
  // once.
  QTest::keyClicks(f->verifyPasswordField(), "x");
  EXPECT_EQ(a.matchImage(), "pwd_no");
  EXPECT_FALSE(a.passwordsMatch());

  // 100 typed characters leave 99, with a beep.
  f->clear();
  // The beep counter is a running total, so the check uses the difference from here.
  const int beeps = Beep::count();
  QTest::keyClicks(f->passwordField(), QString(100, 'p'));
  EXPECT_EQ(a.password().size(), 99);
  EXPECT_GE(Beep::count() - beeps, 1);
}

TEST_F(EmailPanelTest, OkWaitsForMatchingPasswordsAndTheChoicesOutliveTheDialog) {
  const QString folder = qvtest::TestRoot() + "/pick";
  // A real file is needed because the dialog below is asked to accept the name "a.jpg" from this
  // folder.
  QDir().mkpath(folder);
  QFile f(folder + "/a.jpg");
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("jpg");
  f.close();

  QXZipAndEmailPanel panel;
  QXZipAndEmailAccessoryViewController* a = panel.accessory();
  a->encryptButton()->click();
  a->setImageQualitySelectionIndex(3);
  QTest::keyClicks(a->passwordFields()->passwordField(), "one");
  QTest::keyClicks(a->passwordFields()->verifyPasswordField(), "two");

  // The panel's own dialog, as the program shows it.
  PanelRequest request;
  request.multiple = true;
  request.directory = folder;
  request.prompt = "Compose Message";
  request.accessory = a;
  // The check refers to the local panel, which therefore has to outlive the dialog; the dialog is
  // deleted further down while the panel still exists.
  request.validate = [&](const QString& p, QString*) { return panel.isValidFilename(p); };
  auto* dialog = new PanelDialog(request, nullptr);
  dialog->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
  // A widget reports focus just while its window is active, and the focus check after the refusal
  // depends on that.
  dialog->activateWindow();
  (void)QTest::qWaitForWindowActive(dialog);
  dialog->findChild<QLineEdit*>("fileNameEdit")->setText("a.jpg");
  a->setFormatSelectionIndex(0);
  a->setEncrypt(true);
  qvtest::SaveScreens(dialog, "zip-and-email-panel");
  const int beeps = Beep::count();
  // The file name is fine, but "one" and "two" differ, so the panel's check turns the files down.
  // The dialog must stay open, give a reason, beep and put the cursor in the password field.
  dialog->accept();
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_FALSE(dialog->refusal().isEmpty());
  EXPECT_GE(Beep::count() - beeps, 1);
  EXPECT_TRUE(a->passwordFields()->passwordField()->hasFocus());
  delete dialog;  // the accessory goes with it
  // The panel has to notice that its accessory was deleted and answer null instead of handing out
  // a dead pointer. The local pointer a must not be used from here on.
  EXPECT_EQ(panel.accessory(), nullptr);

  // Through the panels with the choices made while the panel is up.
  ScriptedPanels panels;
  Panels::setShared(&panels);
  QXZipAndEmailPanel second;
  second.accessory()->encryptButton()->click();
  QTest::keyClicks(second.accessory()->passwordFields()->passwordField(), "pw");
  QTest::keyClicks(second.accessory()->passwordFields()->verifyPasswordField(), "pw");
  second.accessory()->setImageQualitySelectionIndex(4);
  // This list is stored after the second panel was built, so the popup has to read it again before
  // entry 1 can be chosen.
  UserDefaults::standard().setObject("Filter", QVariantList{filter({"*.*"}, {}), filter({"*.jpg"}, {})});
  second.accessory()->filterSelectButton()->initFilterList();
  second.accessory()->filterSelectButton()->filterSelectAction(1);
  // The answer is queued before runModal asks for it: accepted, one file, and the folder it came
  // from.
  panels.answer({true, {folder + "/a.jpg"}, folder});
  EXPECT_EQ(second.runModal(), 1);
  EXPECT_EQ(second.fileURLs(), QStringList{QUrl::fromLocalFile(folder + "/a.jpg").toString()});
  EXPECT_EQ(second.baseURL(), QUrl::fromLocalFile(folder).toString());
  // The choices are read after runModal has returned, as a command would do, so they must not
  // depend on a dialog that is still open.
  EXPECT_EQ(second.password(), "pw");
  EXPECT_EQ(second.selectedResizeOption(), 4);
  EXPECT_EQ(second.selectFilterIndex(), 1) << "the chosen filter is kept for the command";
  EXPECT_EQ(second.selectedArchiveTypeExtension(), "zip");
  ASSERT_EQ(panels.requests().size(), 1);
  EXPECT_EQ(panels.requests()[0].title, "Zip and Email");
  EXPECT_EQ(panels.requests()[0].prompt, "Compose Message");
  EXPECT_TRUE(panels.requests()[0].multiple);
  // Cancelled: 0.
  QXZipAndEmailPanel third;
  // No further answer was queued, so this run counts as cancelled.
  EXPECT_EQ(third.runModal(), 0);
}

TEST_F(EmailPanelTest, ThePhotoSizeSheetComposesWithItsSize) {
  QXEmailImageResizeController sheet;
  qvtest::SaveScreens(&sheet, "email-photo-size-sheet");
  // The step's function acts on the open sheet before it is accepted, as a user would, and the
  // choice must still be there after the sheet has closed.
  prompter.expect(PromptStep{"dialog", "EmailImageResizeSheet", "accept",
                             [](QDialog* d) { static_cast<QXEmailImageResizeController*>(d)->setImageQualitySelectionIndex(4); }});
  EXPECT_TRUE(sheet.chooseOptionsForImageResize());
  EXPECT_EQ(sheet.imageQualitySelectionIndex(), 4);
  EXPECT_EQ(sheet.returnCode(), 1);
  prompter.expect(PromptStep{"dialog", "EmailImageResizeSheet", "reject", {}});
  EXPECT_FALSE(sheet.chooseOptionsForImageResize());

  QWidget window;
  // -1 marks a callback that has not run yet. Accepting gives 1, so the wait below cannot end on
  // the starting value.
  int code = -1;
  prompter.expect(PromptStep{"dialog", "EmailImageResizeSheet", "accept", {}});
  // This way of showing the sheet reports through the callback, which writes to locals of the
  // test; the test therefore waits for it before going on.
  sheet.beginSheetModalForWindow(&window, [&](QXEmailImageResizeController* c, int rc) {
    EXPECT_EQ(c, &sheet);
    code = rc;
  });
  ASSERT_TRUE(QTest::qWaitFor([&] { return code != -1; }, 5000));
  EXPECT_EQ(code, 1);
  // The buttons end it with their codes.
  sheet.show();
  // Here the real button ends the sheet without the prompter, so its connection to the result code
  // is tested too.
  sheet.composeButton()->click();
  EXPECT_EQ(sheet.result(), 1);
  EXPECT_EQ(prompter.remaining(), 0u);
}
