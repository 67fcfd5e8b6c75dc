// The burn sheet offscreen: an image burn against the real xorriso (status sequence, rising indicator,
// "Burn complete", Close answering 1), Cancel at the first progress of a 1 GiB burn (xorriso ended, no
// file, 0), a second sheet that ignores the first one's burn, the room on a 4 MiB tmpfs of the test's
// own (unshare), and the writer logic with kernel writers and media of a stand-in xorriso (blank or
// not, room exact or one sector short, a failure with its reason). A real disc writer cannot be reached.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QTest>

#include "core/documents/QXZipArchive.h"
#include "core/sharing/tests/PeerTools.h"
#include "platform/DiscBurner.h"
#include "platform/Panels.h"
#include "testsupport/AppTestEnv.h"
#include "testsupport/RandomFile.h"
#include "testsupport/Screens.h"
#include "testsupport/doubles/ScriptedPanels.h"
#include "ui/sharing/QXBurnSheetController.h"

using namespace quova;
using namespace qvpeer;

namespace {

QStringList filesIn(const QString& dir) { return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot); }

class BurnSheetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QXBurnSheetController::setWriterFolder(folder("sys"));
    QXBurnSheetController::setRevealer([this](const QString& p) { revealed << p; });
    Panels::setShared(&panels);
    window.resize(600, 400);
    window.show();
    doc.addWindow(&window);
  }
  void TearDown() override {
    QXBurnSheetController::setWriterFolder({});
    QXBurnSheetController::setRevealer({});
    DiscBurner::setProgram({});
    Panels::setShared(nullptr);
  }
  // A sheet for the archive file, answering with the code.
  QXBurnSheetController* begin(const QString& file, int* code) {
    doc.setFilePath(file);
    auto* sheet = new QXBurnSheetController(&window);
    sheet->beginSheetModalForArchive(&doc, [code](QXBurnSheetController*, int c) { *code = c; });
    return sheet;
  }
  // Picks "Disc image file…" and answers its save panel with the path.
  void chooseImage(QXBurnSheetController* sheet, const QString& path) {
    panels.answer({true, {path}, QFileInfo(path).path()});
    emit sheet->driveSelector()->activated(sheet->imageIndex());
  }
  // Burn turns on once the layout is measured; off, it stays off past the poll.
  bool waitEnabled(QXBurnSheetController* sheet, bool on = true) {
    if (on) return QTest::qWaitFor([&] { return sheet->burnButton()->isEnabled() && sheet->neededSize() >= 0; }, 30000);
    QTest::qWait(700);
    return !sheet->burnButton()->isEnabled();
  }

  ScriptedPanels panels;
  QWidget window;
  QXZipArchive doc;
  QStringList revealed;
};

// A stand-in xorriso: the media from files named after the device, a size from $FAKE_SECTORS, and a
// burn that fails partway with libburn's reason.
void installFakeXorriso() {
  const QString bin = folder("bin");
  write(bin + "/xorriso",
        "#!/bin/sh\n"
        "case \" $* \" in\n"
        "  *\" -toc \"*) f=\"$FAKE_MEDIA/$(basename \"$6\")\"; [ -f \"$f\" ] && cat \"$f\" && exit 0;"
        " echo 'I:1: libburn : FAILURE : Cannot access drive'; exit 5;;\n"
        "  *\" -print_size \"*) echo \"R:1: Image size   : ${FAKE_SECTORS}s\"; exit 0;;\n"
        "  *) echo 'I:1: Media current: DVD+RW'; echo 'I:1: xorriso : UPDATE : Writing: 10s 50.0%';"
        " echo 'I:1: libburn : FAILURE : Medium removed during write'; exit 5;;\n"
        "esac\n");
  QFile::setPermissions(bin + "/xorriso", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  DiscBurner::setProgram(bin + "/xorriso");
  qputenv("FAKE_MEDIA", folder("media").toLocal8Bit());
  qputenv("FAKE_SECTORS", "100");
}

void addWriter(const QString& name, const QString& status, qint64 sectors) {
  QDir().mkpath(folder("sys") + "/" + name + "/device");
  write(folder("sys") + "/" + name + "/device/model", ("Writer " + name).toUtf8());
  write(folder("media") + "/" + name, QString("I:1: Media current: DVD-R\nI:1: Media status : %1\nR:1: Media space  : %2s\n")
                                          .arg(status).arg(sectors).toUtf8());
}

}  // namespace

