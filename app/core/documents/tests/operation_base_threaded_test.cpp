// The operation base and its prompts on the scripted engine double (also under ThreadSanitizer): the
// run cycle's one finished message, the error-alert policy, engine delegates that belong to the
// running operation only, cancellation, the message table, the password, disk and part prompts, an
// alert held behind a panel, many prompt cycles in a row, and a document that goes while its running
// operation waits on the main thread.
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "DocumentFixture.h"
#include "core/documents/EngineHost.h"
#include "core/documents/QXPasswordSheet.h"
#include "qvengine/QvArcOptions.h"
#include "testsupport/doubles/ScriptedArchive.h"

#include <QLabel>
#include <QLineEdit>

using namespace quova;

namespace {

// An operation whose work is a function run on the queue's thread.
class WorkOperation : public QXZipOperation {
 public:
  WorkOperation(QXZipArchive* archive, std::function<void(WorkOperation&)> work,
                std::function<void(WorkOperation&)> after = {})
      : QXZipOperation(archive), work_(std::move(work)), after_(std::move(after)) {}
  bool addFiles = false;
  bool isAddFilesOperation() const override { return addFiles; }

 protected:
  void operateOnArchive(QXZipArchive*) override {
    if (work_) work_(*this);
  }
  void afterOperateOnArchive(QXZipArchive*) override {
    if (after_) after_(*this);
  }

 private:
  std::function<void(WorkOperation&)> work_;
  std::function<void(WorkOperation&)> after_;
};

// Ends the process when its scope is still not left after the time: a main thread that waits for
// ever cannot report its own failure.
class Watchdog {
 public:
  Watchdog(const char* what, int seconds)
      : thread_([this, what, seconds] {
          std::unique_lock lock(mutex_);
          if (cv_.wait_for(lock, std::chrono::seconds(seconds), [this] { return left_; })) return;
          std::fprintf(stderr, "%s: still waiting after %d s\n", what, seconds);
          std::abort();
        }) {}
  ~Watchdog() {
    {
      std::lock_guard lock(mutex_);
      left_ = true;
    }
    cv_.notify_all();
    thread_.join();
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool left_ = false;
  std::thread thread_;
};

class OperationBaseTest : public qvdoc::DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    EngineHost::set([this](const std::optional<std::string>& name, const std::optional<std::string>&) {
      auto a = std::make_unique<ScriptedArchive>(name.value_or(""));
      engine = a.get();
      return std::unique_ptr<QvArchive>(std::move(a));
    });
    qvdoc::WriteFile(path("a.zip"), "x");
    doc = std::make_unique<QXZipArchive>();
    doc->readFromFile(path("a.zip"), "zip", nullptr);
  }
  void TearDown() override {
    doc.reset();
    EngineHost::set({}, {});
    DocumentTest::TearDown();
  }
  std::shared_ptr<WorkOperation> Run(std::function<void(WorkOperation&)> work,
                                     std::shared_ptr<quova::RecordingArchiveDelegate> delegate = nullptr) {
    auto op = std::make_shared<WorkOperation>(doc.get(), std::move(work));
    if (delegate) op->setDelegate(delegate);
    doc->performOperation(op);
    EXPECT_TRUE(qvdoc::WaitFor([&] { return op->isFinished(); }));
    QTest::qWait(20);  // the posted finished message and alerts
    return op;
  }
  // Sends one engine message to whatever delegate the engine has now.
  void Message(const std::string& text, int64_t level, int64_t id) {
    ASSERT_NE(engine->delegate(), nullptr);
    engine->delegate()->responseForMessage(*engine, text, level, id);
  }
  // Spins the event loop until the engine has seen the call n times (the call's relays need the main thread).
  bool Entered(const std::string& call, int n = 1) {
    return qvdoc::WaitFor([&] {
      const auto calls = engine->calls();
      return std::count(calls.begin(), calls.end(), call) >= n;
    });
  }
  QStringList SheetAlerts() const {
    QStringList out;
    for (const QString& line : prompter.log())
      if (line.startsWith("sheet alert: ")) out << line.mid(13);
    return out;
  }

  ScriptedArchive* engine = nullptr;
  std::unique_ptr<QXZipArchive> doc;
};

