// Desktop notifications and the file manager's reveal over a private session bus (dbus-daemon), with
// this test serving org.freedesktop.Notifications and org.freedesktop.FileManager1 (and standing in for
// the desktop's URL opener); and the trash.
#include <gtest/gtest.h>
#include <signal.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include "platform/DesktopNotifications.h"
#include "platform/Workspace.h"
#include "testsupport/AppTestEnv.h"
#include "testsupport/doubles/FakeFileManager.h"
#include "testsupport/doubles/FakeNotificationServer.h"

using namespace quova;

namespace {

class PrivateBus : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("command -v dbus-daemon >/dev/null") != 0) GTEST_SKIP() << "dbus-daemon missing";
    QProcess daemon;
    daemon.start("dbus-daemon", {"--session", "--fork", "--print-address=1", "--print-pid=1"});
    ASSERT_TRUE(daemon.waitForFinished(10000));
    const QStringList out = QString::fromUtf8(daemon.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(out.size(), 2) << daemon.readAllStandardError().toStdString();
    address = out[0];
    pid = out[1].toInt();
  }
  void TearDown() override {
    QDBusConnection::disconnectFromBus("server");
    QDBusConnection::disconnectFromBus("client");
    if (pid > 0) ::kill(pid, SIGTERM);
  }
  QString address;
  int pid = 0;
};

}  // namespace

TEST_F(PrivateBus, NotificationsArePostedReplacedWithdrawnAndAnswered) {
  QDBusConnection server = QDBusConnection::connectToBus(address, "server");
  ASSERT_TRUE(server.isConnected());
  FakeNotificationServer fake;
  ASSERT_TRUE(server.registerObject("/org/freedesktop/Notifications", &fake, QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));
  ASSERT_TRUE(server.registerService("org.freedesktop.Notifications"));

  BusDesktopNotifications client(QDBusConnection::connectToBus(address, "client"));
  QSignalSpy actions(&client, &DesktopNotifications::actionInvoked);
  bool posted = false;
  // The server answers from this thread's event loop, so the blocking call runs on another thread.
  auto postFromThread = [&](const DesktopNotification& n) {
    std::thread t([&] { posted = client.post(n); });
    while (!posted) QTest::qWait(5);
    t.join();
  };
  postFromThread({"/jobs/a.bgt+1", "Duplicate finder", "3 duplicates found", {"default", "Show"}});
  ASSERT_EQ(fake.calls.size(), 1);
  EXPECT_EQ(fake.calls[0], "Notify Quova 0 quova Duplicate finder 3 duplicates found [default,Show]");
  posted = false;
  postFromThread({"/jobs/a.bgt+1", "Duplicate finder", "4 duplicates found", {}});
  EXPECT_EQ(fake.calls[1], "Notify Quova 42 quova Duplicate finder 4 duplicates found []");

  emit fake.ActionInvoked(42, "default");
  emit fake.ActionInvoked(7, "default");  // not ours
  ASSERT_TRUE(QTest::qWaitFor([&] { return actions.count() >= 1; }, 5000));
  QTest::qWait(50);
  ASSERT_EQ(actions.count(), 1);
  EXPECT_EQ(actions.at(0).at(0).toString(), "/jobs/a.bgt+1");
  EXPECT_EQ(actions.at(0).at(1).toString(), "default");

  client.withdraw("/jobs/a.bgt+1");
  ASSERT_TRUE(QTest::qWaitFor([&] { return fake.calls.size() == 3; }, 5000));
  EXPECT_EQ(fake.calls[2], "Close 42");
}

