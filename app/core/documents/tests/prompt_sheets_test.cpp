// The password sheet, the error alert, the no-update notice and the unzip accessory, driven offscreen:
// the length limit and its beep, the answer reaching the delegate also without a window, the alert
// texts (a percent sign stays as it is), and the accessory's two switches. Each is saved as a screen.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "OpsFixture.h"
#include "core/documents/QXErrorAlert.h"
#include "core/documents/QXNoUpdateController.h"
#include "core/documents/QXPasswordSheet.h"
#include "core/documents/QXUnzipAccessoryViewController.h"
#include "core/documents/QXZipArchive.h"
#include "core/documents/QXZipOperation.h"
#include "testsupport/Screens.h"

using namespace quova;

namespace {

// Drives four kinds of prompt and checks what each hands back: the text it holds, the code its
// delegate gets, or the state of its switches. Widgets that are merely shown are typed into or
// clicked by the test, while modal ones are answered by steps queued on the fixture's prompter,
// which have to be queued before the call that opens them. A sheet's answer may arrive after that
// call has returned, so the test polls for it on the event loop. The operation's alert goes
// through Run, and members of the test's own operation class tell what happened there.
class PromptSheetsTest : public qvops::OperationTest {};

TEST_F(PromptSheetsTest, TheHundredthCharacterBeepsAndIsCutOff) {
  QXPasswordSheet sheet;
  sheet.show();
  QLineEdit* field = sheet.passwordField();
  // 99 characters fill the field exactly to its limit, so no beep is due yet.
  QTest::keyClicks(field, QString(99, 'a'));
  EXPECT_EQ(sheet.password().size(), 99);
  EXPECT_EQ(sheet.beeps(), 0);
  QTest::keyClicks(field, "b");
  EXPECT_EQ(sheet.password(), QString(99, 'a'));
  EXPECT_EQ(field->text(), QString(99, 'a'));
  EXPECT_EQ(sheet.beeps(), 1);
  // A paste of a long text is cut the same way.
  field->clear();
  // One insert of 150 characters loses 51 of them but raises the count only from 1 to 2: the beep
  // is counted per edit, not per dropped character.
  field->insert(QString(150, 'p'));
  EXPECT_EQ(sheet.password(), QString(99, 'p'));
  EXPECT_EQ(sheet.beeps(), 2);
  // Both fields carry the one password.
  sheet.setShowPassword(true);
  // With the password shown, passwordField() answers the visible field, so code that needs the
  // current field has to ask again after a switch instead of keeping a pointer.
  EXPECT_EQ(sheet.passwordField(), sheet.visiblePassword());
  EXPECT_EQ(sheet.visiblePassword()->text(), QString(99, 'p'));
  sheet.setShowPassword(false);
  sheet.setFileName("secret.txt");
  sheet.setPassword("typed");
  qvtest::SaveScreens(&sheet, "ops-password-sheet");
  sheet.hide();
}

TEST_F(PromptSheetsTest, ASheetForADocumentWithoutAWindowStillReportsToItsDelegate) {
  QXZipArchive doc;
  QXPasswordSheet sheet;
  // -1 is neither of the codes expected here (1 for accept, 0 for reject), so it can stand for
  // "not answered yet" in the waits.
  int answered = -1;
  sheet.setDelegate([&](QXPasswordSheet* s, int code) {
    EXPECT_EQ(s, &sheet);
    answered = code;
  });
  sheet.setPassword("previous");
  // The callback runs on the open sheet before the accept takes effect, so the password set in it
  // is the one the sheet holds afterwards.
  prompter.expect(PromptStep{"dialog", "PasswordSheet", "accept", [](QDialog* d) {
                               auto* s = static_cast<QXPasswordSheet*>(d);
                               // The previous entry is selected, so typing replaces it.
                               EXPECT_EQ(s->passwordField()->selectedText(), "previous");
                               s->setPassword("new");
                             }});
  sheet.beginSheetModalForArchive(&doc);
  ASSERT_TRUE(qvdoc::WaitFor([&] { return answered != -1; }));
  EXPECT_EQ(answered, 1);
  EXPECT_EQ(sheet.returnCode(), 1);
  EXPECT_EQ(sheet.password(), "new");
  prompter.expect(PromptStep{"dialog", "PasswordSheet", "reject", {}});
  // Without this reset the 1 from the first round would end the next wait at once, and the check
  // would read the old code.
  answered = -1;
  sheet.beginSheetModalForArchive(&doc);
  ASSERT_TRUE(qvdoc::WaitFor([&] { return answered != -1; }));
  EXPECT_EQ(answered, 0);
}

TEST_F(PromptSheetsTest, ErrorAlertTexts) {
  // A missing and an empty description both fall back to the text with the code in it. In the
  // second case %@ and %d would be altered if the description were ever used as a format string.
  const struct {
    int code;
    std::optional<std::string> description;
    const char* text;
  } cases[] = {
      {7, std::nullopt, "An unexpected error occurred (7)"},
      {12, std::string("Disk full at 100% (%@ %d)"), "Operation failed. Disk full at 100% (%@ %d)"},
      {3, std::string(""), "An unexpected error occurred (3)"},
  };
  for (const auto& c : cases) {
    const QXErrorAlert alert(QvErrorDescription(c.code, c.description));
    EXPECT_EQ(alert.alert().message, "Error");
    EXPECT_EQ(alert.alert().informativeText, c.text);
  }
}

// An operation whose own alert differs from the plain one, to see which codes take it.
class OwnAlertOperation : public QXZipOperation {
 public:
  using QXZipOperation::QXZipOperation;
  std::shared_ptr<QXErrorAlert> shown;
  bool afterRan = false;

