// The add panels' encryption accessory in a real open panel: confirming with encryption on and the
// passwords empty or different beeps and keeps the panel; the 99-character limit (never halving a
// surrogate pair); the plain field filling both passwords; encryption that is impossible; the add-way
// menu of an empty archive; the filter menu following edits and deletes made in the filter editor,
// without touching the scripts' "ScriptSelectFilter"; screens light and dark.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include "base/shell/TextUtilities.h"
#include "core/documents/QXEncryptAccessoryViewController.h"
#include "core/documents/QXFilterOperation.h"
#include "core/documents/QXOpenPanel.h"
#include "core/documents/tests/DocumentFixture.h"
#include "platform/Beep.h"
#include "platform/NotificationCenter.h"
#include "testsupport/Screens.h"

using namespace quova;

namespace {

QVariantMap filter(const QStringList& include, const QStringList& exclude = {}) {
  return {{"IncludeFilterList", include}, {"ExcludeFilterList", exclude}};
}

class AddAccessoryTest : public qvdoc::EngineDocumentTest {
 protected:
  void SetUp() override {
    EngineDocumentTest::SetUp();
    qvdoc::WriteFile(path("files/a.txt"), "a");
  }
  // An open panel on the fixture folder with a.txt chosen.
  std::unique_ptr<QXOpenPanel> openPanel(QXEncryptAccessoryViewController* accessory) {
    PanelRequest r;
    r.kind = PanelRequest::Kind::Open;
    r.multiple = true;
    r.directory = path("files");
    r.title = "Add Files";
    auto panel = std::make_unique<QXOpenPanel>(r, accessory);
    panel->selectFile(path("files/a.txt"));
    panel->show();
    return panel;
  }
};

}  // namespace

