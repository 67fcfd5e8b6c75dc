// The script progress window and its rows: the captions, the progress bar, the replace answers
// (0, 1 and 5 for Replace, Don't Replace and Stop; duplicates while adding replaced unasked), and the
// window's height of min(n, 5) rows plus 20, first row on top, closed with its last row; a row cancelled
// from another thread leaves its window on the main thread.
#include <gtest/gtest.h>

#include <QScrollArea>
#include <thread>

#include "core/documents/QXAddFilesOperation.h"
#include "core/documents/QXExtractOperation.h"
#include "core/documents/tests/DocumentFixture.h"
#include "program/script/widgets/QXScriptProgressController.h"
#include "program/script/widgets/QXScriptProgressWindowController.h"
#include "testsupport/Screens.h"

using namespace quova;

namespace {

class ProgressWindowTest : public qvdoc::EngineDocumentTest {
 protected:
  void SetUp() override {
    EngineDocumentTest::SetUp();
    archive.setFilePath("/data/box/Photos.zip");
  }
  void TearDown() override {
    for (const auto& row : window().activeControllers()) window().progressControllerFinished(row);
    QTest::qWait(1);
    EngineDocumentTest::TearDown();
  }
  static QXScriptProgressWindowController& window() { return QXScriptProgressWindowController::sharedProgressWindow(); }
  std::shared_ptr<QXScriptProgressController> row() {
    auto op = std::make_shared<QXAddFilesOperation>(&archive, QStringList{"/a", "/b"});
    auto r = QXScriptProgressController::initWithOperation(op);
    r->setArchive(&archive);
    op->setDelegate(r);
    ops.push_back(op);  // a queue would hold it
    return r;
  }
  QXZipArchive archive;
  std::vector<std::shared_ptr<QXZipOperation>> ops;
};

}  // namespace

TEST_F(ProgressWindowTest, CaptionsNameWhatTheOperationDoes) {
  EXPECT_EQ(row()->caption(), "Zipping 2 items to \"Photos.zip\"");
  auto extract = std::make_shared<QXExtractOperation>(&archive);
  extract->setDestinationPath("/home/u/Out/Photos");
  auto r = QXScriptProgressController::initWithOperation(extract);
  r->setArchive(&archive);
  EXPECT_EQ(r->caption(), "Unzipping \"Photos.zip\" to\"Out\"");
  auto mail = QXScriptProgressController::initWithOperation(extract, QXScriptProgressController::Kind::Email);
  extract->setDelegate(nullptr);
  mail->setArchive(&archive);
  EXPECT_EQ(mail->caption(), "Email Photos.zip");
  EXPECT_EQ(mail->zippingMessage()->text(), "Email Photos.zip");

  // Indeterminate until the first progress, then the reported percentage.
  EXPECT_EQ(r->progress()->maximum(), 0);
  r->archivingOperationHasRemainingFileCount(extract.get(), 3, 40);
  EXPECT_EQ(r->progress()->maximum(), 100);
  EXPECT_EQ(r->progress()->value(), 40);
}

TEST_F(ProgressWindowTest, ReplaceAnswersAreZeroOneAndFive) {
  UserDefaults::standard().setInteger("prefsReplaceItemsUnzipping", 0);  // ask
  auto r = row();
  const struct {
    const char* answer;
    int expected;
  } cases[] = {{"0", 0}, {"1", 1}, {"2", 5}};
  for (const auto& c : cases) {
    r->archivingOperationStartedArchivingFileCount(r->operation().get(), 1);  // every run asks afresh
    prompter.expect({"dialog", "ReplaceFileWindow", c.answer, {}});
    EXPECT_EQ(r->replacePromptForOperation(r->operation().get(), "/out/sub/file.txt"), c.expected) << c.answer;
  }
  EXPECT_EQ(r->replaceController()->detailText()->text(),
            "An item named \"file.txt\" already exists in this location. Do you want to replace it with the one "
            "you're unzipping?");
  // Duplicates while adding: replaced without a prompt.
  EXPECT_EQ(r->replacePromptForOperation(r->operation().get(), "c", "m", "t", true), 0);
  EXPECT_EQ(prompter.remaining(), 0u);
}

TEST_F(ProgressWindowTest, TheWindowGrowsToFiveRowsScrollsBeyondAndClosesWithItsLastRow) {
  auto first = row();
  window().addProgressController(first);
  const int h = first->view()->height();
  EXPECT_TRUE(window().window()->isVisible());
  EXPECT_EQ(window().window()->height(), h + 20);

  std::vector<std::shared_ptr<QXScriptProgressController>> rows{first};
  for (int i = 1; i < 7; ++i) {
    rows.push_back(row());
    window().addProgressController(rows.back());
  }
  EXPECT_EQ(window().window()->height(), 5 * h + 20);
  EXPECT_EQ(window().docView()->height(), 7 * h);
  EXPECT_EQ(first->view()->y(), 6 * h);  // (n - 1 - 0) * h
  EXPECT_EQ(rows.back()->view()->y(), 0);
  EXPECT_EQ(first->delegate(), &window());
  qvtest::SaveScreens(window().window(), "script-progress-window");

  // Finishing and cancelling take rows out; the last one closes the window.
  for (size_t i = 0; i + 1 < rows.size(); ++i) rows[i]->archivingOperationFinished(rows[i]->operation().get());
  EXPECT_EQ(window().window()->height(), h + 20);
  EXPECT_EQ(first->operation(), nullptr);  // let go of
  EXPECT_EQ(first->delegate(), nullptr);
  rows.back()->archivingOperationCancelled(rows.back()->operation().get());
  rows.back()->archivingOperationFinished(nullptr);  // a second report changes nothing
  EXPECT_TRUE(window().activeControllers().empty());
  EXPECT_FALSE(window().window()->isVisible());

  // A later row opens it again.
  auto again = row();
  window().addProgressController(again);
  EXPECT_TRUE(window().window()->isVisible());
  EXPECT_EQ(window().window()->height(), h + 20);
}

TEST_F(ProgressWindowTest, TheCancelButtonCancelsTheOperation) {
  auto r = row();
  window().addProgressController(r);
  auto op = r->operation();
  r->cancelButton()->click();
  EXPECT_TRUE(op->isCancelled());
}

TEST_F(ProgressWindowTest, ACancelFromAnotherThreadLeavesTheWindowOnTheMainThread) {
  auto r = row();
  window().addProgressController(r);
  auto op = r->operation();
  std::thread([op] { op->cancel(); }).join();
  EXPECT_TRUE(op->isCancelled());
  // Nothing of the window changed on the cancelling thread.
  ASSERT_EQ(window().activeControllers().size(), 1u);
  EXPECT_TRUE(window().window()->isVisible());
  EXPECT_EQ(r->delegate(), &window());
  ASSERT_TRUE(QTest::qWaitFor([&] { return window().activeControllers().empty(); }, 5000));
  EXPECT_FALSE(window().window()->isVisible());
  EXPECT_EQ(r->operation(), nullptr);
}
