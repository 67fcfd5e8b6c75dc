// The replace, overwrite and retry windows, asked from an operation's thread and answered through the
// prompter: the replace default's three values, Stop ticking apply-to-all, apply-to-all answering
// without a window, the retry window shown every time, Return stopping, and the texts set from
// another thread reaching the window before it runs. Each window is saved as a screen.
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <future>

#include "OpsFixture.h"
#include "core/documents/QXOverwriteWindowController.h"
#include "core/documents/QXReplaceWindowController.h"
#include "core/documents/QXRetryWindowController.h"
#include "testsupport/Screens.h"

using namespace quova;

namespace {

// Asks three prompt windows for an answer as an operation does: showModal is called on a worker
// thread while the test's thread keeps its event loop turning. ExpectWindow queues the code the
// prompter will answer and must come before the ask; Shown counts the windows in the prompter's
// log, which tells an answer given in a window from one given without. In the replace and
// overwrite windows 0 goes ahead, 1 declines and 2 stops; in the retry window 0 skips and 1
// retries. Other tests skip the prompter and click a shown window's buttons directly.
class PromptWindowsTest : public qvops::OperationTest {
 protected:
  // showModal from a worker thread, with the event loop running here.
  int AskFromThread(PromptWindowController& window) {
    // Calling get() at once would block this thread, whose event loop the window needs, and
    // neither side would go on. Polling with a zero timeout keeps the loop running until the
    // worker has its answer.
    auto answer = std::async(std::launch::async, [&] { return window.showModal(); });
    EXPECT_TRUE(qvdoc::WaitFor([&] { return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    return answer.get();
  }
  void ExpectWindow(const QString& name, int answer) {
    prompter.expect(PromptStep{"dialog", name, QString::number(answer), {}});
  }
  // The log keeps growing during a test, so a caller compares with an earlier count or expects the
  // total so far.
  int Shown(const QString& name) const { return int(prompter.log().filter("dialog: " + name).size()); }
};

TEST_F(PromptWindowsTest, TheReplaceDefaultDecidesWithoutAWindowUnlessItAsks) {
  // Preference 1 answers 0 (replace) and 2 answers 1 (don't replace), both without a window. With
  // 0 the window asks, and its 1 comes from the queued step.
  const struct {
    int preference;
    int answer;
    bool shown;
  } cases[] = {{1, 0, false}, {2, 1, false}, {0, 1, true}};
  for (const auto& c : cases) {
    UserDefaults::standard().setInteger("prefsReplaceItemsUnzipping", c.preference);
    // A new window each round, so no answer or tick from the round before can decide this one.
    QXReplaceWindowController window;
    const int before = Shown("ReplaceFileWindow");
    if (c.shown) ExpectWindow("ReplaceFileWindow", 1);
    EXPECT_EQ(AskFromThread(window), c.answer) << c.preference;
    EXPECT_EQ(Shown("ReplaceFileWindow") - before, c.shown ? 1 : 0) << c.preference;
  }
}

TEST_F(PromptWindowsTest, StopTicksApplyToAllUntilReset) {
  QXReplaceWindowController window;
  // Shown directly and not through showModal, so the prompter logs nothing, and the count of 0
  // further down still holds.
  window.show();
  QTest::mouseClick(window.stopButton(), Qt::LeftButton);
  EXPECT_EQ(window.lastButtonPressed(), 2);
  EXPECT_TRUE(window.applyAllButton()->isChecked());
  EXPECT_FALSE(window.isVisible());
  // The next question of the run stops at once, with no window.
  EXPECT_EQ(AskFromThread(window), 2);
  EXPECT_EQ(Shown("ReplaceFileWindow"), 0);
  // Clearing the tick makes the next ask open a window again; otherwise the 2 from Stop would be
  // repeated and the queued step left unused.
  window.resetApplyToAll();
  ExpectWindow("ReplaceFileWindow", 0);
  EXPECT_EQ(AskFromThread(window), 0);
  EXPECT_FALSE(window.applyAllButton()->isChecked());
}

TEST_F(PromptWindowsTest, ApplyToAllRepeatsTheLastAnswer) {
  QXReplaceWindowController replace;
  QXOverwriteWindowController overwrite;
  for (PromptWindowController* window : {static_cast<PromptWindowController*>(&replace),
                                           static_cast<PromptWindowController*>(&overwrite)}) {
    // One step serves four asks: the first opens the window, the next three take their 1 from the
    // ticked box, and the count stays at 1.
    ExpectWindow(window->objectName(), 1);
    EXPECT_EQ(AskFromThread(*window), 1);
    window->applyAllButton()->setChecked(true);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(AskFromThread(*window), 1);
    EXPECT_EQ(Shown(window->objectName()), 1);
  }
  // The overwrite window's Stop does not tick apply-to-all.
  overwrite.resetApplyToAll();
  // The tick was cleared just before, so a ticked box after this click could only come from Stop.
  overwrite.show();
  QTest::mouseClick(overwrite.stopButton(), Qt::LeftButton);
  EXPECT_EQ(overwrite.lastButtonPressed(), 2);
  EXPECT_FALSE(overwrite.applyAllButton()->isChecked());
}

TEST_F(PromptWindowsTest, TheRetryWindowIsShownEveryTime) {
  QXRetryWindowController window;
  // The same tick that silences the other two windows is set here to show that it has no effect:
  // three asks open three windows.
  window.applyAllButton()->setChecked(true);
  for (int answer : {1, 0, 2}) {
    ExpectWindow("RetryWindow", answer);
    EXPECT_EQ(AskFromThread(window), answer);
  }
  EXPECT_EQ(Shown("RetryWindow"), 3);
}

TEST_F(PromptWindowsTest, ButtonsAnswerTheirCodesAndReturnStops) {
  QXReplaceWindowController replace;
  QXOverwriteWindowController overwrite;
  QXRetryWindowController retry;
  const struct {
    PromptWindowController* window;
    QPushButton* button;
    int code;
  } clicks[] = {{&replace, replace.replaceButton(), 0},     {&replace, replace.dontReplaceButton(), 1},
                {&overwrite, overwrite.overwriteButton(), 0}, {&overwrite, overwrite.dontOverwriteButton(), 1},
                {&retry, retry.skipButton(), 0},             {&retry, retry.retryButton(), 1}};
  for (const auto& c : clicks) {
    c.window->show();
    QTest::mouseClick(c.button, Qt::LeftButton);
    EXPECT_EQ(c.window->lastButtonPressed(), c.code) << c.button->text().toStdString();
    // result() is the dialog's own return code; it has to agree with lastButtonPressed(),
    // whichever of the two a caller reads.
    EXPECT_EQ(c.window->result(), c.code);
  }
  for (PromptWindowController* window : {static_cast<PromptWindowController*>(&replace),
                                           static_cast<PromptWindowController*>(&overwrite)}) {
    window->resetApplyToAll();
    window->show();
    window->activateWindow();
    // The last click on each of these windows left the code at 1, so the 2 read next can only come
    // from the Return key.
    QTest::keyClick(window, Qt::Key_Return);
    EXPECT_EQ(window->lastButtonPressed(), 2) << window->objectName().toStdString();
    EXPECT_FALSE(window->isVisible());
  }
}

TEST_F(PromptWindowsTest, TextsSetFromAnotherThreadReachTheWindowBeforeItRuns) {
  QXOverwriteWindowController overwrite;
  QXRetryWindowController retry;
  QXReplaceWindowController replace;
  const struct {
    PromptWindowController* window;
    const char* screen;
  } cases[] = {{&replace, "ops-replace-window"}, {&overwrite, "ops-overwrite-window"}, {&retry, "ops-retry-window"}};
  for (const auto& c : cases) {
    // Declared inside the loop, so a text seen in the previous window cannot satisfy this round's
    // checks. The step's callback fills them by reference, before the answer is ready.
    QString seenCaption, seenDetail, seenTitle;
    prompter.expect(PromptStep{"dialog", c.window->objectName(), "1", [&](QDialog* d) {
                                 auto* w = static_cast<PromptWindowController*>(d);
                                 seenCaption = w->captionText()->text();
                                 seenDetail = w->detailText()->text();
                                 seenTitle = w->windowTitle();
                               }});
    // The setters and showModal run on one worker thread in this order, and the callback reads the
    // labels once the window is up. A setter whose effect came late would leave the old text
    // there. The percent sign in the detail has to come through unchanged.
    auto answer = std::async(std::launch::async, [&] {
      c.window->setTitile("Quova");
      c.window->setCaption("An item named \"report.txt\" already exists in this location.");
      c.window->setDetail("Do you want to replace it with the one you are moving? 100% sure?");
      return c.window->showModal();
    });
    ASSERT_TRUE(qvdoc::WaitFor([&] { return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    EXPECT_EQ(answer.get(), 1);
    EXPECT_EQ(seenCaption, "An item named \"report.txt\" already exists in this location.");
    EXPECT_EQ(seenDetail, "Do you want to replace it with the one you are moving? 100% sure?");
    EXPECT_EQ(seenTitle, "Quova");
    // Saved only after the worker has handed over its answer, so just one thread is touching the
    // window.
    qvtest::SaveScreens(c.window, c.screen);
  }
}

}  // namespace
