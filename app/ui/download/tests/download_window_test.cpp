// The cloud file download window: its figures (the time lines at 59, 60, 3599 and 3600 s, reports of 0
// and 1, two reports within a second, a second file's figures starting afresh), downloads from a
// local-folder account (a file named ".." fails alone, Cancel ends the chain and leaves nothing partial),
// and the lookup of a stored record (a path that repeats a folder name, an empty parent id, a vanished
// folder, a signed-out account).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QRegularExpression>
#include <QPushButton>
#include <QTest>
#include <QThread>

#include "core/cloud/tests/CloudTestSupport.h"
#include "platform/UserDefaults.h"
#include "stratoline/LocalFolderService.h"
#include "testsupport/AppTestEnv.h"
#include "testsupport/Screens.h"
#include "testsupport/doubles/ScriptedPrompter.h"
#include "ui/download/QXDownloadProgressWindowController.h"

using namespace quova;
using qvcloud::WaitFor;
using Op = Stratoline::LocalFolderService::Op;

namespace {

// Checks the figures by plain calls with hand-picked times, and the window by downloads from a
// local folder account into a "down" folder beside it. The fixture installs a scripted prompter
// and its own defaults, and the window tests wait through WaitFor because answers are posted to
// the main thread. This first test covers the edges of the unit changes: 59 to 60 seconds, 3599 to
// 3600, and 7199, which truncates to 1 hour.
TEST(DownloadFigures, TimeLines) {
  struct Case {
    uint64_t seconds;
    const char* text;
  };
  for (const Case& c : {Case{0, "Time remaining: 0 seconds"}, Case{59, "Time remaining: 59 seconds"},
                        Case{60, "Time remaining: 1 minutes"}, Case{3599, "Time remaining: 59 minutes"},
                        Case{3600, "Time remaining: 1 hours"}, Case{7199, "Time remaining: 1 hours"}}) {
    EXPECT_EQ(DownloadFigures::timeText(c.seconds), c.text) << c.seconds;
  }
}

// The reports go to one object in order, so a step depends on the record the earlier ones left.
TEST(DownloadFigures, ReportsChangeTheFiguresAtMostOnceASecond) {
  DownloadFigures f("Dropbox", 2000);
  EXPECT_EQ(f.initialTitle(), "Downloading files from Dropbox (0%)");
  EXPECT_EQ(f.initialRemaining(), "0 bytes of " + DownloadFigures::formattedFileSize(2000) + " remaining");
  f.startFile(1000);
  // 0 and 1 change only the bar and the title.
  for (double p : {0.0, 1.0}) {
    // These return before the record is touched, so the 0.25 report at the same time 5000 still
    // counts as the first.
    auto t = f.progress(p, 5000);
    EXPECT_EQ(t.bar, p);
    EXPECT_EQ(t.title, QString("Downloading files from Dropbox (%1%)").arg(p == 0 ? 0 : 100));
    EXPECT_FALSE(t.speed || t.time || t.remaining);
  }
  // The first figures (no earlier record), then one within the second, then one two seconds on.
  auto first = f.progress(0.25, 5000);
  // The time is left out here: 250 bytes over 5000 s truncates to a speed of 0, which gives no
  // time line.
  ASSERT_TRUE(first.speed && first.remaining);
  EXPECT_EQ(first.title, "Downloading files from Dropbox (25%)");
  auto soon = f.progress(0.5, 5000.5);
  EXPECT_FALSE(soon.speed || soon.time || soon.remaining);
  EXPECT_EQ(soon.title, "Downloading files from Dropbox (50%)");
  auto later = f.progress(0.75, 5002);  // 500 bytes in 2 s
  ASSERT_TRUE(later.speed && later.time && later.remaining);
  EXPECT_EQ(*later.speed, DownloadFigures::formattedFileSize(250) + "/second");
  // The 250 bytes left at 250 a second give 1 second.
  EXPECT_EQ(*later.time, "Time remaining: 1 seconds");
  EXPECT_EQ(*later.remaining, DownloadFigures::formattedFileSize(250) + " of " + DownloadFigures::formattedFileSize(2000) + " remaining");

  // The next file starts afresh: its first speed is not measured against the last file's bytes.
  f.startFile(1000);
  // Had startFile kept the old record, 5003 - 5002 would fall within the one-second limit and the
  // speed would stay unset; keeping just the old byte count would give 100 - 750, a negative
  // speed.
  auto next = f.progress(0.1, 5003);
  ASSERT_TRUE(next.speed);
  EXPECT_FALSE(next.speed->startsWith("-")) << next.speed->toStdString();
  auto on = f.progress(0.3, 5005);  // 200 bytes in 2 s
  ASSERT_TRUE(on.speed);
  EXPECT_EQ(*on.speed, DownloadFigures::formattedFileSize(100) + "/second");
  // 300 of 1000 bytes are done, so 700 left at 100 a second is 7 seconds.
  EXPECT_EQ(*on.time, "Time remaining: 7 seconds");
}

// Holds the account in root + "/cloud", the target folder root + "/down", and the scripted
// prompter that takes the alerts.
class DownloadWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    root = qvtest::TestRoot();
    UserDefaults::setStandard(std::make_unique<UserDefaults>(root + "/defaults.ini"));
    prompter.setFailureHandler([](const QString& why) { ADD_FAILURE() << why.toStdString(); });
    Prompter::setShared(&prompter);
    service = qvcloud::LocalAccount(root + "/cloud");
    QDir().mkpath(root + "/down");
  }
  void TearDown() override {
    // Lets work already posted to the main thread run while the prompter is still shared; after
    // that, an expected alert that did not come fails the test.
    QCoreApplication::processEvents();
    EXPECT_EQ(prompter.remaining(), 0u);
    Prompter::setShared(nullptr);
    UserDefaults::setStandard(nullptr);
  }
  // rel is relative to the account's folder, and missing parent folders are created. The ASSERT
  // returns from this helper alone, not from the calling test.
  void Write(const QString& rel, const QByteArray& data) {
    QDir().mkpath(QFileInfo(root + "/cloud/" + rel).path());
    QFile f(root + "/cloud/" + rel);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
  }
  QList<PickerItemRef> Children(const PickerItemRef& folder) {
    QList<PickerItemRef> out;
    bool done = false;
    folder.reloadChildren([&](QList<PickerItemRef> items, QString) {
      out = items;
      done = true;
    });
    EXPECT_TRUE(WaitFor([&] { return done; }));
    return out;
  }
  // Walks down from the account's root by reported name, so At("..") finds the file that reports
  // that name. A last part with no match yields a default PickerItemRef.
  PickerItemRef At(const QString& path) {
    PickerItemRef at = PickerItemRef::initWithCloudService(service);
    for (const QString& part : path.split('/')) {
      PickerItemRef next;
      for (const auto& c : Children(at))
        if (c.name() == part) next = c;
      at = next;
    }
    return at;
  }
  // Hidden files are listed too, so a leftover ".qvpart-" file would show up.
  QStringList Downloaded() { return QDir(root + "/down").entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name); }

  QString root;
  ScriptedPrompter prompter;
  std::shared_ptr<Stratoline::LocalFolderService> service;
};

