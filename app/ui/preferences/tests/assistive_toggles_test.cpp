// An assistive tool toggles a check box or a checkable button without clicking it. Every checkable
// control of the preferences window (the toolbar's pages, the General and Watermark pages' boxes, the
// placement and direction buttons) takes that toggle as it takes a click: the same window, once clicked
// and once toggled, shows the same and has stored the same settings.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDebug>
#include <QToolBar>
#include <QToolButton>

#include "testsupport/AccessibleToggles.h"
#include "ui/preferences/WatermarkPage.h"
#include "ui/preferences/tests/PreferencesFixture.h"

using namespace quova;

namespace {

class AssistiveToggles : public PreferencesFixture {
 protected:
  // A fresh store with the registered defaults, and what the window stores in it from then on.
  void freshSettings() {
    prefs.reset();
    stored.clear();
    UserDefaults::setStandard(std::make_unique<UserDefaults>(QString()));
    RegisteredDefaults::registerAll();
    QObject::connect(&UserDefaults::standard(), &UserDefaults::changed, [this](const QString& key) {
      QString value;
      QDebug(&value) << UserDefaults::standard().object(key);
      stored << key + "=" + value;
    });
  }
  QStringList stored;
};

}  // namespace

TEST_F(AssistiveToggles, EveryCheckableControlOfThePreferencesTakesAToggleAsAClick) {
  qvtest::ToggleSweep sweep;
  sweep.make = [&] {
    freshSettings();
    open(QXPreferencesController::General);
    QCoreApplication::processEvents();
    stored.clear();
    return qvtest::MadeWindow{nullptr, prefs.get()};
  };
  sweep.state = [&] { return stored + QStringList{QString("page %1").arg(int(prefs->currentPage()))}; };
  EXPECT_GT(qvtest::ExpectTogglesActAsClicks(sweep), 0);
}

TEST_F(AssistiveToggles, APageToggledInTheToolbarShowsAndAWatermarkBoxToggledIsStored) {
  open(QXPreferencesController::General);
  auto* bar = prefs->findChild<QToolBar*>();
  ASSERT_NE(bar, nullptr);
  auto* watermarkButton = qobject_cast<QToolButton*>(bar->widgetForAction(prefs->toolbarAction(QXPreferencesController::Watermark)));
  ASSERT_NE(watermarkButton, nullptr);
  qvtest::ToggleAccessibly(watermarkButton);
  EXPECT_EQ(prefs->currentPage(), QXPreferencesController::Watermark);
  EXPECT_TRUE(watermarkButton->isChecked());
  // the shown page's button toggled off again stays the shown page, as its click does
  qvtest::ToggleAccessibly(watermarkButton);
  EXPECT_EQ(prefs->currentPage(), QXPreferencesController::Watermark);
  EXPECT_TRUE(watermarkButton->isChecked());
  for (QCheckBox* box : prefs->watermark()->findChildren<QCheckBox*>()) {
    SCOPED_TRACE(box->text().toStdString());
    qvtest::ToggleAccessibly(box);
  }
  const QVariantMap d = UserDefaults::standard().dictionaryForKey("WatermarkSettingsKey");
  EXPECT_TRUE(d.value("WatermarkDateStampKey").toBool());
  EXPECT_TRUE(d.value("WatermarkTimeStampKey").toBool());
}
