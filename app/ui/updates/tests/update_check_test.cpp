// The update check against a loopback server started by each test: the request the server sees, the
// windows a menu check and a silent check show for each kind of reply (a failed check says why), the
// notification's buttons, the reminder, and a build without an update host. The progress and notification windows are saved for review.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QSysInfo>
#include <QTextBrowser>

#include "base/shell/RegisteredDefaults.h"
#include "core/updates/UpdateSettings.h"
#include "platform/Clock.h"
#include "platform/OperationQueue.h"
#include "platform/UserDefaults.h"
#include "testsupport/LoopbackHttpServer.h"
#include "testsupport/Screens.h"
#include "testsupport/doubles/FakeClock.h"
#include "ui/common/QXHTMLWindow.h"
#include "ui/updates/QXUpdateNotificationController.h"

using namespace quova;
using qvtest::LoopbackHttpServer;

namespace {

bool waitFor(const std::function<bool()>& done, int ms = 15000) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  return done();
}

QByteArray feed(const QByteArray& notifications) { return "<!-- c4u -->\n<c4u>" + notifications + "</c4u>"; }

QByteArray note(const QByteArray& id, const QByteArray& dialog, const QByteArray& landing, int days = 7) {
  return "<notification id=\"" + id + "\" expires=\"" + QByteArray::number(days) + "\"><url type=\"dialog\">" + dialog +
         "</url><url type=\"landing\">" + landing + "</url></notification>";
}

class UpdateCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    UserDefaults::setStandard(nullptr);
    RegisteredDefaults::registerAll();
    controller_ = std::make_unique<QXUpdateNotificationController>([this]() -> OperationQueue& { return queue_; }, [] { return QString("SGY3"); });
    UserDefaults::standard().setObject("updateHostURL", server_.origin());
    UserDefaults::standard().setObject("productHomePageURL", server_.origin() + "/home");
    controller_->setUrlOpener([this](const QUrl& url) {
      opened_ << url.toString();
      return true;
    });
    controller_->setFetchTimeout(std::chrono::milliseconds(1500));
    QObject::connect(controller_.get(), &QXUpdateNotificationController::checkHandled, [this] { ++handled_; });
  }
  void TearDown() override {
    controller_.reset();
    queue_.waitUntilAllOperationsAreFinished();
    QCoreApplication::processEvents();
    Clock::setShared(nullptr);
    UserDefaults::setStandard(nullptr);
  }
  void answer(const QByteArray& body) { server_.setAnswer("/cgi-bin/c4u.cgi", {body}); }
  // Runs one check and waits until its result has been handled.
  void check(bool visible) {
    const int before = handled_;
    controller_->checkForUpdates(visible);
    ASSERT_TRUE(waitFor([&] { return handled_ > before; }));
  }
  // A notification's page on the loopback server: a made-up host would leave a name lookup running as
  // the test program ends.
  QByteArray page() const { return (server_.origin() + "/d").toUtf8(); }
  QDialog* progress() { return controller_->progressWindow(); }
  QString progressText() { return progress()->findChild<QLabel*>("alertText")->text(); }
  QPushButton* progressButton() { return progress()->findChild<QPushButton*>("alertButton"); }
  bool notificationShows() { return controller_->notificationWindow() && controller_->notificationWindow()->isVisible(); }
  QPushButton* actionButton() { return controller_->notificationWindow()->findChild<QPushButton*>("actionButton"); }

  FakeClock clock;
  LoopbackHttpServer server_;
  OperationQueue queue_;
  std::unique_ptr<QXUpdateNotificationController> controller_;
  QStringList opened_;
  int handled_ = 0;
};

TEST_F(UpdateCheck, ServerSeesTheFixedRequest) {
  answer(feed(""));
  check(true);
  const auto encode = [](const QString& v) { return QString::fromLatin1(QUrl::toPercentEncoding(v)); };
  ASSERT_EQ(server_.requestLines().size(), 1);
  EXPECT_EQ(server_.requestLines().first(),
            QString("GET /cgi-bin/c4u.cgi?lang=EN&ver=%1&vid=SGY3&OSver=%2 HTTP/1.1")
                .arg(encode(QStringLiteral(QUOVA_TEST_VERSION)), encode(QSysInfo::productVersion())));
}