TEST_F(DownloadWindow, DownloadsEachFileAndFailsAnUnsafeNameAlone) {
  Write("a.bin", QByteArray(3000, 'a'));
  Write("evil.bin", "e");
  Write("c.bin", "c");
  // Gives the window an item named ".." without needing a file of that name on disk.
  service->setReportedName("evil.bin", "..");
  QList<PickerItemRef> items{At("a.bin"), At(".."), At("c.bin")};
  QXDownloadProgressWindowController window(items, root + "/down");
  EXPECT_EQ(window.titleLabel()->text(), "Downloading files from Dropbox (0%)");
  EXPECT_EQ(window.countLabel()->text(), "Downloading file 1 from 3");
  EXPECT_EQ(window.timeLabel()->text(), "Time remaining: Calculating...");
  window.show();
  qvtest::SaveScreens(&window, "cloud-download-window-calculating");
  double now = 1000;
  window.setTimeSource([&] { return now; });
  window.reportProgress(0.2);
  now = 1002;
  // 1800 of 3000 bytes are done, 1200 of them in the last 2 s: 600 a second, so the 1200 left take
  // 2 seconds.
  window.reportProgress(0.6);
  qvtest::SaveScreens(&window, "cloud-download-window-running");
  EXPECT_EQ(window.progressIndicator()->value(), 600);
  EXPECT_TRUE(window.timeLabel()->text().startsWith("Time remaining: ")) << window.timeLabel()->text().toStdString();

  // An empty text means success, so the start value must be one the window would not send.
  QString error = "not called";
  window.downloadWithCompletionBlock([&](QString e) { error = e; });
  ASSERT_TRUE(WaitFor([&] { return error != "not called"; }));
  EXPECT_TRUE(error.contains("\"..\"")) << error.toStdString();
  EXPECT_FALSE(error.contains("a.bin")) << error.toStdString();
  EXPECT_EQ(Downloaded(), (QStringList{"a.bin", "c.bin"}));
  // Nothing was written beside the folder either.
  EXPECT_TRUE(QDir(root).entryList(QDir::Files | QDir::Hidden).filter(QRegularExpression("^(evil|\\.qvpart)")).isEmpty());
  EXPECT_FALSE(window.isVisible());
}

