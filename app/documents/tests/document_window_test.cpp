// The stand-in archive window and the password sheets, offscreen: an opened archive's members reach the
// window once its load has run, the second window cascades from the first, and each state is saved
// as a screen in the light and the dark look.
#include <QLineEdit>
#include <QListWidget>

#include "DocumentFixture.h"
#include "documents/QXPasswordSheet.h"
#include "platform/UserDefaults.h"
#include "testsupport/Screens.h"

using namespace quova;

namespace {

class DocumentWindowTest : public qvdoc::DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    UserDefaults::setStandard(std::make_unique<UserDefaults>(QString()));
  }
  void TearDown() override {
    UserDefaults::setStandard(nullptr);
    DocumentTest::TearDown();
  }
};

TEST_F(DocumentWindowTest, AnOpenedArchiveFillsItsWindowAndTheSecondCascades) {
  qvdoc::WriteFile(path("src/a.txt"), "a");
  qvdoc::WriteFile(path("src/d/b.txt"), "b");
  qvdoc::Sh(dir.path(), "cd src && zip -qr ../w.zip a.txt d");
  QXZipArchive first, second;
  first.readFromFile(path("w.zip"), "zip", nullptr);
  second.readFromFile(path("w.zip"), "zip", nullptr);
  first.makeWindowControllers();
  ASSERT_EQ(first.windows().size(), 1);
  QWidget* window = first.windows().first();
  auto* list = window->findChild<QListWidget*>("entries");
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(qvdoc::WaitFor([&] { return list->count() == 3 && !first.isBusy(); }));
  window->show();
  qvtest::SaveScreens(window, "archive-standin-window");
  second.makeWindowControllers();
  QWidget* next = second.windows().first();
  EXPECT_EQ(next->pos(), window->pos() + QPoint(22, 22));
  ASSERT_TRUE(qvdoc::WaitFor([&] { return !second.isBusy(); }));
  window->close();
  next->close();
  EXPECT_TRUE(UserDefaults::standard().object("NSWindow Frame zip Archive window").isValid());
}

TEST_F(DocumentWindowTest, ThePasswordSheets) {
  QXPasswordSheet plain;
  plain.setFileName("secret.txt");
  plain.passwordField()->setText(QString(150, 'x'));
  EXPECT_EQ(plain.password().size(), QXPasswordSheet::kMaxPasswordLength);
  qvtest::SaveScreens(&plain, "password-sheet");
  QXPasswordSheet confirm(true);
  confirm.setFileName("photo.jpg");
  EXPECT_EQ(confirm.objectName(), "PasswordConfirmationSheet");
  qvtest::SaveScreens(&confirm, "password-confirmation-sheet");
}

}  // namespace
