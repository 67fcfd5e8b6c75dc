// The Cloud Services preferences on a machine without rclone (PATH names no rclone before anything asks
// for it): Login of Dropbox, Google Drive or OneDrive says that rclone is needed, where it did nothing.
#include <QLabel>
#include <QPushButton>
#include <cstdlib>

#include "PreferencesFixture.h"
#include "core/cloud/QXSingletonCloudServiceDictionary.h"
#include "stratoline/CloudServiceFactory.h"
#include "ui/preferences/CloudServicesPage.h"

using namespace quova;

namespace {

// Before any test asks for rclone, which is looked for once a process.
const bool kNoRcloneOnPath = [] {
  ::setenv("PATH", "/nonexistent-quova-test-bin", 1);
  return true;
}();

class CloudServicesWithoutRclone : public PreferencesFixture {};

TEST_F(CloudServicesWithoutRclone, LoginSaysThatRcloneIsNeeded) {
  ASSERT_TRUE(kNoRcloneOnPath);
  ASSERT_FALSE(Stratoline::CloudServiceFactory::rcloneAvailable());
  QXSingletonCloudServiceDictionary::getInstance().reset();
  open(QXPreferencesController::CloudServices);
  CloudServicesPage* page = prefs->cloudServices();
  for (const QString cloud : {"Dropbox", "Google Drive", "OneDrive"}) {
    SCOPED_TRACE(cloud.toStdString());
    QPushButton* login = nullptr;
    for (QPushButton* b : page->section(cloud)->findChildren<QPushButton*>())
      if (b->text() == "Login") login = b;
    ASSERT_NE(login, nullptr);
    prompter.expectAlert("Signing in to " + cloud + " needs rclone.", "OK");
    login->click();
    EXPECT_EQ(prompter.remaining(), 0u);
  }
  EXPECT_EQ(prompter.log().filter("sudo apt install rclone").size(), 3) << prompter.log().join("\n").toStdString();
  QXSingletonCloudServiceDictionary::getInstance().reset();
}

}  // namespace