TEST_F(OperationBaseTest, OneFinishedMessageAfterTheWorkAndBeforeTheAfterStep) {
  auto delegate = std::make_shared<quova::RecordingArchiveDelegate>();
  std::atomic<bool> finishedBeforeAfter{false};
  auto op = std::make_shared<WorkOperation>(
      doc.get(), [&](WorkOperation&) { delegate->add("work"); },
      [&](WorkOperation&) {
        // The finished message was queued before this step: it arrives while this waits.
        for (int i = 0; i < 500 && !delegate->calls().contains("finished"); ++i)
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
        finishedBeforeAfter = delegate->calls().contains("finished");
      });
  op->setDelegate(delegate);
  doc->performOperation(op);
  ASSERT_TRUE(qvdoc::WaitFor([&] { return op->isFinished(); }));
  QTest::qWait(20);
  EXPECT_EQ(delegate->calls(), (QStringList{"work", "finished"}));
  EXPECT_TRUE(finishedBeforeAfter);
  EXPECT_TRUE(SheetAlerts().isEmpty());
  EXPECT_EQ(engine->delegate(), nullptr);  // no longer the engine's delegate once it has ended
}

TEST_F(OperationBaseTest, TheErrorAlertPolicy) {
  // Code 8: recorded, never shown.
  auto aborted = Run([](WorkOperation& op) { op.setLastError(QvArchive::errorWithDomain("", 8)); });
  ASSERT_TRUE(aborted->lastError());
  EXPECT_EQ(aborted->lastError()->code(), 8);
  EXPECT_TRUE(SheetAlerts().isEmpty());

  // Code 1144: the nothing-to-do sheet with the archive's path.
  prompter.expectAlert("Error", "OK");
  Run([](WorkOperation& op) { op.setLastError(QvArchive::errorWithDomain("", 1144)); });
  ASSERT_TRUE(qvdoc::WaitFor([&] { return prompter.remaining() == 0; }));
  ASSERT_EQ(SheetAlerts().size(), 1);
  EXPECT_TRUE(SheetAlerts()[0].contains("No files were found for this operation - Nothing to do.(" + path("a.zip") + ")"));

  // Any other code: the internal-error alert with the engine's text, and afterOperation when it ends.
  prompter.expectAlert("An error occurred", "OK");
  std::atomic<bool> afterRan{false};
  auto other = std::make_shared<WorkOperation>(
      doc.get(), [](WorkOperation& op) { op.setLastError(QvArchive::errorWithDomain("", 26)); });
  other->setAfterOperation([&] { afterRan = true; });
  doc->performOperation(other);
  ASSERT_TRUE(qvdoc::WaitFor([&] { return afterRan.load(); }));

  // A run that showed a message alert shows no second alert for its error.
  prompter.expectAlert("Error", "OK");
  Run([&](WorkOperation& op) {
    Message("bad thing", 30, 400);
    op.setLastError(QvArchive::errorWithDomain("", 26));
  });
  ASSERT_TRUE(qvdoc::WaitFor([&] { return prompter.remaining() == 0; }));
  QTest::qWait(50);
  EXPECT_EQ(SheetAlerts().size(), 3);

  // No alerts at all when switched off; the error stays as the work set it.
  auto silent = std::make_shared<WorkOperation>(
      doc.get(), [](WorkOperation& op) { op.setLastError(QvArchive::errorWithDomain("", 26)); });
  silent->setDisplayAlertOnError(false);
  doc->performOperation(silent);
  ASSERT_TRUE(qvdoc::WaitFor([&] { return silent->isFinished(); }));
  QTest::qWait(50);
  EXPECT_EQ(silent->lastError()->code(), 26);
  EXPECT_FALSE(silent->errorWasDisplayed());
  EXPECT_EQ(SheetAlerts().size(), 3);
}