TEST_F(DownloadWindow, CancelEndsTheChainAndLeavesNothingPartial) {
  for (const char* n : {"1.bin", "2.bin", "3.bin"}) Write(n, QByteArray(100000, 'x'));
  QList<PickerItemRef> items{At("1.bin"), At("2.bin"), At("3.bin")};
  // Keeps the first download running long enough for the click to come in the middle of it.
  service->setDelay(std::chrono::seconds(2), Op::Download);
  QXDownloadProgressWindowController window(items, root + "/down");
  window.show();
  QString error = "not called";
  int calls = 0;
  window.downloadWithCompletionBlock([&](QString e) {
    error = e;
    calls++;
  });
  // One download is under way, so the click takes the branch that cancels the request and waits
  // for its answer.
  ASSERT_TRUE(WaitFor([&] { return service->requestCount(Op::Download) == 1; }));
  window.cancelButton()->click();
  ASSERT_TRUE(WaitFor([&] { return calls == 1; }, 5000));
  EXPECT_FALSE(error.isEmpty());
  // Gives a second call of the block or a next download time to show up before the counts are
  // checked.
  QTest::qWait(100);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(service->requestCount(Op::Download), 1);
  EXPECT_TRUE(Downloaded().isEmpty()) << Downloaded().join(",").toStdString();
  EXPECT_FALSE(window.isVisible());
}

// The path holds two folders named A, and the parent id in the record is that of the inner one.
// The same record, with one key or the sign-in state changed, then serves the cases that must
// fail.
TEST_F(DownloadWindow, AStoredRecordIsFoundInItsAccount) {
  Write("A/B/A/f.zip", "the file");
  const PickerItemRef file = At("A/B/A/f.zip");
  ASSERT_FALSE(file.entryId().isEmpty());
  const PickerItemRef folder = At("A/B/A");
  auto resolver = [this](const CloudFileRecord&) -> std::shared_ptr<Stratoline::CloudService> { return service; };
  QVariantMap info{{"cloudFileCloud", "Dropbox"},
                   {"cloudIdentifier", "acct"},
                   {"cloudFileDisplayName", "Dropbox (ann@example.com)/A/B/A/f.zip"},
                   {"cloudFileId", file.entryId()},
                   {"cloudFilePID", folder.entryId()},
                   {"fileSize", 8}};
  {
    QXDownloadProgressWindowController window(info, root + "/down", resolver);
    EXPECT_EQ(window.titleLabel()->text(), "Downloading files from Dropbox (0%)");
    EXPECT_EQ(window.countLabel()->text(), "Downloading file 1 from 1");
    QString error = "not called";
    window.downloadWithCompletionBlock([&](QString e) { error = e; });
    ASSERT_TRUE(WaitFor([&] { return error != "not called"; }));
    EXPECT_EQ(error, "");
    EXPECT_EQ(Downloaded(), QStringList{"f.zip"});
  }
  // Not found: an empty parent id away from the root, a vanished folder, a signed-out account. The
  // window says so and stays; the block is not run.
  struct Case {
    const char* what;
    QVariantMap change;
    bool signedOut;
    const char* text;
  };
  const Case cases[] = {
      {"empty parent id", {{"cloudFilePID", ""}}, false, ""},
      {"vanished folder", {{"cloudFileDisplayName", "Dropbox (ann@example.com)/A/X/A/f.zip"}}, false, ""},
      {"signed out", {}, true, QXDownloadProgressWindowController::kLoggedOutText},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QVariantMap record = info;
    // Overrides keys in a copy, so info stays valid for the next case.
    for (auto it = c.change.begin(); it != c.change.end(); ++it) record[it.key()] = it.value();
    service->setSignedIn(!c.signedOut);
    QXDownloadProgressWindowController window(record, root + "/down", resolver);
    window.show();
    // Set up before the call; the wait below ends once the alert has been taken from the script.
    prompter.expectAlert("Quova", "OK");
    bool ran = false;
    window.downloadWithCompletionBlock([&](QString) { ran = true; });
    ASSERT_TRUE(WaitFor([&] { return prompter.remaining() == 0; }));
    EXPECT_FALSE(ran);
    EXPECT_TRUE(window.isVisible());
    if (QString(c.text).size()) {
      EXPECT_TRUE(prompter.log().join("\n").contains("Quova"));
    }
  }
  service->setSignedIn(true);
}

}  // namespace
