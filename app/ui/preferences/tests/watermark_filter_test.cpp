// The Watermark and Filter pages: the watermark dictionary made on a fresh account, the slider, the
// placement and direction buttons, fonts by family (one with a blank, one not installed), the text as
// typed, and what the picture steps read; the filter editor hosted with its clean-up when the page is
// selected, an edit ended by a toolbar action, and open filter menus rebuilt on each change.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontDatabase>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <QTest>

#include "base/shell/RegisteredDefaults.h"
#include "core/documents/PictureSteps.h"
#include "core/documents/QXFilterManageController.h"
#include "core/documents/QXFilterOperation.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "testsupport/AppTestEnv.h"
#include "testsupport/QtPrinters.h"
#include "testsupport/Screens.h"
#include "testsupport/doubles/ScriptedPrompter.h"
#include "ui/preferences/QXPreferencesController.h"
#include "ui/preferences/WatermarkPage.h"
#include "ui/preferences/tests/PreferencesFixture.h"

using namespace quova;

namespace {

// Follows settings from a control to their readers. The Watermark page writes one dictionary,
// which the helpers here read from the settings file and PictureSteps hands on as
// WatermarkSettings through a hook that lasts as long as the controller. The Filter page writes an
// array of filters and posts a notification, on which an open menu rebuilds itself. Most checks
// read the stored value straight after an action, since no save step exists between them.
class PreferencePages : public PreferencesFixture {
 protected:
  // What another reader of the settings file sees.
  static QVariantMap storedWatermark() {
    QSettings other(UserDefaults::standardPath(), QSettings::IniFormat);
    return other.value("WatermarkSettingsKey").toMap();
  }
  // The font and colour sit one level down, in the attributes map. A missing map or key gives an
  // empty string, so a check fails by comparison and not by a crash.
  static QString storedFont() { return storedWatermark()["WatermarkTextAttributesKey"].toMap()[WatermarkPage::kFontAttribute].toString(); }
  static QString storedColor() { return storedWatermark()["WatermarkTextAttributesKey"].toMap()[WatermarkPage::kColorAttribute].toString(); }
};

}  // namespace

TEST_F(PreferencePages, AFreshAccountStoresTheDefaultWatermark) {
  // Showing the page is enough to have the whole dictionary stored; no control is touched.
  open(QXPreferencesController::Watermark);
  const QVariantMap d = storedWatermark();
  EXPECT_EQ(d["WatermarkPlacementKey"].toInt(), 0);
  EXPECT_EQ(d["WatermarkDirectionKey"].toInt(), 0);
  EXPECT_DOUBLE_EQ(d["WatermarkTransparencyKey"].toDouble(), 0.75);
  EXPECT_EQ(d["WatermarkTextKey"].toString(), "Confidential, do not copy");
  EXPECT_FALSE(d["WatermarkDateStampKey"].toBool());
  EXPECT_FALSE(d["WatermarkTimeStampKey"].toBool());
  // Red, green, blue and alpha, parted by blanks. The alpha equals the stored transparency, 0.75.
  EXPECT_EQ(storedColor(), "0.66667 0.66667 0.66667 0.75");
  EXPECT_EQ(storedFont(), WatermarkPage::systemFont().family() + " 25.000000");
  WatermarkPage* w = prefs->watermark();
  // The slider runs against the stored value, which is 1 - position / 1000: position 250 gives
  // 0.75.
  EXPECT_EQ(w->transparencySlider()->value(), 250);
  EXPECT_TRUE(w->placementButton(0)->isChecked());
  EXPECT_TRUE(w->directionButton(0)->isChecked());
  EXPECT_EQ(w->textField()->text(), "Confidential, do not copy");
  qvtest::SaveScreens(prefs.get(), "preferences-watermark");
}