TEST_F(OperationBaseTest, AWaitingOperationGetsNoneOfTheRunningCallsCallbacksAndItsCancelAbortsNothing) {
  engine->holdCall("extractFiles");
  engine->onCall("extractFiles", [](ScriptedArchive& a) {
    // Progress from an engine worker thread.
    std::thread worker([&a] {
      if (QvArchiveDelegate* d = a.delegate()) d->operationPercentComplete(a, 50);
    });
    worker.join();
    return 0;
  });
  auto extractDelegate = std::make_shared<quova::RecordingArchiveDelegate>();
  auto testDelegate = std::make_shared<quova::RecordingArchiveDelegate>();
  auto extract = std::make_shared<WorkOperation>(doc.get(), [](WorkOperation& op) {
    QvErrorRef error;
    op.setSuccess(op.zipArchive()->qvArchive()->extractFilesWithOptions(QvArcExtractOptions(), &error));
    op.setLastError(error);
  });
  extract->setDelegate(extractDelegate);
  std::atomic<bool> testRan{false};
  auto test = std::make_shared<WorkOperation>(doc.get(), [&](WorkOperation&) { testRan = true; });
  test->setDelegate(testDelegate);
  doc->performOperation(extract);
  doc->performOperation(test);
  ASSERT_TRUE(Entered("extractFiles"));
  EXPECT_EQ(engine->delegate(), extract.get());
  test->cancel();
  EXPECT_EQ(engine->abortCount(), 0);
  EXPECT_EQ(testDelegate->calls(), QStringList{"cancelled"});
  engine->release("extractFiles");
  ASSERT_TRUE(qvdoc::WaitFor([&] { return extract->isFinished() && !doc->isBusy(); }));
  QTest::qWait(20);
  EXPECT_TRUE(extract->success());
  EXPECT_EQ(extractDelegate->calls(), (QStringList{"started", "progress 50", "finished"}));
  EXPECT_EQ(testDelegate->calls(), QStringList{"cancelled"});
  EXPECT_FALSE(testRan);

  // Cancelling the running operation aborts its call and ends without an alert.
  engine->holdCall("extractFiles");
  auto second = std::make_shared<WorkOperation>(doc.get(), [](WorkOperation& op) {
    QvErrorRef error;
    op.setSuccess(op.zipArchive()->qvArchive()->extractFilesWithOptions(QvArcExtractOptions(), &error));
    op.setLastError(error);
  });
  auto secondDelegate = std::make_shared<quova::RecordingArchiveDelegate>();
  second->setDelegate(secondDelegate);
  doc->performOperation(second);
  ASSERT_TRUE(Entered("extractFiles", 2));
  ASSERT_TRUE(second->isExecuting());
  second->cancel();
  ASSERT_TRUE(qvdoc::WaitFor([&] { return second->isFinished(); }));
  QTest::qWait(20);
  EXPECT_EQ(engine->abortCount(), 1);
  EXPECT_EQ(second->lastError()->code(), 8);
  EXPECT_TRUE(secondDelegate->calls().contains("cancelled"));
  EXPECT_TRUE(SheetAlerts().isEmpty());
}

TEST_F(OperationBaseTest, TheMainThreadReadsTheEngineOnlyWhileNoOperationIsQueued) {
  engine->setReadOnly(true);
  EXPECT_TRUE(doc->isReadOnly());  // idle: read live
  engine->holdCall("extractFiles");
  auto op = std::make_shared<WorkOperation>(doc.get(), [](WorkOperation& o) {
    QvErrorRef error;
    o.zipArchive()->qvArchive()->extractFilesWithOptions(QvArcExtractOptions(), &error);
  });
  doc->performOperation(op);
  ASSERT_TRUE(Entered("extractFiles"));
  // The worker owns the engine now: the main thread answers the facts as they were when it was queued.
  engine->setReadOnly(false);
  EXPECT_TRUE(doc->isReadOnly());
  EXPECT_EQ(doc->itemCount(), engine->numberOfFiles());
  engine->release("extractFiles");
  ASSERT_TRUE(qvdoc::WaitFor([&] { return op->isFinished() && !doc->isBusy(); }));
  EXPECT_FALSE(doc->isReadOnly());
}

