// The scripted prompter answers from its script (modal prompts at once, sheets later on the main thread),
// logs every prompt and turns an unexpected one into a failure; the widget prompter queues one sheet per
// window.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDialog>
#include <QFile>
#include <QMessageBox>
#include <QTest>

#include "platform/WidgetPrompter.h"
#include "testsupport/AppTestEnv.h"
#include "testsupport/Screens.h"
#include "testsupport/doubles/ScriptedPrompter.h"

using namespace quova;

// Steps are used in the order they were added, and a step names the prompt it expects together
// with the answer to give. The alert gets its answer as a return value, while the two sheets
// report theirs through a callback once events have run.
TEST(ScriptedPrompter, AnswersModalAtOnceAndSheetsLater) {
  ScriptedPrompter p;
  p.expectAlert("Warning", "OK");
  // This text is only the beginning of the title used below, "Update Quova From App
  // Installation?", so a step need not give the whole title.
  p.expectAlert("Update Quova", "Cancel");
  p.expect(PromptStep{"dialog", "renameSheet", "accept", {}});
  EXPECT_EQ(p.runAlert({"Warning", "busy", {}}), kAlertFirstButton);

  // The -1 stands for "callback not run yet", which lets the check right after beginAlertSheet
  // tell a late answer from an immediate one.
  int sheetAnswer = -1;
  QWidget window;
  p.beginAlertSheet(&window, {"Update Quova From App Installation?", "", {"Continue", "Cancel"}},
                    [&](int a) { sheetAnswer = a; });
  EXPECT_EQ(sheetAnswer, -1);  // not yet: sheets are answered from the event loop
  QTest::qWait(1);
  QCoreApplication::processEvents();
  // An alert's answer is kAlertFirstButton plus the button's place in the request: "Cancel" comes
  // second in {"Continue", "Cancel"}, hence + 1.
  EXPECT_EQ(sheetAnswer, kAlertFirstButton + 1);

  QDialog dialog;
  // Dialogs are matched by object name, not by title, so the name has to be set before the sheet
  // begins.
  dialog.setObjectName("renameSheet");
  int dialogAnswer = -1;
  p.beginDialogSheet(&window, &dialog, [&](int a) { dialogAnswer = a; });
  QCoreApplication::processEvents();
  EXPECT_EQ(dialogAnswer, QDialog::Accepted);
  EXPECT_EQ(p.remaining(), 0u);
  EXPECT_TRUE(p.failures().isEmpty());
  // Three prompts leave six log entries, so the count is not one entry per prompt.
  EXPECT_EQ(p.log().size(), 6);
}

// Each of the three prompts goes wrong in its own way, yet none blocks: alerts fall back to the
// first button and the dialog to Rejected. The handler sees the same texts, in the same order, as
// failures() keeps.
TEST(ScriptedPrompter, UnexpectedPromptsFailAndGetTheDefault) {
  ScriptedPrompter p;
  QStringList reported;
  p.setFailureHandler([&](const QString& why) { reported << why; });
  p.expectAlert("Warning", "Nope");
  EXPECT_EQ(p.runAlert({"Quova", "No network connection.", {}}), kAlertFirstButton);  // not the front step
  EXPECT_EQ(p.runAlert({"Warning", "", {"OK"}}), kAlertFirstButton);              // no such button
  QDialog d;
  d.setObjectName("other");
  EXPECT_EQ(p.runDialog(&d), QDialog::Rejected);
  EXPECT_EQ(reported.size(), 3);
  EXPECT_EQ(p.failures(), reported);
}

TEST(ScriptedPrompter, ReadsItsScriptFromTheFileNamedInTheEnvironment) {
  const QString script = qvtest::TestRoot() + "/script.json";
  const QString log = qvtest::TestRoot() + "/prompts.log";
  QFile f(script);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // The answer "7" comes back from runDialog as the number 7, so a script can give a dialog result
  // code as well as a word such as "accept".
  f.write(R"([{"kind":"alert","match":"Warning","answer":"OK"},{"kind":"dialog","match":"d","answer":"7"}])");
  f.close();
  qputenv("QUOVA_PROMPT_SCRIPT", script.toUtf8());
  qputenv("QUOVA_PROMPT_LOG", log.toUtf8());
  auto p = ScriptedPrompter::fromEnvironment();
  // Both variables are cleared before the first prompt, so later tests in this process don't
  // inherit them, and the prompter must already hold the script and the log path by now.
  qunsetenv("QUOVA_PROMPT_SCRIPT");
  qunsetenv("QUOVA_PROMPT_LOG");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->remaining(), 2u);
  EXPECT_EQ(p->runAlert({"Warning", "", {}}), kAlertFirstButton);
  QDialog d;
  d.setObjectName("d");
  EXPECT_EQ(p->runDialog(&d), 7);
  // The prompter is still alive here, so the entry must reach the file when the prompt is
  // answered, not when the prompter is destroyed.
  QFile l(log);
  ASSERT_TRUE(l.open(QIODevice::ReadOnly));
  EXPECT_TRUE(l.readAll().contains("modal alert: Warning"));
}

