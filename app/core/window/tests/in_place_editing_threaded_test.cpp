// The in-place editing's scan thread against the main thread, without windows: while a question waits
// for its answer, the main thread registers copies, asks whether any changed and triggers more scans,
// and none of it waits for the scan; a trigger during a scan runs one more scan after it, not one
// thread per trigger; a window that goes while its question is up ends the scan.
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <chrono>
#include <thread>

#include "WindowFixture.h"
#include "core/documents/QXZipRootFolder.h"
#include "core/window/InPlaceEditing.h"

using namespace quova;
using qvwin::Sh;
using qvwin::WaitFor;
using qvwin::WriteFile;

namespace {

// Keeps the sheets it is asked to show, unanswered, until the test answers them.
class HoldingPrompter final : public Prompter {
 public:
  std::atomic<int> sheets{0};
  QList<std::function<void(int)>> pending;
  int runAlert(const AlertRequest&) override { return kAlertFirstButton; }
  void beginAlertSheet(QWidget*, const AlertRequest&, std::function<void(int)> done) override {
    ++sheets;
    pending << std::move(done);
  }
  int runDialog(QDialog*) override { return 0; }
  void beginDialogSheet(QWidget*, QDialog*, std::function<void(int)> done) override { pending << std::move(done); }
  bool keyWindowIsPanel() const override { return false; }
  void answer(int code) {
    auto done = pending.takeFirst();
    if (done) done(code);
  }
};

class InPlaceEditingThreadedTest : public qvwin::WindowTest {
 protected:
  HoldingPrompter holding;
  QXZipArchive doc;
  std::shared_ptr<InPlaceEditing> editing;
  QStringList updates;

  void SetUp() override {
    WindowTest::SetUp();
    Prompter::setShared(&holding);
    WriteFile(path("t/a.txt"), "a");
    WriteFile(path("t/b.txt"), "b");
    Sh(path("t"), "zip -qr ../t.zip .");
    Load(doc, path("t.zip"));
    InPlaceEditing::Host host;
    host.sheetWindow = [] { return nullptr; };
    host.updateEntry = [this](const EntryPtr& entry, const QString&) { updates << entry->path(); };
    editing = std::make_shared<InPlaceEditing>(&doc, host);
  }
  void TearDown() override {
    editing->close();
    WaitFor([&] { return !editing->isScanning(); });
    // The scan thread lets go of its reference just after it stops scanning: the editor is destroyed
    // here, on the main thread, before the archive it watches.
    WaitFor([&] { return editing.use_count() == 1; });
    editing.reset();
    Prompter::setShared(&prompter);
    WindowTest::TearDown();
  }
  QString watch(const QString& member, const QString& copyName = QString()) {
    const QString copy = path("copies/" + (copyName.isEmpty() ? member : copyName));
    WriteFile(copy, "copy");
    editing->monitor().monitorFile(copy, doc.rootFolder()->entryForPath(member)->shared_from_this());
    return copy;
  }
  static void touchLater(const QString& file) {
    QFile f(file);
    f.open(QIODevice::ReadWrite);
    f.setFileTime(QFileInfo(file).lastModified().addSecs(5), QFileDevice::FileModificationTime);
  }
};

TEST_F(InPlaceEditingThreadedTest, RegistrationsDuringAQuestionNeitherRaceNorWait) {
  const QString a = watch("a.txt");
  touchLater(a);
  int scansDone = 0;
  editing->triggerScanForChanges([&] { ++scansDone; });
  ASSERT_TRUE(WaitFor([&] { return holding.sheets.load() == 1; }));
  // The question is up and the scan thread waits for it: the main thread goes on.
  QElapsedTimer t;
  t.start();
  for (int i = 0; i < 50; ++i) watch("b.txt", QString("b%1.txt").arg(i));
  EXPECT_FALSE(editing->hasFilesChanged());
  editing->triggerScanForChanges([&] { ++scansDone; });
  editing->triggerScanForChanges();
  EXPECT_LT(t.elapsed(), 5000);
  EXPECT_TRUE(editing->isScanning());
  EXPECT_EQ(scansDone, 0);
  holding.answer(kAlertFirstButton);  // Update
  ASSERT_TRUE(WaitFor([&] { return scansDone == 2; }, 20000));
  EXPECT_EQ(updates, QStringList{"a.txt"});
  EXPECT_TRUE(editing->alwaysUpdateOpenFiles().contains("a.txt"));
  EXPECT_EQ(holding.sheets.load(), 1);  // the scan after it found nothing new
}

TEST_F(InPlaceEditingThreadedTest, AGoingWindowEndsTheScanWaitingForItsQuestion) {
  const QString b = watch("b.txt");
  touchLater(b);
  editing->triggerScanForChanges();
  ASSERT_TRUE(WaitFor([&] { return holding.sheets.load() == 1; }));
  editing->close();
  ASSERT_TRUE(WaitFor([&] { return !editing->isScanning(); }, 20000));
  // The late answer changes nothing.
  holding.answer(kAlertFirstButton);
  QCoreApplication::processEvents();
  EXPECT_TRUE(updates.isEmpty());
}

// A copy found removed by a scan that ends as its window goes raises no alert once the main thread
// comes to it: the window is gone, and the next window's sheet is none of its business.
TEST_F(InPlaceEditingThreadedTest, ARemovedCopyFoundAsTheWindowGoesShowsNoAlert) {
  const QString a = watch("a.txt");
  ASSERT_TRUE(QFile::remove(a));
  editing->triggerScanForChanges();
  // The scan ends without the main thread running what it posted.
  for (int i = 0; i < 4000 && editing->isScanning(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_FALSE(editing->isScanning());
  editing->close();
  for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(holding.sheets.load(), 0);
}

}  // namespace