TEST_F(UpdateCheck, AnotherProductIdentifierChangesVidAndValuesArePercentEncoded) {
  controller_ = std::make_unique<QXUpdateNotificationController>([this]() -> OperationQueue& { return queue_; },
                                                                 [] { return QString("QV 9&x"); });
  QObject::connect(controller_.get(), &QXUpdateNotificationController::checkHandled, [this] { ++handled_; });
  answer(feed(""));
  check(false);
  ASSERT_EQ(server_.requestLines().size(), 1);
  EXPECT_TRUE(server_.requestLines().first().contains("&vid=QV%209%26x&OSver=")) << server_.requestLines().first().toStdString();
}

// Only a feed that was read says there is nothing new; every failed check says it could not check,
// and why, and stores nothing.
TEST_F(UpdateCheck, AFailedCheckSaysWhyAndOnlyAReadFeedSaysThereIsNothingNew) {
  struct Case {
    const char* name;
    LoopbackHttpServer::Answer answer;
    QString why;  // empty: the feed was read
  };
  const QString unreadable = "The update server's answer could not be read.";
  const std::vector<Case> cases = {
      {"empty feed", {feed("")}, {}},
      {"bare feed", {"<c4u>" + note("A", "https://h/d", "https://h/l") + "</c4u>"}, unreadable},
      {"misplaced element", {feed("<url type=\"dialog\">https://h/d</url>")}, unreadable},
      {"url of another type",
       {feed("<notification id=\"A\" expires=\"1\"><url type=\"page\">https://h/d</url></notification>")}, unreadable},
      {"ten megabytes", {"<!-- -->\n<c4u>" + QByteArray(10 << 20, ' ') + "</c4u>"},
       "The update server's answer is larger than 1024 KB."},
      {"error status", {feed(note("A", "https://h/d", "https://h/l")), 500}, "The update server answered with HTTP status 500."},
      {"never answers", {QByteArray(), 200, 0, true}, "The update server did not answer within 1.5 seconds."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server_.setAnswer("/cgi-bin/c4u.cgi", c.answer);
    const QVariant stored = UserDefaults::standard().object("updateAllNotifications");
    check(true);
    if (!c.why.isEmpty()) {
      EXPECT_EQ(UserDefaults::standard().object("updateAllNotifications"), stored);
    }
    EXPECT_TRUE(progress()->isVisible());
    EXPECT_EQ(progressText(), c.why.isEmpty() ? QString("You are running the latest version of Quova")
                                              : "Quova could not check for updates.\n" + c.why);
    EXPECT_EQ(progressButton()->text(), "Close");
    EXPECT_FALSE(notificationShows());
    if (std::string(c.name) == "empty feed") qvtest::SaveScreens(progress(), "update-check-latest");
    if (std::string(c.name) == "never answers") qvtest::SaveScreens(progress(), "update-check-failed");
    progressButton()->click();
    EXPECT_FALSE(progress()->isVisible());
  }
  // No server at the address: the system's reason.
  UserDefaults::standard().setObject("updateHostURL", "http://127.0.0.1:9");
  check(true);
  EXPECT_TRUE(progressText().startsWith("Quova could not check for updates.\n")) << progressText().toStdString();
  EXPECT_NE(progressText(), "Quova could not check for updates.\n");
  progressButton()->click();
}

// A build without an update host (none registered): no silent check asks anything and no reminder is
// armed; a check the user asks for says there is no update server; a notification's Continue with no
// page anywhere opens nothing.
TEST_F(UpdateCheck, WithoutAnUpdateHostNothingIsAskedAndNothingIsOpened) {
  Clock::setShared(&clock);
  const auto asks = [this] { return server_.requestLines().filter("c4u.cgi").size(); };
  UserDefaults::standard().removeObject("updateHostURL");
  ASSERT_FALSE(UpdateSettings::hasUpdateHost());
  controller_->checkForUpdates(false);
  controller_->setShouldRemindTime(0);
  UserDefaults::standard().setObject("updateNextReminderTime", clock.now().addSecs(-60));
  controller_->scheduleNextReminder();
  EXPECT_FALSE(controller_->isReminderArmed());
  waitFor([] { return false; }, 300);
  EXPECT_EQ(handled_, 0);
  check(true);
  EXPECT_EQ(progressText(), "Quova could not check for updates.\nNo update server is set up.");
  progressButton()->click();
  EXPECT_EQ(asks(), 0);

  // A notification stored earlier, with no landing page: with no home page either, Continue opens
  // nothing.
  UserDefaults::standard().setObject("updateHostURL", server_.origin());
  answer(feed(note("A", page(), "")));
  check(false);
  ASSERT_TRUE(notificationShows());
  UserDefaults::standard().removeObject("productHomePageURL");
  actionButton()->click();
  EXPECT_TRUE(opened_.isEmpty()) << opened_.join(", ").toStdString();
}

TEST_F(UpdateCheck, ProgressWindowShowsWhileTheServerThinks) {
  server_.setAnswer("/cgi-bin/c4u.cgi", {feed(""), 200, 800});
  controller_->checkForUpdates(true);
  ASSERT_TRUE(progress()->isVisible());
  EXPECT_EQ(progressText(), "Checking for updates. Please wait...");
  EXPECT_EQ(progressButton()->text(), "Cancel");
  qvtest::SaveScreens(progress(), "update-check-progress");
  // The menu command does nothing while the progress window shows.
  controller_->checkForUpdates(true);
  controller_->checkForUpdates(false);
  ASSERT_TRUE(waitFor([&] { return handled_ == 1; }));
  waitFor([] { return false; }, 300);
  EXPECT_EQ(server_.requestLines().size(), 1);
  EXPECT_EQ(handled_, 1);
}

TEST_F(UpdateCheck, CancelHidesTheWindowAndTheResultStillArrives) {
  answer(feed(note("A", page(), "https://h/l")));
  server_.setAnswer("/cgi-bin/c4u.cgi", {feed(note("A", page(), "https://h/l")), 200, 500});
  controller_->checkForUpdates(true);
  progressButton()->click();
  EXPECT_FALSE(progress()->isVisible());
  ASSERT_TRUE(waitFor([&] { return handled_ == 1; }));
  EXPECT_TRUE(notificationShows());
}

TEST_F(UpdateCheck, SilentCheckThatFindsNothingShowsNoWindow) {
  answer(feed(""));
  check(false);
  EXPECT_FALSE(progress()->isVisible());
  EXPECT_FALSE(notificationShows());
  EXPECT_EQ(server_.requestLines().size(), 1);
}

TEST_F(UpdateCheck, NewNotificationShowsOnceThenRotates) {
  answer(feed(note("A", (server_.origin() + "/page").toUtf8(), "https://quova.test/landing")));
  server_.setAnswer("/page", {"<html><body><h1>Quova 9</h1><p>Now faster.</p></body></html>", 200, 0, false, "text/html"});
  check(true);
  ASSERT_TRUE(notificationShows());
  EXPECT_FALSE(progress()->isVisible());
  // The remote page comes through the same client.
  QTextBrowser* view = controller_->notificationWindow()->webView();
  ASSERT_TRUE(waitFor([&] { return view->toPlainText().contains("Quova 9"); }));
  EXPECT_EQ(actionButton()->text(), "Continue");
  qvtest::SaveScreens(controller_->notificationWindow(), "update-notification");
  EXPECT_EQ(UserDefaults::standard().stringForKey("updateLastDisplayedNID"), "A");
  actionButton()->click();
  EXPECT_EQ(opened_, QStringList{"https://quova.test/landing"});
  EXPECT_FALSE(notificationShows());
  // Shown before, it still comes back in turn.
  check(false);
  EXPECT_TRUE(notificationShows());
}

TEST_F(UpdateCheck, ResetNotificationShowsNothing) {
  answer(feed(note("A", page(), "https://h/l")));
  check(false);
  controller_->notificationWindow()->hide();
  answer(feed("<notification id=\"nid0\" expires=\"1\"/>"));
  check(true);
  EXPECT_FALSE(notificationShows());
  EXPECT_EQ(progressText(), "You are running the latest version of Quova");
  EXPECT_FALSE(UserDefaults::standard().contains("updateAllNotifications"));
}

TEST_F(UpdateCheck, OnlyWebPagesAreOpenedOrLoaded) {
  struct Case {
    QByteArray landing;
    QString opened;
  };
  const QString home = server_.origin() + "/home";
  const std::vector<Case> cases = {{"file:///usr/share/applications/x.desktop", home},
                                   {"quova-app://run", home},
                                   {"", home},
                                   {"http://quova.test/l", "http://quova.test/l"}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.landing.constData());
    opened_.clear();
    answer(feed(note("N" + QByteArray::number(n++), "file:///etc/passwd", c.landing)));
    check(false);
    ASSERT_TRUE(notificationShows());
    // A dialog page that is no web page gives the folder's own page.
    EXPECT_TRUE(controller_->contentURL().isLocalFile());
    EXPECT_TRUE(controller_->contentURL().path().endsWith("UpdateNotification/index.html"));
    EXPECT_FALSE(controller_->notificationWindow()->webView()->toPlainText().contains("root:"));
    actionButton()->click();
    EXPECT_EQ(opened_, QStringList{c.opened});
  }
}