// A body holds names as they are; a server that shows markup in bodies gets it escaped, so a task named as
// a link shows as those characters there too.
TEST_F(PrivateBus, ABodyIsEscapedForAServerThatReadsMarkup) {
  const QString name = "No files found in your '<a href=\"smb:evil.example\">CLICK ME' search.";
  for (const bool markup : {false, true}) {
    SCOPED_TRACE(markup);
    QDBusConnection server = QDBusConnection::connectToBus(address, "server");
    FakeNotificationServer fake;
    if (markup) fake.capabilities << "body-markup" << "body-hyperlinks";
    ASSERT_TRUE(server.registerObject("/org/freedesktop/Notifications", &fake, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(server.registerService("org.freedesktop.Notifications"));
    {
      BusDesktopNotifications client(QDBusConnection::connectToBus(address, "client"));
      bool posted = false;
      std::thread t([&] { posted = client.post({"/tasks/t.bgt+1", "Quova", name, {}}); });
      while (!posted) QTest::qWait(5);
      t.join();
    }
    ASSERT_EQ(fake.calls.size(), 1);
    EXPECT_EQ(fake.calls[0], "Notify Quova 0 quova Quova " + (markup ? name.toHtmlEscaped() : name) + " []");
    server.unregisterService("org.freedesktop.Notifications");
    server.unregisterObject("/org/freedesktop/Notifications");
    QDBusConnection::disconnectFromBus("server");
    QDBusConnection::disconnectFromBus("client");
  }
}

// Takes the URLs QDesktopServices::openUrl is given for file: (the reveal's fallback) instead of a desktop,
// for as long as it lives.
class OpenedUrls : public QObject {
  Q_OBJECT

 public:
  OpenedUrls() { QDesktopServices::setUrlHandler("file", this, "open"); }
  ~OpenedUrls() override { QDesktopServices::unsetUrlHandler("file"); }
  QList<QUrl> urls;

 public slots:
  void open(const QUrl& url) { urls << url; }
};

// The server answers from this thread's event loop: a call that waited for the answer would stall until
// its timeout, so the reveal must return before the file manager has seen it.
TEST_F(PrivateBus, RevealAsksTheFileManagerWithoutWaitingForIt) {
  QDBusConnection server = QDBusConnection::connectToBus(address, "server");
  FakeFileManager fm;
  ASSERT_TRUE(server.registerObject("/org/freedesktop/FileManager1", &fm, QDBusConnection::ExportAllSlots));
  ASSERT_TRUE(server.registerService("org.freedesktop.FileManager1"));
  QDBusConnection client = QDBusConnection::connectToBus(address, "client");
  OpenedUrls opened;
  QElapsedTimer timer;
  timer.start();
  EXPECT_TRUE(Workspace::revealInFileManager({"/home/u/a b.zip", "/home/u/c.zip"}, client));
  EXPECT_LT(timer.elapsed(), 1000);
  EXPECT_TRUE(fm.shown.isEmpty());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !fm.shown.isEmpty(); }, 5000));
  EXPECT_EQ(fm.shown, (QStringList{"file:///home/u/a%20b.zip", "file:///home/u/c.zip"}));
  QTest::qWait(50);
  EXPECT_TRUE(opened.urls.isEmpty());
}

TEST_F(PrivateBus, RevealOpensTheFolderWhenNoFileManagerAnswers) {
  QDBusConnection client = QDBusConnection::connectToBus(address, "client");
  OpenedUrls opened;
  EXPECT_TRUE(Workspace::revealInFileManager({"/home/u/a b.zip"}, client));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !opened.urls.isEmpty(); }, 5000));
  EXPECT_EQ(opened.urls, (QList<QUrl>{QUrl::fromLocalFile("/home/u")}));
  EXPECT_FALSE(Workspace::revealInFileManager({}, client));
}

TEST(Workspace, MovingToTheTrashKeepsTheFileInTheUsersTrash) {
  const QString file = qvtest::TestRoot() + "/old.zip";
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("x");
  f.close();
  QString where;
  ASSERT_TRUE(Workspace::moveToTrash(file, &where));
  EXPECT_FALSE(QFile::exists(file));
  EXPECT_TRUE(QFile::exists(where));
  EXPECT_TRUE(where.startsWith(qEnvironmentVariable("XDG_DATA_HOME") + "/Trash/files/")) << where.toStdString();
  EXPECT_FALSE(Workspace::moveToTrash(qvtest::TestRoot() + "/missing.zip"));
}

#include "desktop_bus_test.moc"
