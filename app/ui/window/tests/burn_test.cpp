// Burning from the window: the disc ring's numbers and shape (a table of percentages; a capacity of 0
// draws nothing), the burn button's picture and title, the zip bar's ring and button in burn mode, the
// File menu's Burn command (a new never-saved archive is named first, then burned where it went; an
// empty one goes straight to the sheet; a failed move burns the old place) and the burned mark of code 1.
#include <QAction>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>

#include "core/documents/QXRenameSheet.h"
#include "core/window/QXZipArchiveViewController.h"
#include "core/window/WindowHost.h"
#include "core/window/tests/WindowFixture.h"
#include "testsupport/Screens.h"
#include "testsupport/doubles/RecordingWindowHost.h"
#include "ui/window/QXBurnButton.h"
#include "ui/window/QXDiscView.h"
#include "ui/window/QXZipArchiveWindow.h"
#include "ui/window/WindowImages.h"
#include "ui/window/ZipBarView.h"

using namespace quova;
using qvwin::WaitFor;
using qvwin::WriteFile;
using qvwin::Sh;

namespace {

// A point on the ring's middle at the angle (degrees counter-clockwise from three o'clock, y down).
QPointF onRing(double degrees) {
  const double r = (44.0 / 2 - 1 + 44.0 / 8 + 3) / 2, a = qDegreesToRadians(degrees);
  return {22 + r * std::cos(a), 22 - r * std::sin(a)};
}

class BurnTest : public qvwin::WindowTest {
 protected:
  std::shared_ptr<RecordingWindowHost> c = std::make_shared<RecordingWindowHost>();
  std::unique_ptr<QXZipArchive> doc = std::make_unique<QXZipArchive>();
  std::unique_ptr<QXZipArchiveWindow> window;

  void TearDown() override {
    if (doc) WaitFor([&] { return !doc->isBusy(); });
    window.reset();
    QCoreApplication::processEvents();
    WindowTest::TearDown();
  }
  void show() {
    window = std::make_unique<QXZipArchiveWindow>(doc.get(), c);
    window->resize(1100, 650);
    window->show();
    QCoreApplication::processEvents();
    vc()->updateView();
  }
  QXZipArchiveViewController* vc() { return window->archiveViewController(); }
  QAction* burnItem() {
    for (QAction* a : window->menuBar()->actions())
      if (a->menu())
        for (QAction* item : a->menu()->actions())
          if (item->objectName() == "presentBurnSheet") return item;
    return nullptr;
  }
  // A zip with one member, loaded from the new-archive folder as a never-saved archive.
  QString newArchive(const QString& name) {
    const QString folder = QXZipArchiveViewController::newArchiveTempFolder() + "/x";
    QDir().mkpath(folder);
    WriteFile(path("m/a.txt"), "a");
    Sh(path("m"), "zip -q '" + folder + "/" + name + "' a.txt");
    return folder + "/" + name;
  }
};

}  // namespace