TEST_F(PreferencePages, EachControlStoresItsKeyAtOnce) {
  open(QXPreferencesController::Watermark);
  WatermarkPage* w = prefs->watermark();
  // The far end of the slider: 1 - 1000 / 1000 stores 0, and the colour's alpha must follow to 0.
  w->transparencySlider()->setValue(1000);
  EXPECT_DOUBLE_EQ(storedWatermark()["WatermarkTransparencyKey"].toDouble(), 0.0);
  EXPECT_TRUE(storedColor().endsWith(" 0")) << storedColor().toStdString();
  EXPECT_EQ(storedColor().split(' ').size(), 4);

  w->placementButton(8)->click();
  EXPECT_EQ(storedWatermark()["WatermarkPlacementKey"].toInt(), 8);
  // A button's tag is 3000 plus its placement, so placement 8 has tag 3008.
  EXPECT_EQ(w->placementButton(8)->property("tag").toInt(), 3008);
  // The placement buttons exclude each other: choosing one releases the default.
  EXPECT_FALSE(w->placementButton(0)->isChecked());
  w->directionButton(1)->click();
  EXPECT_EQ(storedWatermark()["WatermarkDirectionKey"].toInt(), 1);
  w->useDateStampCheck()->click();
  EXPECT_TRUE(storedWatermark()["WatermarkDateStampKey"].toBool());
  w->useTimeStampCheck()->click();
  EXPECT_TRUE(storedWatermark()["WatermarkTimeStampKey"].toBool());

  // Each typed character's text is stored.
  w->textField()->clear();
  w->textField()->setFocus();
  QString typed;
  // Compared after each key, so "D", "Dr" and so on must each reach the file without waiting for
  // the edit to end.
  for (QChar c : QString("Draft")) {
    QTest::keyClick(w->textField(), c.toLatin1());
    typed += c;
    EXPECT_EQ(storedWatermark()["WatermarkTextKey"].toString(), typed);
  }
  // The slider still stands at 1000 from the start of this test, which is why the red below ends
  // with alpha 0.
  w->changeColor(Qt::red);
  EXPECT_EQ(storedColor(), "1 0 0 0");  // the colour takes the current transparency as alpha
}

TEST_F(PreferencePages, StoredFontsLoadByInstalledFamily) {
  const QStringList families = QFontDatabase::families();
  // Takes the last installed family with a blank in its name and stays empty if there is none.
  QString blank;
  for (const QString& f : families)
    if (f.contains(' ')) blank = f;
  // A family that is not installed, or a text that cannot be read as family and size, falls back
  // to the system font at 25. In a name with a blank only the last part is the size. Without such
  // a family the third row holds just a size and expects the fallback too.
  const struct { QString stored; QString family; double size; } cases[] = {
      {"No Such Family Here 14.000000", WatermarkPage::systemFont().family(), 25},
      {"garbage", WatermarkPage::systemFont().family(), 25},
      {blank + " 31.500000", blank.isEmpty() ? WatermarkPage::systemFont().family() : blank,
       blank.isEmpty() ? 25 : 31.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored.toStdString());
    QVariantMap d;
    d["WatermarkTextKey"] = "x";
    d["WatermarkTextAttributesKey"] = QVariantMap{{WatermarkPage::kColorAttribute, "0 0 1 0.5"}, {WatermarkPage::kFontAttribute, c.stored}};
    UserDefaults::standard().setObject("WatermarkSettingsKey", d);
    // The old controller goes before the new one is made. A plain assignment would destroy it
    // afterwards, and its end also takes away the hook that PictureSteps reads.
    prefs.reset();
    prefs = std::make_unique<QXPreferencesController>();
    // No page has been opened: making the controller is enough for the stored values to be
    // readable.
    const WatermarkSettings s = PictureSteps::current().watermarkSettings();
    ASSERT_TRUE(s.choosedFont.has_value());
    EXPECT_EQ(s.choosedFont->family(), c.family);
    EXPECT_DOUBLE_EQ(s.choosedFont->pointSizeF(), c.size);
    ASSERT_TRUE(s.fontColor.has_value());
    // The stored colour "0 0 1 0.5" has full blue, which is 255 on QColor's integer scale.
    EXPECT_EQ(s.fontColor->blue(), 255);
  }
  // A chosen font is stored as "FAMILY SIZE" and read back whole.
  QFont chosen = WatermarkPage::systemFont();
  // Prefers a family with a blank, so that the way back from text to font has to split at the
  // right place.
  if (!blank.isEmpty()) chosen.setFamily(blank);
  chosen.setPointSizeF(18);
  prefs->watermark()->changeFont(chosen);
  EXPECT_EQ(storedFont(), chosen.family() + " 18.000000");
  EXPECT_EQ(WatermarkPage::fontFromString(storedFont())->family(), chosen.family());
}

TEST_F(PreferencePages, ThePictureStepsReadWhatThePageShows) {
  open(QXPreferencesController::Watermark);
  WatermarkPage* w = prefs->watermark();
  w->placementButton(4)->click();
  w->directionButton(3)->click();
  // Position 400 gives 1 - 400 / 1000 = 0.6, expected below both as the transparency and as the
  // font colour's alpha.
  w->transparencySlider()->setValue(400);
  w->textField()->setText("Internal");
  // Text set from code does not count as typed in Qt, so the page's handler is called as typing
  // would.
  w->controlTextDidChange("Internal");
  const WatermarkSettings s = PictureSteps::current().watermarkSettings();
  EXPECT_EQ(s.placement, 4);
  EXPECT_EQ(s.direction, 3);
  EXPECT_NEAR(s.transparency, 0.6, 1e-9);
  EXPECT_EQ(s.watermarkString, "Internal");
  ASSERT_TRUE(s.fontColor.has_value());
  // Looser than the check above because QColor keeps alpha less precisely than a double.
  EXPECT_NEAR(s.fontColor->alphaF(), 0.6, 1e-3);
  prefs.reset();
  EXPECT_FALSE(bool(PictureSteps::current().watermarkSettings));  // gone with the window
}

