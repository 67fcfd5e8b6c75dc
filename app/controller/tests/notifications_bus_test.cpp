// One notification round trip on the session bus (CTest runs this program under dbus-run-session): a
// duplicate finder's notification is posted to a fake org.freedesktop.Notifications server, the server
// reports a click, the task's results open and the notification is closed.
#include <QDBusConnection>
#include <QTest>
#include <thread>

#include "platform/DesktopNotifications.h"
#include "controller/AppMenuActions.h"
#include "controller/tests/RecordingToolServices.h"
#include "controller/tests/ShellFixture.h"

using namespace quova;

class FakeNotificationServer : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

 public:
  QStringList calls;

 public slots:
  uint Notify(const QString&, uint, const QString&, const QString& summary, const QString&, const QStringList& actions,
              const QVariantMap&, int) {
    calls << "Notify " + summary + " [" + actions.join(",") + "]";
    return 7;
  }
  void CloseNotification(uint id) { calls << QString("Close %1").arg(id); }

 signals:
  void ActionInvoked(uint id, const QString& action);
};

namespace {

class SessionBus : public qvtest::ShellFixture {};

}  // namespace

TEST_F(SessionBus, ANotificationClickComesBackAndOpensTheResults) {
  if (qEnvironmentVariable("QV_TEST_SESSION_BUS") != "1") GTEST_SKIP() << "no session bus (run under dbus-run-session)";
  QDBusConnection server = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "server");
  ASSERT_TRUE(server.isConnected());
  FakeNotificationServer fake;
  ASSERT_TRUE(server.registerObject("/org/freedesktop/Notifications", &fake,
                                    QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));
  ASSERT_TRUE(server.registerService("org.freedesktop.Notifications"));

  RecordingToolServices tools;
  ToolServices::setShared(&tools);
  makeDelegate();
  BusDesktopNotifications bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, "client"));
  delegate->menuActions()->listenTo(bus);
  const QString task = makeFile("a+3/t.qdff", "task");
  tools.duplicateGroups[task] = 1;

  // The server answers from this thread's event loop, so the blocking post runs on another thread.
  std::atomic<bool> posted = false;
  std::thread t([&] { bus.post({task + "+3", "Duplicate File Finder", "1 group of duplicates", {"default", "Show"}}), posted = true; });
  ASSERT_TRUE(QTest::qWaitFor([&] { return posted.load(); }, 10000));
  t.join();
  ASSERT_EQ(fake.calls, QStringList{"Notify Duplicate File Finder [default,Show]"});

  emit fake.ActionInvoked(7, "default");
  ASSERT_TRUE(QTest::qWaitFor([&] { return tools.calls.size() == 2; }, 10000));
  EXPECT_EQ(tools.calls.last(), "duplicateFinderResults initWithOperation " + task + " beginModalSession");
  ASSERT_TRUE(QTest::qWaitFor([&] { return fake.calls.size() == 2; }, 10000));
  EXPECT_EQ(fake.calls.last(), "Close 7");
  delegate.reset();
  ToolServices::setShared(nullptr);
  QDBusConnection::disconnectFromBus("server");
  QDBusConnection::disconnectFromBus("client");
}

#include "notifications_bus_test.moc"