TEST_F(OperationBaseTest, TheMessageTable) {
  struct Case {
    int64_t id;
    int64_t level;
    bool job;
    const char* headline;  // "" for no alert
    const char* informative;
  } cases[] = {
      {481, 30, false, "Multi-part Zip file cannot be modified", "because it has been split"},
      {682, 10, false, "Multi-part Zip file cannot be modified", "Instead, you can Unzip"},
      {490, 10, false, "Error", "engine text"},
      {490, 30, true, "Warning", "The Quova job completed without error"},
      {491, 20, false, "Correctable", "engine text"},
      {491, 20, true, "", ""},
      {509, 30, false, "", ""},
      {2201, 30, false, "", ""},
      {2202, 40, false, "", "Encryption and duplicate file references"},
      {777, 40, false, "Fatal error", "engine text"},
      {778, 0, false, "", ""},
  };
  for (const auto& c : cases) {
    doc->creatFromJob = c.job;
    doc->hideAddComplete = false;
    const bool alert = std::string(c.informative).size() > 0;
    if (alert) prompter.expectAlert(c.headline, "OK");
    const auto before = SheetAlerts().size();
    auto op = std::make_shared<WorkOperation>(doc.get(), [&](WorkOperation&) { Message("engine text", c.level, c.id); });
    op->addFiles = true;
    doc->performOperation(op);
    ASSERT_TRUE(qvdoc::WaitFor([&] { return op->isFinished(); }));
    QTest::qWait(30);
    const QStringList alerts = SheetAlerts();
    ASSERT_EQ(alerts.size(), before + (alert ? 1 : 0)) << c.id;
    if (alert) {
      EXPECT_TRUE(alerts.last().startsWith(QString(c.headline) + " | ")) << c.id << alerts.last().toStdString();
      EXPECT_TRUE(alerts.last().contains(c.informative)) << c.id;
    }
    // Any message with a level, shown or not, suppresses the add-complete summary; level 0 does nothing.
    EXPECT_EQ(doc->hideAddComplete.load(), c.level != 0) << c.id;
  }
  doc->creatFromJob = false;

  // 644, 645, 646 make one alert; 646 alone shows its text; 645 alone shows nothing.
  prompter.expectAlert("Error", "OK");
  prompter.expectAlert("Error", "OK");
  const auto before = SheetAlerts().size();
  Run([&](WorkOperation&) {
    Message("one ", 30, 644);
    Message("two ", 30, 645);
    Message("three", 30, 646);
    Message("lonely", 30, 645);
    Message("alone", 30, 646);
  });
  ASSERT_TRUE(qvdoc::WaitFor([&] { return prompter.remaining() == 0; }));
  const QStringList alerts = SheetAlerts();
  ASSERT_EQ(alerts.size(), before + 2);
  EXPECT_TRUE(alerts[before].contains("| one two three |"));
  EXPECT_TRUE(alerts[before + 1].contains("| alone |"));
}

// A fatal message ends the run: its one alert comes at the run's end and says the reason the run failed
// with, as the script's answer does (the engine's "(Not enough space on target disk.)" for a full disk;
// this engine's text here).
TEST_F(OperationBaseTest, AFatalMessagesAlertSaysTheReasonTheRunFailedWith) {
  const struct {
    int code;  // the run's error; 0: none
    const char* shows;
  } cases[] = {
      {24, "| unable to write to x (engine message 24 at level 30) |"},
      {0, "| unable to write to x\n |"},
      {8, "| unable to write to x\n |"},  // cancelled: no reason added
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    prompter.expectAlert("Fatal error", "OK");
    const auto before = SheetAlerts().size();
    Run([&](WorkOperation& op) {
      Message("unable to write to x\n", 40, 777);
      if (c.code != 0) op.setLastError(QvArchive::errorWithDomain("", c.code));
    });
    ASSERT_TRUE(qvdoc::WaitFor([&] { return prompter.remaining() == 0; }));
    QTest::qWait(30);
    const QStringList alerts = SheetAlerts();
    ASSERT_EQ(alerts.size(), before + 1) << alerts.join("\n").toStdString();
    EXPECT_TRUE(alerts.last().contains(c.shows)) << alerts.last().toStdString();
  }
}

