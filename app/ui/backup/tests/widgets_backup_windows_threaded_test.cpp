// The job's windows, offscreen: the image bar's pieces (a value at the minimum, a fill narrower than
// its two caps, a bar no wider than the track's caps), the progress window's Cancel with and without a
// delegate and its state line fed from another thread, and the password sheet's rules (empty and
// mismatched passwords, the show-password copy, the 99-character limit, Cancel restoring the method).
// Each window state is saved as a screen in the light and the dark look.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <thread>

#include "platform/UserDefaults.h"
#include "testsupport/Screens.h"
#include "testsupport/doubles/RecordingBackupPasswordDelegate.h"
#include "testsupport/doubles/RecordingJobProgressDelegate.h"
#include "testsupport/doubles/ScriptedPrompter.h"
#include "ui/backup/BackupWidgetWindows.h"
#include "ui/backup/QXBackupPasswordWindowController.h"
#include "ui/backup/QXJobProgressController.h"
#include "ui/backup/QXJobProgressIndicator.h"

using namespace quova;

namespace {

class BackupWindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UserDefaults::setStandard(std::make_unique<UserDefaults>(QString()));
    prompter.setFailureHandler([](const QString& why) { ADD_FAILURE() << why.toStdString(); });
    Prompter::setShared(&prompter);
  }
  void TearDown() override {
    Prompter::setShared(nullptr);
    UserDefaults::setStandard(nullptr);
  }
  ScriptedPrompter prompter;
};

TEST_F(BackupWindowsTest, TheBarsPieces) {
  const auto& images = QXJobProgressIndicator::images();
  ASSERT_FALSE(images.backgroundLeft.isNull());
  ASSERT_FALSE(images.fillRight.isNull());
  const int L = images.backgroundLeft.width(), R = images.backgroundRight.width();
  QXJobProgressIndicator bar;
  bar.resize(200, images.backgroundLeft.height());
  EXPECT_EQ(bar.leftRectForBounds(bar.rect()), QRect(0, 0, L, images.backgroundLeft.height()));
  EXPECT_EQ(bar.rightRectForBounds(QRect(0, 0, 50, 12)).x(), 200 - R);  // at the bar's right end
  EXPECT_EQ(bar.midRectForBounds(bar.rect()), QRect(L, 0, 200 - L - R, images.backgroundMiddle.height()));
  // A value at the minimum: the track only.
  bar.setValue(0);
  EXPECT_EQ(bar.fillWidth(), 0);
  // A fill narrower than both caps has no middle.
  bar.updateProgressIndicator(3);
  EXPECT_EQ(bar.fillWidth(), 6);
  EXPECT_TRUE(bar.midRectForBounds(QRect(0, 0, bar.fillWidth(), 12)).isEmpty());
  bar.updateProgressIndicator(55.7);
  EXPECT_EQ(bar.fillWidth(), 110);
  // A bar no wider than the track's caps draws no middle piece.
  QXJobProgressIndicator narrow;
  narrow.resize(L + R, 12);
  EXPECT_TRUE(narrow.midRectForBounds(narrow.rect()).isEmpty());
}

TEST_F(BackupWindowsTest, TheProgressWindow) {
  JobProgressAdapter adapter;
  QXJobProgressController* window = adapter.window();
  ASSERT_NE(window, nullptr);
  // Fed from another thread, as the run does.
  std::thread worker([&] {
    adapter.showWithState("Adding report.txt");
    adapter.setCurrentPercent(40);
  });
  while (window->currentFileLabel()->text().isEmpty()) QTest::qWait(5);
  worker.join();
  QTest::qWait(20);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->currentFileLabel()->text(), "Adding report.txt");
  EXPECT_EQ(window->progressIndicator()->value(), 40);
  qvtest::SaveScreens(window, "backup-job-progress");
  // Cancel without a delegate only hides.
  QTest::mouseClick(window->cancelButton(), Qt::LeftButton);
  EXPECT_FALSE(window->isVisible());
  RecordingJobProgressDelegate delegate;
  adapter.setDelegate(&delegate);
  adapter.showWithState("Uploading Backup.zip");
  QTest::mouseClick(window->cancelButton(), Qt::LeftButton);
  EXPECT_EQ(delegate.cancelled, 1);
  EXPECT_FALSE(window->isVisible());
  adapter.setDelegate(nullptr);
}

TEST_F(BackupWindowsTest, ThePasswordSheet) {
  UserDefaults::standard().setInteger("prefsEncryptionMethod", 1);
  QXBackupPasswordWindowController sheet("Encrypt");
  RecordingBackupPasswordDelegate delegate;
  sheet.setDelegate(&delegate);
  sheet.show();
  EXPECT_EQ(sheet.confirmButton()->text(), "Encrypt");
  EXPECT_EQ(sheet.selectMethod(), 1);
  qvtest::SaveScreens(&sheet, "backup-password-empty");
  // Empty: confirm does nothing.
  sheet.zipButtonClicked();
  EXPECT_TRUE(sheet.isVisible());
  QTest::keyClicks(sheet.hiddenNewPassword(), "one");
  QTest::keyClicks(sheet.hiddenVerifyPassword(), "two");
  EXPECT_FALSE(sheet.passwordsMatch());
  EXPECT_FALSE(sheet.confirmButton()->isEnabled());
  qvtest::SaveScreens(&sheet, "backup-password-mismatched");
  sheet.zipButtonClicked();
  EXPECT_TRUE(delegate.got.isEmpty());
  // Showing the password copies it into the confirmation.
  sheet.showPasswordBox()->setChecked(true);
  EXPECT_TRUE(sheet.passwordsMatch());
  EXPECT_EQ(sheet.visibleVerifyPassword()->text(), "one");
  qvtest::SaveScreens(&sheet, "backup-password-shown");
  // The 100th character is cut.
  QTest::keyClicks(sheet.visibleNewPassword(), QString(97, 'x'));
  EXPECT_EQ(sheet.password().size(), 99);
  EXPECT_EQ(sheet.verifyPassword().size(), 99);
  // A new method, confirmed, then changed and cancelled: the confirmed one comes back.
  sheet.encryptionMethodPopup()->setCurrentIndex(2);
  emit sheet.encryptionMethodPopup()->activated(2);
  sheet.zipButtonClicked();
  ASSERT_EQ(delegate.got.size(), 1);
  EXPECT_TRUE(delegate.got[0].endsWith(" 2"));
  EXPECT_TRUE(sheet.password().isEmpty());
  emit sheet.encryptionMethodPopup()->activated(0);
  sheet.cancelButtonClicked();
  EXPECT_EQ(sheet.selectMethod(), 2);
  EXPECT_FALSE(sheet.showPassword());
}

TEST_F(BackupWindowsTest, TheRunnersSheetThroughThePrompter) {
  BackupWidgetWindows windows;
  PromptStep step{"dialog", "QXBackupPasswordWindowController", "accept", [](QDialog* d) {
                    auto* sheet = static_cast<QXBackupPasswordWindowController*>(d);
                    QTest::keyClicks(sheet->hiddenNewPassword(), "pw");
                    QTest::keyClicks(sheet->hiddenVerifyPassword(), "pw");
                    sheet->encryptionMethodPopup()->setCurrentIndex(1);
                    emit sheet->encryptionMethodPopup()->activated(1);
                  }};
  prompter.expect(step);
  const auto answer = windows.askPassword();
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(answer->password, "pw");
  EXPECT_EQ(answer->method, 1);
  prompter.expect(PromptStep{"dialog", "QXBackupPasswordWindowController", "reject", {}});
  EXPECT_FALSE(windows.askPassword().has_value());
}

}  // namespace