 protected:
  // The error is ignored, so the message "own" proves by itself that this override was taken.
  AlertRequest createErrorAlertWithError(const QvErrorDescription&) override {
    AlertRequest a;
    a.message = "own";
    return a;
  }
  void operateOnArchive(QXZipArchive* archive) override {
    // Registered before the alert goes up, so the callback is in place by the time the dismissal
    // lets the operation go on.
    setAfterOperation([this] { afterRan = true; });
    // 257 is one of the codes that take the override, so the prompter's step has to wait for "own"
    // and not for "Error".
    shown = createQXErrorAlertWithError(QvErrorDescription(257, std::nullopt));
    showErrorAlert(shown, archive);
  }
};

TEST_F(PromptSheetsTest, TheOperationsErrorAlertWaitsForItsDismissal) {
  QXZipArchive doc;
  auto op = std::make_shared<OwnAlertOperation>(&doc);
  // 30, 256 and 257 reach the override, while 29, 34 and 2 keep the plain alert; 29 and 30 are
  // neighbours that differ.
  for (int code : {30, 256, 257})
    EXPECT_EQ(op->createQXErrorAlertWithError(QvErrorDescription(code, std::nullopt))->alert().message, "own");
  for (int code : {29, 34, 2})
    EXPECT_EQ(op->createQXErrorAlertWithError(QvErrorDescription(code, std::nullopt))->alert().message, "Error");
  prompter.expectAlert("own", "OK");
  Run(doc, op);
  EXPECT_TRUE(op->afterRan);
  EXPECT_EQ(op->shown->returnCode(), kAlertFirstButton);
}

TEST_F(PromptSheetsTest, TheNoUpdateNoticeTellsItsDelegate) {
  QXNoUpdateController notice;
  notice.setText("The edited file will not be put back into the archive.");
  int dismissed = 0;
  notice.setDelegate([&](QXNoUpdateController*, int code) { dismissed = code; });
  notice.show();
  qvtest::SaveScreens(&notice, "ops-no-update");
  QTest::mouseClick(notice.closeButton(), Qt::LeftButton);
  EXPECT_EQ(dismissed, 1);
  EXPECT_EQ(notice.result(), 1);
  EXPECT_FALSE(notice.isVisible());
}

TEST_F(PromptSheetsTest, TheUnzipAccessory) {
  QXUnzipAccessoryViewController accessory;
  EXPECT_EQ(accessory.unzipSelectionIndex(), 0);
  EXPECT_TRUE(accessory.isEnableToShowInFinder());
  // Enabling the option also selects it (index 1), and disabling it moves the choice back to 0, so
  // the selection does not rest on a disabled button.
  accessory.enableExtractSelected(true);
  EXPECT_EQ(accessory.unzipSelectionIndex(), 1);
  EXPECT_TRUE(accessory.extractSelected()->isEnabled());
  accessory.enableExtractSelected(false);
  EXPECT_EQ(accessory.unzipSelectionIndex(), 0);
  EXPECT_FALSE(accessory.extractSelected()->isEnabled());
  // isVisible() is true only when the parents are shown too, so the accessory has to be shown
  // before the button's visibility means anything.
  accessory.show();
  accessory.hideShowInFinder(false);
  EXPECT_TRUE(accessory.showInFinder());
  EXPECT_TRUE(accessory.showInFinderButton()->isVisible());
  qvtest::SaveScreens(&accessory, "ops-unzip-accessory");
  // The argument true means hide. Hiding also switches the option off and disables it, so an
  // unseen button cannot leave a reveal switched on.
  accessory.hideShowInFinder(true);
  EXPECT_FALSE(accessory.showInFinder());
  EXPECT_FALSE(accessory.isEnableToShowInFinder());
  EXPECT_FALSE(accessory.showInFinderButton()->isEnabled());
  EXPECT_FALSE(accessory.showInFinderButton()->isVisible());
  qvtest::SaveScreens(&accessory, "ops-unzip-accessory-no-reveal");
  accessory.hideShowInFinder(false);
  EXPECT_TRUE(accessory.showInFinderButton()->isVisible());
}

}  // namespace