TEST_F(OperationBaseTest, PasswordPrompts) {
  // The operation's own password is offered once without asking; the next request shows the sheet,
  // whose later showings name the file.
  QStringList answers;
  prompter.expect({"dialog", "PasswordSheet", "accept", [](QDialog* d) { d->findChild<QLineEdit*>("password")->setText("typed"); }});
  prompter.expect({"dialog", "PasswordSheet", "accept", [](QDialog* d) { d->findChild<QLineEdit*>("password")->setText("again"); }});
  auto op = std::make_shared<WorkOperation>(doc.get(), [&](WorkOperation&) {
    for (int i = 0; i < 3; ++i) {
      std::optional<std::string> pw;
      const auto answer = engine->delegate()->passwordForFilename(pw, "secret.txt", 0);
      answers << QString("%1 %2").arg(answer.value_or(-1)).arg(QString::fromStdString(pw.value_or("-")));
    }
  });
  op->setPassword("given");
  doc->performOperation(op);
  ASSERT_TRUE(qvdoc::WaitFor([&] { return op->isFinished(); }));
  EXPECT_EQ(answers, (QStringList{"1 given", "1 typed", "1 again"}));
  EXPECT_EQ(doc->password(), "again");
  EXPECT_EQ(op->passwordSheet()->titleLabel()->text(), "A file cannot be accessed using the current password");
  EXPECT_EQ(op->passwordSheet()->fileName(), "secret.txt");

  // Cancelling the sheet: the empty password and 2, the document's password cleared, the operation
  // cancelled (its engine call aborted), and no alert.
  prompter.expect({"dialog", "PasswordSheet", "reject", {}});
  auto delegate = std::make_shared<quova::RecordingArchiveDelegate>();
  QString answer;
  auto cancelled = std::make_shared<WorkOperation>(doc.get(), [&](WorkOperation& op) {
    std::optional<std::string> pw;
    const auto a = engine->delegate()->passwordForFilename(pw, "secret.txt", 0);
    answer = QString("%1 '%2'").arg(a.value_or(-1)).arg(QString::fromStdString(pw.value_or("-")));
    op.setLastError(QvArchive::errorWithDomain("", 8));
  });
  cancelled->setDelegate(delegate);
  doc->performOperation(cancelled);
  ASSERT_TRUE(qvdoc::WaitFor([&] { return cancelled->isFinished(); }));
  QTest::qWait(20);
  EXPECT_EQ(answer, "2 ''");
  EXPECT_EQ(doc->password(), "");
  EXPECT_TRUE(cancelled->isCancelled());
  EXPECT_EQ(delegate->calls(), (QStringList{"cancelled", "finished"}));
  EXPECT_EQ(engine->abortCount(), 1);
  EXPECT_TRUE(SheetAlerts().isEmpty());
}

TEST_F(OperationBaseTest, DiskAndPartPrompts) {
  prompter.expectAlert("Insert the next disk", "OK");
  prompter.expectAlert("Insert the next disk", "Cancel");
  prompter.expectAlert("Insert the first disk", "OK");
  QList<int> disk;
  Run([&](WorkOperation&) {
    disk << engine->delegate()->promptsForDiskId(*engine, 3, "Insert the next disk").value_or(-1);
    disk << engine->delegate()->promptsForDiskId(*engine, 3, "Insert the next disk").value_or(-1);
    disk << engine->delegate()->promptsForDiskOne(*engine, "Insert the first disk").value_or(-1);
  });
  EXPECT_EQ(disk, (QList<int>{0, 2, 0}));
  EXPECT_TRUE(SheetAlerts()[0].contains("Please insert disk 3"));

  // Not split: the part's name or the archive's own name, the first found in that order.
  QDir().mkpath(path("empty"));
  qvdoc::WriteFile(path("own/a.zip"), "x");
  qvdoc::WriteFile(path("both/a.zip"), "x");
  qvdoc::WriteFile(path("both/a.z02"), "x");
  panel.expectTries({path("empty"), path("own")});
  panel.expectTries({path("both")});
  panel.expectTries({path("empty")});
  QStringList located;
  Run([&](WorkOperation&) {
    for (int i = 0; i < 3; ++i)
      located << QString::fromStdString(engine->delegate()->extractLocationOfPartId(*engine, 2, {"a.z02"}).value_or("none"));
  });
  EXPECT_EQ(located, (QStringList{path("own/a.zip"), path("both/a.z02"), "none"}));
  EXPECT_EQ(panel.beeps(), 2);
  EXPECT_TRUE(panel.texts()[0].contains("locate part 2 of this Zip file,which should be named a.z02 or a.zip."));

  // A zip candidate: only the part's own name counts.
  panel.expectTries({path("own"), path("both")});
  Run([&](WorkOperation&) {
    located << QString::fromStdString(engine->delegate()->extractLocationOfPartId(*engine, 1, {"a.z02", "a.zip"}).value_or("none"));
  });
  EXPECT_EQ(located.last(), path("own/a.zip"));
}