TEST(WidgetPrompter, OneSheetPerWindowTheNextAfterTheFirstCloses) {
  WidgetPrompter p;
  QWidget window;
  window.resize(480, 320);
  window.show();
  std::vector<int> answers;
  // Both sheets are requested before any event runs. The empty button list still yields a box with
  // a button, which is clicked below.
  p.beginAlertSheet(&window, {"Warning", "Quova is currently busy.", {}}, [&](int a) { answers.push_back(a); });
  p.beginAlertSheet(&window, {"Second", "", {"Continue", "Cancel"}}, [&](int a) { answers.push_back(a); });
  QCoreApplication::processEvents();
  QList<QMessageBox*> boxes;
  // Only visible boxes count, so a waiting box that already exists as a hidden child would not
  // upset the check.
  for (auto* b : window.findChildren<QMessageBox*>())
    if (b->isVisible()) boxes << b;
  ASSERT_EQ(boxes.size(), 1u);  // the second waits for the first
  EXPECT_EQ(boxes[0]->text(), "Warning");
  EXPECT_TRUE(boxes[0]->isVisible());
  qvtest::SaveScreens(boxes[0], "alert-sheet");
  boxes[0]->buttons()[0]->click();
  QCoreApplication::processEvents();
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0], kAlertFirstButton);

  QMessageBox* second = nullptr;
  for (auto* b : window.findChildren<QMessageBox*>())
    if (b->isVisible()) second = b;
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->text(), "Second");
  // The button is found by its text because its place in the box's own list need not follow the
  // request, whereas the answer does.
  for (auto* b : second->buttons())
    if (b->text() == "Cancel") b->click();
  QCoreApplication::processEvents();
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(answers[1], kAlertFirstButton + 1);
}

TEST(WidgetPrompter, KnowsWhenTheKeyWindowIsAPanel) {
  WidgetPrompter p;
  QWidget panel;
  WidgetPrompter::markAsPanel(&panel);
  panel.show();
  QApplication::setActiveWindow(&panel);
  EXPECT_TRUE(p.keyWindowIsPanel());
  // The marked panel is still on screen at this point, so the answer has to come from the active
  // window and not from whether some panel is visible.
  QWidget plain;
  plain.show();
  QApplication::setActiveWindow(&plain);
  EXPECT_FALSE(p.keyWindowIsPanel());
}

// The alert box: a message over its informative text; an informative text alone is the message, with no
// blank line above it.
TEST(WidgetPrompter, AnAlertWithOnlyAnInformativeTextSaysItAsItsMessage) {
  struct Case {
    QString message, informative, text, informativeShown;
  } cases[] = {{"Headline", "Details.", "Headline", "Details."},
               {"", "Upload file failed, please try again.", "Upload file failed, please try again.", ""},
               {"Headline", "", "Headline", ""}};
  for (const Case& c : cases) {
    // Without a parent no other object deletes the box, so the unique_ptr owns it.
    std::unique_ptr<QMessageBox> box(static_cast<QMessageBox*>(makeAlertBox({c.message, c.informative, {}}, nullptr)));
    EXPECT_EQ(box->text(), c.text);
    EXPECT_EQ(box->informativeText(), c.informativeShown);
  }
  std::unique_ptr<QMessageBox> box(
      static_cast<QMessageBox*>(makeAlertBox({QString(), "Upload file failed, please try again.", {}}, nullptr)));
  qvtest::SaveScreens(box.get(), "alert-informative-only");
}

// An alert's own window title, when it has one; else the box keeps the application's.
TEST(WidgetPrompter, AnAlertsWindowTitleIsItsOwnWhenGiven) {
  AlertRequest titled{"Save the changes to the cloud?", "Details.", {}};
  titled.windowTitle = "Cloud Archive";
  std::unique_ptr<QMessageBox> box(static_cast<QMessageBox*>(makeAlertBox(titled, nullptr)));
  EXPECT_EQ(box->windowTitle(), "Cloud Archive");
  std::unique_ptr<QMessageBox> plain(static_cast<QMessageBox*>(makeAlertBox({"Headline", "", {}}, nullptr)));
  // Only a difference is checked, since this test sets no application title to compare with.
  EXPECT_NE(plain->windowTitle(), "Cloud Archive");
}