TEST_F(PreferencePages, AFreshAccountShowsTheDefaultFilter) {
  open(QXPreferencesController::Filter);
  QXFilterManageController* f = prefs->filter();
  ASSERT_EQ(f->filterList()->count(), 1);
  EXPECT_EQ(f->filterList()->item(0)->text(), "Default Filter (+*.*)");
  // The only filter left cannot be deleted.
  EXPECT_FALSE(f->deleteFilterButton()->isEnabled());
  qvtest::SaveScreens(prefs.get(), "preferences-filter");
}

TEST_F(PreferencePages, AnExcludeAllPatternEndsWithAnotherPageAndIsDroppedOnReturn) {
  open(QXPreferencesController::Filter);
  QXFilterManageController* f = prefs->filter();
  // Taken before the edit, to show at the end that the refused pattern left the stored filters
  // untouched.
  const QVariant stored = UserDefaults::standard().object("Filter");
  f->addExcludeFilterAction();
  // Lets the new row open its editor, which the next steps look up.
  QCoreApplication::processEvents();
  int row = -1;
  QString text;
  ASSERT_TRUE(f->editingText(QXFilterManageController::List::Exclude, &row, &text));
  QLineEdit* editor = qobject_cast<QLineEdit*>(f->excludeList()->itemWidget(f->excludeList()->item(row)));
  ASSERT_NE(editor, nullptr);
  prefs->activateWindow();
  editor->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return editor->hasFocus(); }));
  // The text is only placed in the editor. Nothing commits it until the toolbar action below ends
  // the edit.
  editor->setText("*.*");
  prompter.expectAlert("", "OK");  // the editor's alerts carry their text as the informative text
  prefs->toolbarAction(QXPreferencesController::General)->trigger();
  ASSERT_TRUE(QTest::qWaitFor([&] { return prompter.remaining() == 0; }));
  EXPECT_TRUE(prompter.log().join('\n').contains("*.* can not be used as an exclude pattern."));
  QSettings other(UserDefaults::standardPath(), QSettings::IniFormat);
  const QVariantList filters = UserDefaults::standard().arrayForKey("Filter");
  ASSERT_EQ(filters.size(), 1);
  EXPECT_FALSE(filters[0].toMap()["ExcludeFilterList"].toStringList().contains("*.*"));
  EXPECT_EQ(UserDefaults::standard().object("Filter"), stored);
  // Coming back to the page cleans its own list as well; the check above covered only the stored
  // one.
  prefs->toolbarAction(QXPreferencesController::Filter)->trigger();
  EXPECT_FALSE(f->excludeArray().contains("*.*"));
}

TEST_F(PreferencePages, AnEditReachesAnOpenFilterMenu) {
  open(QXPreferencesController::Filter);
  QMenu menu;
  // Builds the menu from the stored filters and not from the page, so a new entry proves that the
  // edit was saved before the notification.
  const auto rebuild = [&menu] {
    menu.clear();
    const QVariantList filters = UserDefaults::standard().arrayForKey("Filter");
    for (int i = 0; i < filters.size(); ++i) menu.addAction(QXFilterOperation::filterTitle(filters[i].toMap(), i));
  };
  rebuild();
  // Registered under the menu's address, which the removal at the end uses again. The callback
  // refers to local variables, so it must be gone before they are.
  NotificationCenter::defaultCenter().addObserver("FilterNeedsUpdateNotification", [&](const Notification&) { rebuild(); }, &menu);
  const QString before = menu.actions().value(0)->text();
  QXFilterManageController* f = prefs->filter();
  f->addFilterAction();
  // Adding a filter goes straight on to editing its first include pattern. The row and text are
  // not needed here, hence the null pointers.
  ASSERT_TRUE(QTest::qWaitFor([&] { return f->editingText(QXFilterManageController::List::Include, nullptr, nullptr); }, 2000));
  auto* field = f->includeList()->findChild<QLineEdit*>("patternEditor");
  ASSERT_NE(field, nullptr);
  field->setText("*.txt");
  // Setting the text does not end an edit, so the signal that Enter would cause is sent by hand.
  emit field->editingFinished();
  QCoreApplication::processEvents();
  // A fatal check, since the two lines after it index into the actions. The first title is
  // unchanged, so the new filter was added at the end.
  ASSERT_EQ(menu.actions().size(), 2);
  EXPECT_EQ(menu.actions()[0]->text(), before);
  EXPECT_EQ(menu.actions()[1]->text(), "+*.txt");
  NotificationCenter::defaultCenter().removeObserver(&menu);
}