TEST(DiscRing, ThePercentageAndTheRingsEndFollowTheSizes) {
  const std::pair<qint64, int> ends[] = {{0, 90}, {1, 86}, {50, -90}, {99, -266}, {100, -270}, {120, -270}};
  for (const auto& [p, end] : ends) EXPECT_EQ(QXDiscView::endAngle(p), end) << p;
  EXPECT_EQ(QXDiscView::fillColor(100), QColor(1, 123, 200, 128));
  EXPECT_EQ(QXDiscView::fillColor(120), QColor(200, 10, 1, 128));
  EXPECT_EQ(QXDiscView::percentageFor(350000000, 700000000), 50);
  EXPECT_EQ(QXDiscView::percentageFor(349999999, 700000000), 49);
  EXPECT_EQ(QXDiscView::percentageFor(5, 0), 0);

  QXDiscView view;
  EXPECT_EQ(view.discSize(), 700000000);
  view.setUsedDiscSize(350000000);
  EXPECT_EQ(view.percentage(), 50);
  view.setUsedDiscSize(349999999);
  EXPECT_EQ(view.percentage(), 49);
  view.setDiscSize(0);
  EXPECT_EQ(view.percentage(), 0) << "a capacity of 0 is an empty ring";

  const QSizeF size(44, 44);
  EXPECT_TRUE(QXDiscView::ringPath(size, 44, 0).isEmpty());
  // 25 %: the quarter from twelve to three o'clock; 50 %: the right half; 100 %: all round.
  const QPainterPath quarter = QXDiscView::ringPath(size, 44, 25);
  EXPECT_TRUE(quarter.contains(onRing(45)));
  EXPECT_FALSE(quarter.contains(onRing(135)));
  EXPECT_FALSE(quarter.contains(onRing(-45)));
  const QPainterPath half = QXDiscView::ringPath(size, 44, 50);
  EXPECT_TRUE(half.contains(onRing(-45)));
  EXPECT_FALSE(half.contains(onRing(180)));
  for (double a = 0; a < 360; a += 30) EXPECT_TRUE(QXDiscView::ringPath(size, 44, 100).contains(onRing(a + 1))) << a;
  EXPECT_FALSE(QXDiscView::ringPath(size, 44, 100).contains(QPointF(22, 22))) << "the hole stays clear";
}

TEST_F(BurnTest, TheRingsAndTheBurnButtonDrawTheirStates) {
  for (const auto& [name, used] : {std::pair{"0", qint64(0)}, {"50", qint64(350000000)}, {"120", qint64(840000000)}}) {
    QXDiscView view;
    view.setUsedDiscSize(used);
    view.show();
    qvtest::SaveScreens(&view, QString("disc_ring_%1").arg(name));
  }
  QXBurnButton button("Burn");
  button.alternateTitle = "Burning";
  EXPECT_EQ(button.height(), windowImageSize("burn-button").height());
  EXPECT_EQ(button.imageName(), "burn-button");
  EXPECT_EQ(button.shownTitle(), "Burn");
  button.setCheckable(true);
  button.setChecked(true);
  EXPECT_EQ(button.imageName(), "burn-button-on");
  EXPECT_EQ(button.shownTitle(), "Burning");
}

TEST_F(BurnTest, TheZipBarInBurnModeShowsTheRingAndItsSheetMarksTheArchiveBurned) {
  WriteFile(path("p/a.txt"), QByteArray(5000, 'x'));
  Sh(path("p"), "zip -q ../p.zip a.txt");
  Load(*doc, path("p.zip"));
  show();
  vc()->showBurnZipBar(true);
  QXZipBarController* bar = vc()->zipBarController();
  bar->selectDisc(0, true);
  bar->setZippedSize(uint64_t(bar->discCapacity() / 2));
  QCoreApplication::processEvents();
  ZipBarView* view = window->zipBarView();
  EXPECT_EQ(view->discView()->percentage(), bar->discPercentage());
  EXPECT_EQ(view->discView()->percentage(), 50);
  qvtest::SaveScreens(view, "zip_bar_burn_ring");
  EXPECT_EQ(view->discView()->percentage(), 50) << "the screens show the ring";
  qvtest::SaveScreens(view->discView(), "zip_bar_burn_ring_disc");
  c->burnAnswer = 0;
  view->burnButton()->click();
  EXPECT_EQ(c->count("burnSheet"), 1);
  EXPECT_FALSE(doc->burnedToDisc);
  EXPECT_FALSE(view->burnButton()->isChecked()) << "the sheet's end turns the button off";
  c->burnAnswer = 1;
  view->burnButton()->click();
  EXPECT_TRUE(doc->burnedToDisc);
  EXPECT_FALSE(vc()->archiveWasntBurned());
  vc()->showBurnZipBar(false);
  EXPECT_FALSE(doc->burnedToDisc);
  EXPECT_EQ(bar->mode(), QXZipBarController::Status);
}