TEST_F(BurnSheetTest, WithoutAWriterOnlyAutomaticAndTheImageAreOfferedAndBurnStaysOff) {
  const QString zip = folder("src") + "/a.zip";
  ASSERT_TRUE(qvtest::WriteRandomFile(zip, 1000));
  int code = -1;
  QXBurnSheetController* sheet = begin(zip, &code);
  EXPECT_EQ(sheet->listAvailableDevices(), (QStringList{"Automatic", QString::fromUtf8("Disc image file\u2026")}));
  EXPECT_EQ(sheet->driveSelector()->count(), 2);
  QTest::qWait(600);
  EXPECT_FALSE(sheet->burnButton()->isEnabled());
  EXPECT_TRUE(sheet->burnDevice().isEmpty());
  sheet->burnClicked();
  EXPECT_FALSE(sheet->burnInProgress());
  // A cancelled save panel keeps "Automatic".
  panels.answer({false, {}, {}});
  emit sheet->driveSelector()->activated(sheet->imageIndex());
  EXPECT_EQ(sheet->selectedDrive(), 0);
  qvtest::SaveScreens(sheet, "burn_sheet_waiting");
  sheet->cancelButton()->click();
  EXPECT_EQ(code, 0);
  delete sheet;
}

TEST_F(BurnSheetTest, AnImageBurnShowsItsStatusToBurnCompleteAndCloseAnswersOne) {
  if (!have("xorriso")) GTEST_SKIP() << "xorriso is not installed";
  const QString zip = folder("src") + "/photos.zip";
  ASSERT_TRUE(qvtest::WriteRandomFile(zip, 160 << 20));
  const QString image = folder("out") + "/photos.iso";
  int code = -1;
  QXBurnSheetController* sheet = begin(zip, &code);
  chooseImage(sheet, image);
  EXPECT_EQ(panels.requests().last().fileName, "photos.iso");
  EXPECT_EQ(sheet->listAvailableDevices().last(), "photos.iso");
  ASSERT_TRUE(waitEnabled(sheet));
  QStringList statuses;
  QList<int> values;
  QObject::connect(sheet->burner(), &DiscBurner::statusChanged, [&] {
    if (statuses.isEmpty() || statuses.last() != sheet->statusLabel()->text()) statuses << sheet->statusLabel()->text();
    values << sheet->percentageIndicator()->value();
    if (statuses.last().startsWith("Burning Disc...") && values.size() == 2) qvtest::SaveScreens(sheet, "burn_sheet_burning");
  });
  sheet->burnButton()->click();
  EXPECT_FALSE(sheet->burnButton()->isEnabled());
  EXPECT_FALSE(sheet->driveSelector()->isEnabled());
  ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->statusLabel()->text() == "Burn complete"; }, 120000))
      << sheet->statusLabel()->text().toStdString();
  ASSERT_GE(statuses.size(), 3) << statuses.join('|').toStdString();
  EXPECT_EQ(statuses.first(), "Preparing Disc");
  EXPECT_TRUE(statuses.filter("Burning Disc...").size() >= 1) << statuses.join('|').toStdString();
  EXPECT_TRUE(statuses.contains("Finishing Disc")) << statuses.join('|').toStdString();
  EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
  EXPECT_TRUE(sheet->closeButton()->isVisible());
  EXPECT_FALSE(sheet->burnButton()->isVisible());
  EXPECT_FALSE(sheet->cancelButton()->isVisible());
  EXPECT_FALSE(sheet->percentageIndicator()->isVisible());
  EXPECT_EQ(revealed, QStringList{image});
  EXPECT_EQ(filesIn(folder("out")), QStringList{"photos.iso"});
  EXPECT_TRUE(run("xorriso", {"-indev", image, "-pvd_info"}).err.contains("Quova created disc") ||
              run("xorriso", {"-indev", image, "-pvd_info"}).out.contains("Quova created disc"));
  qvtest::SaveScreens(sheet, "burn_sheet_complete");
  sheet->closeButton()->click();
  EXPECT_EQ(code, 1);
  delete sheet;
}

