// The cloud picker on a machine without rclone (PATH names no rclone before anything asks for it): a
// Dropbox, Google Drive or OneDrive account has no service, and its Sign In says that rclone is needed
// and how to install it, where it did nothing; Linkora is served by its local folder and signs in.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <cstdlib>

#include "core/cloud/QXCloudServiceAccount.h"
#include "core/cloud/QXSingletonCloudServiceDictionary.h"
#include "core/picker/PickerModes.h"
#include "platform/UserDefaults.h"
#include "stratoline/CloudServiceFactory.h"
#include "testsupport/AppTestEnv.h"
#include "testsupport/Screens.h"
#include "testsupport/doubles/ScriptedPrompter.h"
#include "ui/picker/QXPickerWindowController.h"

using namespace quova;

namespace {

// Before any test asks for rclone, which is looked for once a process.
const bool kNoRcloneOnPath = [] {
  ::setenv("PATH", "/nonexistent-quova-test-bin", 1);
  return true;
}();

class WithoutRclone : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(kNoRcloneOnPath);
    UserDefaults::setStandard(std::make_unique<UserDefaults>(qvtest::TestRoot() + "/defaults.ini"));
    prompter.setFailureHandler([this](const QString& why) {
      ADD_FAILURE() << why.toStdString() << "\n" << prompter.log().join("\n").toStdString();
    });
    Prompter::setShared(&prompter);
    QXSingletonCloudServiceDictionary::getInstance().reset();
    owner.resize(900, 700);
    owner.show();
  }
  void TearDown() override {
    QXSingletonCloudServiceDictionary::getInstance().reset();
    EXPECT_EQ(prompter.remaining(), 0u);
    Prompter::setShared(nullptr);
    UserDefaults::setStandard(nullptr);
  }

  ScriptedPrompter prompter;
  QWidget owner;
};

TEST_F(WithoutRclone, SignInToACloudSaysThatRcloneIsNeeded) {
  ASSERT_FALSE(Stratoline::CloudServiceFactory::rcloneAvailable());
  for (const QString& cloud : {QString("Dropbox"), QString("Google Drive"), QString("OneDrive")}) {
    SCOPED_TRACE(cloud.toStdString());
    QXPickerWindowController picker;
    picker.setPickerCloudServiceName(cloud);
    picker.setPickerStyleMask(picker::kModeOpen);
    QPushButton* signIn = nullptr;
    prompter.expect({"dialog", "PickerWindow", "0", [&](QDialog* d) {
                       signIn = d->findChild<QPushButton*>("loginCurrentCloudService");
                       ASSERT_NE(signIn, nullptr);
                       EXPECT_TRUE(signIn->isVisibleTo(d));
                       qvtest::SaveScreens(d, "cloud-picker-without-rclone");
                       signIn->click();
                     }});
    prompter.expectAlert("Signing in to " + cloud + " needs rclone.", "OK");
    int code = -1;
    picker.showWindow(&owner, nullptr, [&](int c) { code = c; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return code != -1; }, 10000));
  }
  // Each says how to install it.
  EXPECT_EQ(prompter.log().filter("sudo apt install rclone").size(), 3) << prompter.log().join("\n").toStdString();
  // The same from the accounts' list (the preferences' Login).
  prompter.expectAlert("Signing in to OneDrive needs rclone.", "OK");
  QXCloudServiceAccount::create("OneDrive", nullptr)->loginOrLogoutCloudService();
  EXPECT_EQ(prompter.remaining(), 0u);
}

TEST_F(WithoutRclone, LinkoraIsALocalFolderThatSignsIn) {
  auto linkora = Stratoline::CloudServiceFactory::sharedService(Stratoline::CloudKind::Linkora);
  ASSERT_TRUE(linkora);
  bool signedIn = false;
  QXCloudServiceAccount::create("Linkora", linkora)->loginWithComplementedHandler([&] { signedIn = true; });
  EXPECT_TRUE(QTest::qWaitFor([&] { return signedIn; }, 10000));
  EXPECT_TRUE(linkora->isLogin());
}

}  // namespace