// An operation's progress comes between; burn mode lasts until the archive view ends it.
TEST_F(BurnTest, BurnModeOutlastsAnOperationsProgress) {
  WriteFile(path("q/a.txt"), QByteArray(100, 'x'));
  Sh(path("q"), "zip -q ../q.zip a.txt");
  Load(*doc, path("q.zip"));
  show();
  QXZipBarController* bar = vc()->zipBarController();
  vc()->showBurnZipBar(true);
  bar->startMonitoringOperation(nullptr);
  EXPECT_EQ(bar->mode(), QXZipBarController::Progress);
  bar->stopMonitoring();
  EXPECT_EQ(bar->mode(), QXZipBarController::Burn);
  EXPECT_TRUE(window->zipBarView()->discView()->isVisible());
  vc()->showBurnZipBar(false);
  bar->startMonitoringOperation(nullptr);
  bar->stopMonitoring();
  EXPECT_EQ(bar->mode(), QXZipBarController::Status);
  // Ended while the progress shows: the bar goes back to its status.
  vc()->showBurnZipBar(true);
  bar->startMonitoringOperation(nullptr);
  vc()->showBurnZipBar(false);
  bar->stopMonitoring();
  EXPECT_EQ(bar->mode(), QXZipBarController::Status);
}

TEST_F(BurnTest, ANewArchiveIsNamedFirstThenBurnedWhereItWent) {
  const QString file = newArchive("Untitled.zip");
  Load(*doc, file);
  show();
  ASSERT_NE(burnItem(), nullptr);
  prompter.expect(PromptStep{"dialog", "renameForBurnSheet", "accept", [](QDialog* d) {
                               auto* sheet = static_cast<QXRenameSheet*>(d);
                               sheet->fileNameField()->setText("Holiday photos");
                               qvtest::SaveScreens(d, "rename_for_burn_sheet");
                             }});
  c->burnAnswer = 1;
  burnItem()->trigger();
  ASSERT_TRUE(WaitFor([&] { return c->count("burnSheet") == 1; }));
  const QString moved = QFileInfo(file).path() + "/Holiday photos.zip";
  EXPECT_EQ(doc->filePath(), moved);
  EXPECT_TRUE(QFileInfo::exists(moved));
  EXPECT_TRUE(doc->burnedToDisc);

  // Cancel in the name sheet burns nothing.
  doc->burnedToDisc = false;
  prompter.expect(PromptStep{"dialog", "renameForBurnSheet", "reject", {}});
  vc()->presentBurnSheet();
  ASSERT_TRUE(WaitFor([&] { return prompter.remaining() == 0; }));
  QCoreApplication::processEvents();
  EXPECT_EQ(c->count("burnSheet"), 1);

  // Continue with the name kept burns it as it is.
  prompter.expect(PromptStep{"dialog", "renameForBurnSheet", "accept", {}});
  vc()->presentBurnSheet();
  ASSERT_TRUE(WaitFor([&] { return c->count("burnSheet") == 2; }));
  EXPECT_EQ(doc->filePath(), moved);

  // A move that fails (the file went from under the window) still burns, at the old place.
  ASSERT_TRUE(QFile::rename(moved, path("aside.zip")));
  vc()->renameZipArchiveToBurnWithNewName("Elsewhere");
  ASSERT_TRUE(WaitFor([&] { return c->count("burnSheet") == 3; }));
  EXPECT_EQ(doc->filePath(), moved);
}

TEST_F(BurnTest, AnEmptyNewArchiveAndASavedOneGoStraightToTheSheet) {
  const QString folder = QXZipArchiveViewController::newArchiveTempFolder() + "/e";
  QDir().mkpath(folder);
  doc->createWithName(folder + "/Untitled.zip", "zip");
  doc->setFilePath(folder + "/Untitled.zip");
  show();
  ASSERT_TRUE(doc->isEmpty());
  vc()->presentBurnSheet();
  EXPECT_EQ(c->count("burnSheet"), 1);
  EXPECT_TRUE(prompter.log().filter("renameForBurnSheet").isEmpty());
}
