// Quitting: a busy application shows the busy alert and stays; a window that refuses to close keeps the
// application until its save completes and posts its notification; with analytics the end comes 0.5 s
// after the windows closed; the folder of untitled archives is removed. Also the reopen rules of a bare
// second start and the routing of sign-in redirects.
#include <QMainWindow>
#include <QTest>
#include <atomic>
#include <thread>

#include "platform/NotificationCenter.h"
#include "controller/tests/StandInArchiveDocument.h"
#include "controller/tests/ShellFixture.h"

using namespace quova;
using namespace std::chrono_literals;
using qvtest::TallyportRecorder;

namespace {

class Quit : public qvtest::ShellFixture {
 protected:
  StandInArchiveDocument* launchWithOneUntitled() {
    makeDelegate();
    delegate->applicationDidFinishRestoringWindows();
    delegate->applicationDidFinishLaunching();
    EXPECT_EQ(controller().documents().size(), 1);
    return qobject_cast<StandInArchiveDocument*>(controller().documents().value(0));
  }
};

}  // namespace

TEST_F(Quit, BusyShowsTheAlertAndStays) {
  StandInArchiveDocument* doc = launchWithOneUntitled();
  doc->busy = true;
  prompter.expectAlert("Warning", "OK");
  delegate->terminateApplication();
  EXPECT_EQ(quits, 0);
  EXPECT_EQ(controller().documents().size(), 1);
  EXPECT_TRUE(QFileInfo::exists(TemporaryFolders::directory() + "/QuovaNewZipTempSubFolder"));

  // The controller's own queue counts too.
  doc->busy = false;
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
  StandInArchiveDocument* doc = launchWithOneUntitled();
  doc->refuseClose = true;
  delegate->terminateApplication();
  EXPECT_EQ(quits, 0);
  EXPECT_EQ(controller().documents().size(), 1);

  doc->refuseClose = false;  // the save it started has completed
  NotificationCenter::defaultCenter().post("QXCloseApplicationAfterSaveCompletedNotification");
  EXPECT_EQ(quits, 0);  // resumes from the event loop, not inside the post
  QCoreApplication::processEvents();
  EXPECT_EQ(quits, 1);
  EXPECT_TRUE(controller().documents().isEmpty());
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

TEST_F(Quit, ABareSecondStartBringsBackAMinimisedWindowOrMakesANewArchive) {
  StandInArchiveDocument* doc = launchWithOneUntitled();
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
