// Quitting: a busy application shows the busy alert and stays; a window that refuses to close keeps the
// application until its save completes and posts its notification; with analytics the end comes 0.5 s
// after the windows closed; the folder of untitled archives is removed. Also the reopen rules of a bare
// second start and the routing of sign-in redirects.
#include <QMainWindow>
#include <QTest>
#include <atomic>
#include <thread>

#include "core/documents/QXZipArchive.h"
#include "core/documents/ZipArchiveDelegate.h"
#include "platform/NotificationCenter.h"
#include "program/controller/ArchiveViews.h"
#include "program/controller/tests/ShellFixture.h"

using namespace quova;
using namespace std::chrono_literals;
using qvtest::TallyportRecorder;

namespace {

class Quit : public qvtest::ShellFixture {
 protected:
  QXZipArchive* launchWithOneUntitled() {
    makeDelegate();
    delegate->applicationDidFinishRestoringWindows();
    delegate->applicationDidFinishLaunching();
    EXPECT_EQ(controller().documents().size(), 1);
    return ArchiveViews::archive(controller().documents().value(0));
  }
  // Quits with two events still to leave until `leavesAfter`; the library's release is expected at
  // `released` and the end half a second after it.
  void quitWhileEventsWait(std::chrono::milliseconds leavesAfter, std::chrono::milliseconds released) {
    UserDefaults::standard().setBool("AnalyticsDoNotSend", false);
    QXTallyportHelper::sharedQXTallyportHelper().readOptOut();
    TallyportRecorder& recorder = TallyportRecorder::shared();
    recorder.initializeAnswer = 0;
    launchWithOneUntitled();
    recorder.pending = 2;
    delegate->terminateApplication();
    const QStringList calls = recorder.calls();
    ASSERT_EQ(calls.last(), "trackEvent application.closed ");
    std::chrono::milliseconds now{0};
    auto advanceTo = [&](std::chrono::milliseconds t) {
      for (; now < t; now += 10ms) {
        if (now >= leavesAfter) recorder.pending = 0;
        clock.advance(10ms);
      }
    };
    advanceTo(released - 10ms);
    EXPECT_EQ(recorder.calls(), calls) << "released before its events left";
    delegate->terminateApplication();  // another quit request meanwhile changes nothing
    EXPECT_EQ(recorder.calls(), calls);
    advanceTo(released + 30ms);
    EXPECT_EQ(recorder.calls().mid(calls.size()), QStringList{"release"});
    advanceTo(released + 480ms);
    EXPECT_EQ(quits, 0);
    advanceTo(released + 530ms);
    EXPECT_EQ(quits, 1);
    EXPECT_FALSE(delegate->productAnalyseInitSuccess());
  }
  // Keeps the archive's queue busy until `release` is set.
  static void hold(QXZipArchive* doc, std::atomic<bool>& release) {
    doc->operationQueue().addBlock([&release] { while (!release) std::this_thread::yield(); });
  }
};

}  // namespace

TEST_F(Quit, BusyShowsTheAlertAndStays) {
  QXZipArchive* doc = launchWithOneUntitled();
  ASSERT_NE(doc, nullptr);
  std::atomic<bool> releaseDoc{false};
  hold(doc, releaseDoc);
  prompter.expectAlert("Warning", "OK");
  delegate->terminateApplication();
  EXPECT_EQ(quits, 0);
  EXPECT_EQ(controller().documents().size(), 1);
  EXPECT_TRUE(QFileInfo::exists(TemporaryFolders::directory() + "/QuovaNewZipTempSubFolder"));

  // The controller's own queue counts too.
  releaseDoc = true;
  doc->operationQueue().waitUntilAllOperationsAreFinished();
  std::atomic<bool> release{false};
  controller().operationQueue().addBlock([&] { while (!release) std::this_thread::yield(); });
  prompter.expectAlert("Warning", "OK");
  delegate->terminateApplication();
  EXPECT_EQ(quits, 0);
  release = true;
  controller().operationQueue().waitUntilAllOperationsAreFinished();

  delegate->terminateApplication();
  EXPECT_EQ(quits, 1);
  EXPECT_FALSE(QFileInfo::exists(TemporaryFolders::directory() + "/QuovaNewZipTempSubFolder"));
}

