// The stand-in archive window and the password sheets, offscreen: an opened archive's members reach the
// window once its load has run, the second window cascades from the first, and each state is saved
// as a screen in the light and the dark look.
#include <QLineEdit>
#include <QListWidget>
#include <atomic>
#include <chrono>
#include <thread>

#include "DocumentFixture.h"
#include "base/shell/TemporaryFolders.h"
#include "core/documents/QXLoadOperation.h"
#include "core/documents/QXPasswordSheet.h"
#include "platform/DocumentController.h"
#include "platform/UserDefaults.h"
#include "testsupport/Screens.h"
#include "testsupport/doubles/StandInWindowArchive.h"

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
  StandInWindowArchive first, second;
  first.readFromFile(path("w.zip"), "zip", nullptr);
  second.readFromFile(path("w.zip"), "zip", nullptr);
  first.makeWindowControllers();
  ASSERT_EQ(first.windows().size(), 1);
  QWidget* window = first.windows().first();
  auto* list = window->findChild<QListWidget*>("entries");
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(qvdoc::WaitFor([&] { return list->count() == 3 && !first.isBusy(); }));
  window->show();
  qvtest::SaveScreens(window, "document-standin-window");
  second.makeWindowControllers();
  QWidget* next = second.windows().first();
  EXPECT_EQ(next->pos(), window->pos() + QPoint(22, 22));
  ASSERT_TRUE(qvdoc::WaitFor([&] { return !second.isBusy(); }));
  window->close();
  next->close();
  EXPECT_TRUE(UserDefaults::standard().object("NSWindow Frame zip Archive window").isValid());
}

// A controller that makes archive documents, as the application's does.
class ArchiveController : public DocumentController {
 public:
  Document* makeDocument(const QString&) override { return new StandInWindowArchive; }
};

TEST_F(DocumentWindowTest, TheApplicationsWindowAndTheAutoOpenFlag) {
  qvdoc::WriteFile(path("src/a.txt"), "a");
  qvdoc::Sh(dir.path(), "cd src && zip -q ../h.zip a.txt");
  // The application's window replaces the stand-in, and its view controller becomes the delegate;
  // the frame and cascade rules stay the document's.
  auto viewController = std::make_shared<quova::RecordingArchiveDelegate>();
  struct ApplicationArchive : QXZipArchive {
    std::shared_ptr<quova::RecordingArchiveDelegate> vc;
    QWidget* makeWindow() override {
      setDelegate(vc);
      auto* w = new QWidget;
      w->setObjectName("applicationArchiveWindow");
      return w;
    }
  } doc;
  doc.vc = viewController;
  doc.readFromFile(path("h.zip"), "zip", nullptr);
  doc.setNeedAutoOpenOnNextLoad(false);  // as the controller hands on its one-shot flag
  // The queue is held until the queued load has been looked at.
  std::atomic<bool> release{false};
  doc.operationQueue().addBlock([&] {
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  });
  doc.makeWindowControllers();
  ASSERT_EQ(doc.windows().size(), 1);
  EXPECT_EQ(doc.windows().first()->objectName(), "applicationArchiveWindow");
  const auto ops = doc.operationQueue().operations();
  // Looked at while the queue is held: a load that has ended has already let go of its delegate.
  auto load = ops.size() == 2u ? std::dynamic_pointer_cast<QXLoadOperation>(ops.back()) : nullptr;
  const bool heldByViewController = load != nullptr && load->delegate() == viewController;
  release = true;
  ASSERT_EQ(ops.size(), 2u);
  ASSERT_NE(load, nullptr);
  EXPECT_FALSE(load->needDoAutoOpenOperation());  // the flag was off for this one load
  EXPECT_TRUE(heldByViewController);
  ASSERT_TRUE(qvdoc::WaitFor([&] { return !doc.isBusy(); }));
  // The finished message reaches the delegate through the main thread, after the queue is idle.
  ASSERT_TRUE(qvdoc::WaitFor([&] { return viewController->count("finished") >= 1; }));
  QTest::qWait(20);
  EXPECT_EQ(viewController->count("finished"), 1);
  // The flag is spent: the next load opens a single member again.
  std::atomic<bool> releaseAgain{false};
  doc.operationQueue().addBlock([&] {
    while (!releaseAgain) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  });
  doc.awakeFromNib();
  const auto again = doc.operationQueue().operations();
  auto next = again.size() == 2u ? std::dynamic_pointer_cast<QXLoadOperation>(again.back()) : nullptr;
  releaseAgain = true;
  ASSERT_NE(next, nullptr);
  EXPECT_TRUE(next->needDoAutoOpenOperation());
  ASSERT_TRUE(qvdoc::WaitFor([&] { return !doc.isBusy(); }));
  ASSERT_TRUE(qvdoc::WaitFor([&] { return viewController->count("finished") >= 2; }));
  doc.windows().first()->close();
  QXZipArchive::decreaseNumberOfWindow();
}

TEST_F(DocumentWindowTest, DuplicatingADocument) {
  const QString untitled = TemporaryFolders::newArchivesFolder();
  ASSERT_TRUE(untitled.startsWith(TemporaryFolders::directory() + "/"));
  int newDocuments = 0;
  ArchiveController controller;

  // An archive: copied as "NAME copy.zip" into a new time-named folder and opened in its own window.
  qvdoc::WriteFile(path("src/a.txt"), "a");
  qvdoc::Sh(dir.path(), "cd src && zip -q ../My.zip a.txt");
  auto* doc = new StandInWindowArchive;
  doc->readFromFile(path("My.zip"), "com.pkware.zip-archive", nullptr);
  controller.addDocument(doc);
  QObject::connect(doc, &QXZipArchive::newUntitledArchiveRequested, [&] { ++newDocuments; });
  doc->duplicateDocument();
  ASSERT_EQ(controller.documents().size(), 2);
  Document* copy = controller.documents().last();
  EXPECT_EQ(QFileInfo(copy->filePath()).fileName(), "My copy.zip");
  EXPECT_EQ(QFileInfo(QFileInfo(copy->filePath()).absolutePath()).absolutePath(), untitled);
  EXPECT_EQ(copy->windows().size(), 1);
  int status = -1;
  qvdoc::Sh(dir.path(), "unzip -tq '" + copy->filePath() + "'", &status);
  EXPECT_EQ(status, 0);
  ASSERT_TRUE(qvdoc::WaitFor([&] { return !copy->isBusy(); }));
  EXPECT_EQ(newDocuments, 0);

  // An empty, never saved untitled archive: a fresh untitled archive instead of a copy.
  const QString fresh = untitled + "/1700000000000/Untitled.zip";
  QDir().mkpath(QFileInfo(fresh).absolutePath());
  auto* empty = new StandInWindowArchive;
  empty->createWithName(fresh, "zip");
  controller.addDocument(empty);
  QObject::connect(empty, &QXZipArchive::newUntitledArchiveRequested, [&] { ++newDocuments; });
  EXPECT_TRUE(empty->isUnsavedTmpArchive());
  empty->duplicateDocument();
  EXPECT_EQ(newDocuments, 1);
  EXPECT_EQ(controller.documents().size(), 3);
  for (Document* d : controller.documents())
    for (QWidget* w : d->windows()) w->close();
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