TEST_F(AddAccessoryTest, ConfirmingNeedsTwoEqualPasswordsOnlyWhileEncrypting) {
  struct Case {
    const char* name;
    bool encrypt;
    QString password, verify;
    bool closes;
  };
  const Case cases[] = {
      {"different", true, "one", "two", false},
      {"both empty", true, "", "", false},
      {"only the first", true, "one", "", false},
      {"equal", true, "same", "same", true},
      {"off, different", false, "one", "two", true},
      {"off, empty", false, "", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QXEncryptAccessoryViewController accessory;
    auto panel = openPanel(&accessory);
    accessory.setEncryptAddFiles(c.encrypt);
    accessory.setPassword(c.password);
    accessory.setVerifyPassword(c.verify);
    const int beeps = Beep::count();
    panel->accept();
    EXPECT_EQ(panel->isVisible(), !c.closes);
    EXPECT_EQ(panel->result().accepted, c.closes);
    EXPECT_EQ(Beep::count() - beeps, c.closes ? 0 : 1);
    if (c.closes) {
      EXPECT_EQ(panel->result().paths, QStringList{path("files/a.txt")});
    }
    // The answers outlive the panel, and the view comes back for the next one.
    panel.reset();
    EXPECT_EQ(accessory.password(), c.password);
    EXPECT_EQ(accessory.encryptAddFiles(), c.encrypt);
    ASSERT_NE(accessory.view(), nullptr);
    EXPECT_EQ(accessory.passwordFields()->password(), c.password);
  }
}

TEST_F(AddAccessoryTest, ThePanelRequestCarriesTheSameCheck) {
  QXEncryptAccessoryViewController accessory;
  const PanelRequest r = QXOpenPanel::withAccessory(PanelRequest{}, &accessory);
  EXPECT_EQ(r.accessory, accessory.view());
  accessory.setEncryptAddFiles(true);
  accessory.setPassword("a");
  accessory.setVerifyPassword("b");
  QString why;
  EXPECT_FALSE(r.validate("/x", &why));
  EXPECT_FALSE(why.isEmpty());
  accessory.setVerifyPassword("a");
  EXPECT_TRUE(r.validate("/x", &why));
}

TEST_F(AddAccessoryTest, TypingStopsAt99CharactersWithABeep) {
  QXEncryptAccessoryViewController accessory;
  auto panel = openPanel(&accessory);
  accessory.setEncryptAddFiles(true);
  QLineEdit* field = accessory.passwordFields()->passwordField();
  EXPECT_EQ(field->echoMode(), QLineEdit::Password);
  const int beeps = Beep::count();
  QTest::keyClicks(field, QString(100, 'p'));
  EXPECT_EQ(accessory.password(), QString(99, 'p'));
  EXPECT_EQ(field->text(), QString(99, 'p'));
  EXPECT_EQ(Beep::count() - beeps, 1);

  // A cut that would fall between the two halves of a surrogate pair leaves the whole pair out.
  const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80");
  ASSERT_EQ(smile.size(), 2);
  EXPECT_EQ(PasswordFields::cutToLimit(QString(98, 'a') + smile), QString(98, 'a'));
  EXPECT_EQ(PasswordFields::cutToLimit(QString(97, 'a') + smile + "b"), QString(97, 'a') + smile);
  EXPECT_EQ(PasswordFields::cutToLimit(QString(99, 'a')), QString(99, 'a'));
}

TEST_F(AddAccessoryTest, ThePlainFieldFillsBothPasswords) {
  QXEncryptAccessoryViewController accessory;
  auto panel = openPanel(&accessory);
  accessory.setEncryptAddFiles(true);
  accessory.passwordFields()->showPasswordButton()->click();
  EXPECT_TRUE(accessory.showPassword());
  QLineEdit* plain = accessory.passwordFields()->visiblePasswordField();
  EXPECT_TRUE(plain->isVisible());
  EXPECT_EQ(plain->echoMode(), QLineEdit::Normal);
  QTest::keyClicks(plain, "secret");
  EXPECT_EQ(accessory.password(), "secret");
  EXPECT_EQ(accessory.verifyPassword(), "secret");
  EXPECT_TRUE(accessory.passwordsMatch());
  panel->accept();
  EXPECT_TRUE(panel->result().accepted);
}

TEST_F(AddAccessoryTest, EncryptionCanOnlyBeAskedForWhileItIsPossible) {
  QXEncryptAccessoryViewController accessory;
  accessory.view();
  accessory.setUseEncryption(false);
  accessory.setEncryptAddFiles(true);
  EXPECT_FALSE(accessory.encryptAddFiles());
  EXPECT_FALSE(accessory.encryptButton()->isEnabled());
  EXPECT_FALSE(accessory.encryptButton()->isChecked());
  accessory.setUseEncryption(true);
  accessory.setEncryptAddFiles(true);
  EXPECT_TRUE(accessory.encryptAddFiles());
  EXPECT_TRUE(accessory.passwordFields()->isEnabled());
  // Turning encryption impossible clears the request and hides the plain fields.
  accessory.setShowPassword(true);
  accessory.setUseEncryption(false);
  EXPECT_FALSE(accessory.encryptAddFiles());
  EXPECT_FALSE(accessory.showPassword());
  EXPECT_FALSE(accessory.passwordFields()->isEnabled());
  // The box clicked by the user goes the same way.
  accessory.setUseEncryption(true);
  accessory.encryptButton()->click();
  EXPECT_TRUE(accessory.encryptAddFiles());
}

TEST_F(AddAccessoryTest, TheAddWayMenuOfAnEmptyArchiveOffersAddAndMove) {
  QXEncryptAccessoryViewController accessory;
  auto panel = openPanel(&accessory);
  QComboBox* menu = accessory.addWaySelectMenu();
  auto tags = [menu] {
    QList<int> out;
    for (int i = 0; i < menu->count(); ++i) out << menu->itemData(i).toInt();
    return out;
  };
  EXPECT_EQ(tags(), (QList<int>{0, 1, 2, 3}));
  accessory.selectAddWay(2);
  EXPECT_EQ(accessory.addWay(), 2);
  accessory.showMultiOptions(true, true);
  EXPECT_EQ(tags(), (QList<int>{0, 3}));
  EXPECT_EQ(accessory.addWay(), 0);  // freshen is gone
  accessory.selectAddWay(1);
  EXPECT_EQ(accessory.addWay(), 3);
  // Showing the view again starts from add.
  panel->hide();
  panel->show();
  EXPECT_EQ(accessory.addWay(), 0);
  accessory.showMultiOptions(false, false);
  EXPECT_FALSE(menu->isVisible());
  EXPECT_FALSE(accessory.addWaySelectTitle()->isVisible());
}

TEST_F(AddAccessoryTest, TheFilterMenuFollowsEditsAndDeletesMadeElsewhere) {
  UserDefaults::standard().setObject("Filter", QVariantList{filter({"*.*"}), filter({"*.txt"}), filter({"*.jpg"})});
  UserDefaults::standard().setInteger("ScriptSelectFilter", 7);
  QXEncryptAccessoryViewController accessory;
  QList<int> picked;
  accessory.filterSelectBlock = [&picked](int index) { picked << index; };
  auto panel = openPanel(&accessory);
  FilterPopup* menu = accessory.filterSelectButton();
  ASSERT_EQ(menu->count(), 3);
  EXPECT_EQ(menu->itemText(0), "Default Filter (+*.*)");
  accessory.filterSelectAction(2);
  EXPECT_EQ(accessory.selectFilterIndex(), 2);
  EXPECT_EQ(picked, QList<int>{2});
  EXPECT_EQ(menu->toolTip(), TextUtilities::plainToolTip(menu->itemText(2)));

  // The chosen filter edited: kept, under its new title.
  const QVariantMap edited = filter({"*.png"}, {"tmp*"});
  UserDefaults::standard().setObject("Filter", QVariantList{filter({"*.*"}), filter({"*.txt"}), edited});
  NotificationCenter::defaultCenter().post("FilterNeedsUpdateNotification", QVariantList{0, 2});
  EXPECT_EQ(menu->currentText(), QXFilterOperation::filterTitle(edited, 2));
  EXPECT_EQ(accessory.selectFilterIndex(), 2);
  EXPECT_EQ(accessory.lastSelectFilter(), menu->currentText());

  // A filter before it deleted: the same title again, now at index 1.
  UserDefaults::standard().setObject("Filter", QVariantList{filter({"*.*"}), edited});
  NotificationCenter::defaultCenter().post("FilterNeedsUpdateNotification", QVariantList{1, 1});
  EXPECT_EQ(menu->currentText(), QXFilterOperation::filterTitle(edited, 1));
  EXPECT_EQ(accessory.selectFilterIndex(), 1);

  // The chosen one deleted: item 0.
  UserDefaults::standard().setObject("Filter", QVariantList{filter({"*.*"})});
  NotificationCenter::defaultCenter().post("FilterNeedsUpdateNotification", QVariantList{1, 1});
  EXPECT_EQ(menu->currentIndex(), 0);
  EXPECT_EQ(accessory.selectFilterIndex(), 0);

  EXPECT_EQ(picked, QList<int>{2});  // the block hears the user only
  EXPECT_EQ(UserDefaults::standard().integerForKey("ScriptSelectFilter"), 7);  // a script's key, untouched
}

TEST_F(AddAccessoryTest, TheChosenFilterStaysForTheNextShowing) {
  UserDefaults::standard().setObject("Filter", QVariantList{filter({"*.*"}), filter({"*.txt"})});
  QXEncryptAccessoryViewController accessory;
  {
    auto panel = openPanel(&accessory);
    accessory.filterSelectAction(1);
  }
  auto panel = openPanel(&accessory);
  EXPECT_EQ(accessory.selectFilterIndex(), 1);
  EXPECT_EQ(accessory.filterSelectButton()->currentIndex(), 1);
  // A list that shrank meanwhile falls back to item 0.
  UserDefaults::standard().setObject("Filter", QVariantList{filter({"*.*"})});
  panel->hide();
  panel->show();
  EXPECT_EQ(accessory.selectFilterIndex(), 0);
}

TEST_F(AddAccessoryTest, Screens) {
  UserDefaults::standard().setObject("Filter", QVariantList{filter({"*.*"}), filter({"*.txt"}, {"tmp*"})});
  QXEncryptAccessoryViewController accessory;
  auto panel = openPanel(&accessory);
  accessory.setEncryptAddFiles(true);
  accessory.setPassword("pw");
  panel->resize(760, 560);
  qvtest::SaveScreens(panel.get(), "add-files-panel");
  qvtest::SaveScreens(accessory.view(), "add-files-accessory");
}