TEST_F(Quit, ARefusingWindowResumesTheQuitOnItsNotification) {
  QXZipArchive* doc = launchWithOneUntitled();
  ASSERT_NE(doc, nullptr);
  // The window's answer, as while a save it started runs.
  struct Refusing : ZipArchiveDelegate {
    bool refuse = true;
    bool windowShouldClose() override { return !refuse; }
  };
  const auto viewController = doc->delegate();
  const auto refusing = std::make_shared<Refusing>();
  doc->setDelegate(refusing);
  delegate->terminateApplication();
  EXPECT_EQ(quits, 0);
  EXPECT_EQ(controller().documents().size(), 1);

  refusing->refuse = false;  // the save it started has completed
  NotificationCenter::defaultCenter().post("QXCloseApplicationAfterSaveCompletedNotification");
  EXPECT_EQ(quits, 0);  // resumes from the event loop, not inside the post
  QCoreApplication::processEvents();
  EXPECT_EQ(quits, 1);
  EXPECT_TRUE(controller().documents().isEmpty());
  (void)viewController;  // kept alive until the window went
}

TEST_F(Quit, WithAnalyticsTheEndComesHalfASecondAfterTheWindowsClosed) {
  UserDefaults::standard().setBool("AnalyticsDoNotSend", false);
  QXTallyportHelper::sharedQXTallyportHelper().readOptOut();
  TallyportRecorder::shared().initializeAnswer = 0;
  launchWithOneUntitled();
  delegate->terminateApplication();
  EXPECT_TRUE(controller().documents().isEmpty());
  EXPECT_EQ(quits, 0);
  const QStringList calls = TallyportRecorder::shared().calls();
  EXPECT_EQ(calls.mid(calls.size() - 2), (QStringList{"trackEvent application.closed ", "release"}));
  clock.advance(499ms);
  EXPECT_EQ(quits, 0);
  // Another quit request meanwhile neither sends the last event again nor quits sooner.
  delegate->terminateApplication();
  EXPECT_EQ(TallyportRecorder::shared().calls().size(), calls.size());
  clock.advance(1ms);
  EXPECT_EQ(quits, 1);
  EXPECT_FALSE(delegate->productAnalyseInitSuccess());
}

// The library stops handing events to its page at the release: the release waits until the quit's event
// has left, for at most five seconds, and the half second runs from the release.
TEST_F(Quit, WithAnalyticsTheReleaseWaitsUntilTheLastEventsHaveLeft) {
  quitWhileEventsWait(1500ms, 1500ms);  // the launch's event still with the page, the quit's queued
}

TEST_F(Quit, WithAnalyticsAPageThatNeverTakesTheEventsHoldsTheQuitFiveSeconds) {
  quitWhileEventsWait(60000ms, 5000ms);
}

TEST_F(Quit, ABareSecondStartBringsBackAMinimisedWindowOrMakesANewArchive) {
  QXZipArchive* doc = launchWithOneUntitled();
  ASSERT_NE(doc, nullptr);
  QWidget* window = doc->windowForSheet();
  ASSERT_NE(window, nullptr);
  delegate->applicationShouldHandleReopen();  // a visible archive window: nothing more
  EXPECT_EQ(controller().documents().size(), 1);

  window->showMinimized();
  window->hide();
  window->setWindowState(Qt::WindowMinimized);
  delegate->applicationShouldHandleReopen();
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(controller().documents().size(), 1);

  doc->close();
  EXPECT_TRUE(controller().documents().isEmpty());
  clock.advance(5ms);
  delegate->applicationShouldHandleReopen();
  EXPECT_EQ(controller().documents().size(), 1);
}

TEST_F(Quit, SignInRedirectsAreRoutedOnlyForTheRegisteredSchemes) {
  UserDefaults::standard().setObject("QuovaDropboxClientId", "abc123def456ghi");
  UserDefaults::standard().setObject("QuovaGoogleClientId", "1234-abcdefabcdefabcdefabcdefabcdefab.apps.googleusercontent.com");
  makeDelegate();
  const struct { const char* url; bool routed; } cases[] = {
      {"db-abc123def456ghi://1/connect?state=x", true},
      {"com.googleusercontent.apps.1234-abcdefabcdefabcdefabcdefabcdefab:/oauth2redirect?code=1", true},
      {"quova://open", false},
      {"https://evil.example/db-abc123def456ghi", false},
      {"db-abc123def456ghiX://1/connect", false},
      {"com.googleusercontent.apps.other:/oauth2redirect", false},
      {"", false},
  };
  for (const auto& c : cases) {
    const auto before = hooks.calls().size();
    delegate->handleOpenURL(QString::fromUtf8(c.url));
    EXPECT_EQ(hooks.calls().size() > before, c.routed) << c.url;
  }
}