TEST_F(UpdateCheck, SkipReArmsTheReminder) {
  Clock::setShared(&clock);
  answer(feed(note("A", page(), "https://h/l")));
  check(false);
  ASSERT_TRUE(notificationShows());
  controller_->notificationWindow()->findChild<QCheckBox*>("remindCheckBox")->setChecked(true);
  EXPECT_EQ(actionButton()->text(), "Skip");
  EXPECT_FALSE(controller_->isReminderArmed());
  actionButton()->click();
  EXPECT_TRUE(opened_.isEmpty());
  EXPECT_FALSE(notificationShows());
  EXPECT_TRUE(controller_->isReminderArmed());
  EXPECT_EQ(UserDefaults::standard().object("updateNextReminderTime").toDateTime(), clock.now().addSecs(86400));
  // Showing again starts without the reminder ticked.
  check(false);
  EXPECT_EQ(actionButton()->text(), "Continue");
}

TEST_F(UpdateCheck, ReminderFollowsTheStoredDate) {
  Clock::setShared(&clock);
  answer(feed(""));
  // Off: no timer, and the interval reads 2.
  UserDefaults::standard().setBool("prefsUpdateNotify", false);
  controller_->scheduleNextReminder();
  EXPECT_FALSE(controller_->isReminderArmed());
  EXPECT_EQ(UserDefaults::standard().integerForKey("updateShouldRemindTime"), 2);
  EXPECT_EQ(clock.pendingCount(), 0u);
  // Weekly: armed a week ahead, and it checks silently when it fires.
  controller_->setShouldRemindTime(1);
  controller_->scheduleNextReminder();
  EXPECT_TRUE(controller_->isReminderArmed());
  EXPECT_EQ(UserDefaults::standard().object("updateNextReminderTime").toDateTime(), clock.now().addSecs(604800));
  clock.advance(std::chrono::hours(24 * 7));
  ASSERT_TRUE(waitFor([&] { return handled_ == 1; }));
  EXPECT_EQ(server_.requestLines().size(), 1);
  EXPECT_FALSE(UserDefaults::standard().contains("updateNextReminderTime"));
  EXPECT_FALSE(progress()->isVisible());
  // A date that passed while the program was not running checks once at once.
  UserDefaults::standard().setObject("updateNextReminderTime", clock.now().addSecs(-60));
  controller_->scheduleNextReminder();
  ASSERT_TRUE(waitFor([&] { return handled_ == 2; }));
  EXPECT_EQ(server_.requestLines().size(), 2);
  EXPECT_FALSE(controller_->isReminderArmed());
  // A stored value that is no date counts as absent: a fresh date one interval ahead.
  UserDefaults::standard().setObject("updateNextReminderTime", "soon");
  controller_->scheduleNextReminder();
  EXPECT_TRUE(controller_->isReminderArmed());
  EXPECT_EQ(UserDefaults::standard().object("updateNextReminderTime").toDateTime(), clock.now().addSecs(604800));
}

}  // namespace