TEST_F(BurnSheetTest, CancelAtTheFirstProgressEndsTheBurnLeavesNoFileAndASecondSheetStaysWaiting) {
  if (!have("xorriso")) GTEST_SKIP() << "xorriso is not installed";
  const QString src = folder("src");
  {
    QFile big(src + "/big.zip");
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    ASSERT_TRUE(big.resize(qint64(1) << 30));
  }
  const QString out = folder("out");
  int code = -1, otherCode = -1;
  QXBurnSheetController* sheet = begin(src + "/big.zip", &code);
  auto* other = new QXBurnSheetController(&window);
  other->beginSheetModalForArchive(&doc, [&](QXBurnSheetController*, int c) { otherCode = c; });
  chooseImage(sheet, out + "/big.iso");
  ASSERT_TRUE(waitEnabled(sheet));
  bool cancelled = false;
  QObject::connect(sheet->burner(), &DiscBurner::statusChanged, [&] {
    EXPECT_TRUE(other->statusLabel()->text().isEmpty());
    if (!cancelled && sheet->burner()->state() == DiscBurner::State::Writing) {
      cancelled = true;
      sheet->cancelButton()->click();
    }
  });
  sheet->burnButton()->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return cancelled && !sheet->burnInProgress(); }, 60000));
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(filesIn(out).isEmpty()) << filesIn(out).join(',').toStdString();
  EXPECT_TRUE(other->statusLabel()->text().isEmpty());
  EXPECT_TRUE(other->isVisible());
  EXPECT_EQ(otherCode, -1);
  delete sheet;
  delete other;
}

TEST_F(BurnSheetTest, AWriterWithABlankDiscOfEnoughRoomIsChosenAndAFailureSaysWhy) {
  installFakeXorriso();
  addWriter("sr0", "is written , is closed", 1000);
  addWriter("sr1", "is blank", 100);
  const QString zip = folder("src") + "/a.zip";
  ASSERT_TRUE(qvtest::WriteRandomFile(zip, 1000));
  int code = -1;
  QXBurnSheetController* sheet = begin(zip, &code);
  EXPECT_EQ(sheet->listAvailableDevices(),
            (QStringList{"Automatic", "Writer sr0", "Writer sr1", QString::fromUtf8("Disc image file\u2026")}));
  // Automatic takes the blank disc; the room equals the layout.
  ASSERT_TRUE(waitEnabled(sheet));
  EXPECT_EQ(sheet->burnDevice(), "/dev/sr1");
  EXPECT_EQ(sheet->currentDiscSize(), 100 * 2048);
  // The written disc is never chosen, not even by hand.
  sheet->selectDrive(1);
  ASSERT_TRUE(waitEnabled(sheet, false));
  EXPECT_TRUE(sheet->burnDevice().isEmpty());
  sheet->selectDrive(2);
  ASSERT_TRUE(waitEnabled(sheet));
  sheet->burnButton()->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->statusLabel()->text().startsWith("Burn failed:"); }, 10000));
  EXPECT_EQ(sheet->statusLabel()->text(), "Burn failed: Medium removed during write");
  EXPECT_FALSE(sheet->percentageIndicator()->isVisible());
  ASSERT_TRUE(waitEnabled(sheet)) << "the user may burn again " << sheet->neededSize() << " " << sheet->currentDiscSize() << " "
                                  << sheet->burnDevice().toStdString() << sheet->burnInProgress();
  qvtest::SaveScreens(sheet, "burn_sheet_failed");

  // A disc one sector short of the layout keeps Burn off (its medium is asked again when picked).
  addWriter("sr1", "is blank", 99);
  sheet->selectDrive(2);
  ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->currentDiscSize() == 99 * 2048; }, 10000));
  EXPECT_EQ(sheet->neededSize(), 100 * 2048);
  EXPECT_FALSE(sheet->burnButton()->isEnabled());

  // A writer that goes is dropped at the next poll; one that comes is asked.
  QDir(folder("sys") + "/sr1").removeRecursively();
  addWriter("sr2", "is blank", 500);
  ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->listAvailableDevices().contains("Writer sr2"); }, 3000));
  EXPECT_FALSE(sheet->listAvailableDevices().contains("Writer sr1"));
  sheet->selectDrive(0);
  ASSERT_TRUE(waitEnabled(sheet));
  EXPECT_EQ(sheet->burnDevice(), "/dev/sr2");
  sheet->cancelButton()->click();
  EXPECT_EQ(code, 0);
  delete sheet;
}