TEST_F(OperationBaseTest, AnAlertMetWhileAPanelIsKeyIsShownWhenThePanelCloses) {
  prompter.setKeyWindowIsPanel(true);
  auto op = Run([&](WorkOperation& op) {
    Message("held back", 30, 400);
    op.setLastError(QvArchive::errorWithDomain("", 26));
  });
  QTest::qWait(300);
  EXPECT_TRUE(SheetAlerts().isEmpty());
  EXPECT_TRUE(op->errorWasDisplayed());
  prompter.expectAlert("Error", "OK");
  prompter.setKeyWindowIsPanel(false);
  ASSERT_TRUE(qvdoc::WaitFor([&] { return prompter.remaining() == 0; }, 3000));
  ASSERT_EQ(SheetAlerts().size(), 1);
  EXPECT_TRUE(SheetAlerts()[0].contains("held back"));
}

TEST_F(OperationBaseTest, TenThousandPromptCyclesDoNotHang) {
  const int kCycles = 10000;
  for (int i = 0; i < kCycles; ++i) prompter.expectAlert("disk", i % 2 ? "Cancel" : "OK");
  std::atomic<int> zeros{0};
  auto op = std::make_shared<WorkOperation>(doc.get(), [&](WorkOperation&) {
    for (int i = 0; i < kCycles; ++i)
      if (engine->delegate()->promptsForDiskOne(*engine, "disk").value_or(-1) == 0) ++zeros;
  });
  doc->performOperation(op);
  ASSERT_TRUE(qvdoc::WaitFor([&] { return op->isFinished(); }, 120000));
  EXPECT_EQ(zeros.load(), kCycles / 2);
}

TEST_F(OperationBaseTest, ARepeatedPercentageReachesTheDelegateOnce) {
  // The engine reports its percentage for every file; only a change is worth a hop to the main thread.
  auto delegate = std::make_shared<quova::RecordingArchiveDelegate>();
  auto op = std::make_shared<WorkOperation>(doc.get(), [&](WorkOperation& self) {
    for (int64_t p : {0, 0, 0, 50, 50, 100, 100}) self.operationPercentComplete(*engine, p);
  });
  op->setDelegate(delegate);
  doc->performOperation(op);
  ASSERT_TRUE(qvdoc::WaitFor([&] { return op->isFinished(); }));
  QStringList progress;
  for (const QString& c : delegate->calls())
    if (c.startsWith("progress")) progress << c;
  EXPECT_EQ(progress, (QStringList{"progress 0", "progress 50", "progress 100"}));
}

TEST_F(OperationBaseTest, ADocumentGoingWhileItsOperationWaitsOnTheMainThreadLetsTheOperationEnd) {
  // The operation reports progress once the document's end has cancelled it, and then queues one more
  // operation, as a load queues its opening: the end must run the report and leave the other unrun.
  auto delegate = std::make_shared<quova::RecordingArchiveDelegate>();
  std::atomic<bool> laterRan{false};
  auto later = std::make_shared<WorkOperation>(doc.get(), [&](WorkOperation&) { laterRan = true; });
  auto op = std::make_shared<WorkOperation>(doc.get(), [&](WorkOperation& self) {
    for (int i = 0; i < 20000 && !self.isCancelled(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    self.operationPercentComplete(*engine, 50);
    self.zipArchive()->performOperation(later);
  });
  op->setDelegate(delegate);
  doc->performOperation(op);
  ASSERT_TRUE(qvdoc::WaitFor([&] { return op->isExecuting(); }));
  {
    Watchdog watchdog("the document's end", 20);
    doc.reset();
  }
  EXPECT_TRUE(op->isFinished());
  EXPECT_TRUE(op->isCancelled());
  EXPECT_TRUE(delegate->calls().contains("progress 50")) << delegate->calls().join(", ").toStdString();
  EXPECT_TRUE(later->isFinished());
  EXPECT_FALSE(laterRan);
}

}  // namespace
