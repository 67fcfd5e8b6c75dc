// What every preferences test starts from: the settings file of the test's fresh HOME with the
// registered defaults, the scripted prompter (an unexpected prompt fails the test), and the window,
// made by open() and gone before the settings.
#pragma once

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <memory>

#include "base/shell/RegisteredDefaults.h"
#include "platform/UserDefaults.h"
#include "testsupport/doubles/ScriptedPrompter.h"
#include "ui/preferences/QXPreferencesController.h"

namespace quova {

class PreferencesFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    UserDefaults::setStandard(std::make_unique<UserDefaults>(UserDefaults::standardPath()));
    RegisteredDefaults::registerAll();
    prompter.setFailureHandler([](const QString& why) { ADD_FAILURE() << why.toStdString(); });
    Prompter::setShared(&prompter);
  }
  void TearDown() override {
    prefs.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(prompter.remaining(), 0u) << "prompts the test expected did not come";
    Prompter::setShared(nullptr);
    UserDefaults::setStandard(nullptr);
  }
  // The window shown as the Preferences command shows it, then on the page.
  void open(QXPreferencesController::Page page) {
    prefs.reset();
    prefs = std::make_unique<QXPreferencesController>();
    prefs->showWindow();
    prefs->toolbarAction(page)->trigger();
  }

  ScriptedPrompter prompter;
  std::unique_ptr<QXPreferencesController> prefs;
};

}  // namespace quova