// The room on a 4 MiB tmpfs mounted in a namespace of the test's own.
TEST_F(BurnSheetTest, TheRoomForAnImageIsXorrisosLayoutAndAFullDiskMidBurnFails) {
  if (!have("xorriso")) GTEST_SKIP() << "xorriso is not installed";
  if (qEnvironmentVariableIsEmpty("QV_BURN_SHEET_TMPFS")) {
    if (!have("unshare")) GTEST_SKIP() << "unshare is not installed";
    const QString mountPoint = folder("tmpfs");
    const Ran r = run("unshare", {"-rm", "sh", "-c",
                                  "mount -t tmpfs -o size=4m none \"$0\" || exit 77; QV_BURN_SHEET_TMPFS=\"$0\" "
                                  "exec \"$1\" --gtest_filter=BurnSheetTest.TheRoomForAnImage*",
                                  mountPoint, QCoreApplication::applicationFilePath()});
    if (r.code == 77 || r.code == -1 || r.err.contains("unshare:")) GTEST_SKIP() << "no tmpfs of our own: " << r.err.toStdString();
    EXPECT_EQ(r.code, 0) << r.out.toStdString() << r.err.toStdString();
    return;
  }
  const QString disk = qEnvironmentVariable("QV_BURN_SHEET_TMPFS");
  const qint64 room = QStorageInfo(disk).bytesAvailable();
  const QString src = folder("src");
  ASSERT_TRUE(qvtest::WriteRandomFile(src + "/five.zip", 5 << 20));
  ASSERT_TRUE(qvtest::WriteRandomFile(src + "/three.zip", 3 << 20));
  // The archive's bytes fit, its image (with the file system) does not.
  ASSERT_TRUE(qvtest::WriteRandomFile(src + "/tight.zip", room - 16 * 1024));
  ASSERT_LT(QFileInfo(src + "/tight.zip").size(), room);
  for (const auto& [name, fits] : {std::pair{"five.zip", false}, {"three.zip", true}, {"tight.zip", false}}) {
    SCOPED_TRACE(name);
    int code = -1;
    QXBurnSheetController* sheet = begin(src + "/" + name, &code);
    chooseImage(sheet, disk + "/disc.iso");
    EXPECT_TRUE(waitEnabled(sheet, fits));
    if (!fits) {
      EXPECT_GT(sheet->neededSize(), sheet->currentDiscSize());
    }
    if (fits) {
      // Another file fills the disk as the burn starts.
      sheet->burnButton()->click();
      qvtest::WriteRandomFile(disk + "/filler", 2 << 20);  // may fill the disk before it ends
      EXPECT_TRUE(QTest::qWaitFor([&] { return sheet->statusLabel()->text().startsWith("Burn failed:"); }, 30000))
          << sheet->statusLabel()->text().toStdString();
      EXPECT_TRUE(QTest::qWaitFor([&] { return filesIn(disk) == QStringList{"filler"}; }, 10000))
          << filesIn(disk).join(',').toStdString();
    }
    sheet->cancelButton()->click();
    EXPECT_EQ(code, 0);
    delete sheet;
  }
}
