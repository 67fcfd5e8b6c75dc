// One notification round trip on the session bus (CTest runs this program under dbus-run-session): a
// duplicate finder's notification is posted to a fake org.freedesktop.Notifications server, the server
// reports a click, the task's results open and the notification is closed.
#include <QDBusConnection>
#include <QTest>
#include <thread>

#include "platform/DesktopNotifications.h"
#include "program/controller/AppMenuActions.h"
#include "program/controller/tests/ShellFixture.h"
#include "testsupport/doubles/FakeNotificationServer.h"
#include "testsupport/doubles/RecordingToolHost.h"

using namespace quova;

namespace {

class SessionBus : public qvtest::ShellFixture {};

}  // namespace

TEST_F(SessionBus, ANotificationClickComesBackAndOpensTheResults) {
  if (qEnvironmentVariable("QV_TEST_SESSION_BUS") != "1") GTEST_SKIP() << "no session bus (run under dbus-run-session)";
  QDBusConnection server = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "server");
  ASSERT_TRUE(server.isConnected());
  FakeNotificationServer fake;
  fake.next = 6;  // its first notification is 7
  ASSERT_TRUE(server.registerObject("/org/freedesktop/Notifications", &fake,
                                    QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));
  ASSERT_TRUE(server.registerService("org.freedesktop.Notifications"));

  RecordingToolHost tools;
  ToolHost::setShared(&tools);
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
  ASSERT_EQ(fake.calls, QStringList{"Notify Quova 0 quova Duplicate File Finder 1 group of duplicates [default,Show]"});

  emit fake.ActionInvoked(7, "default");
  ASSERT_TRUE(QTest::qWaitFor([&] { return tools.calls.size() == 2; }, 10000));
  EXPECT_EQ(tools.calls.last(), "duplicateFinderResults initWithOperation " + task + " beginModalSession");
  ASSERT_TRUE(QTest::qWaitFor([&] { return fake.calls.size() == 2; }, 10000));
  EXPECT_EQ(fake.calls.last(), "Close 7");
  delegate.reset();
  ToolHost::setShared(nullptr);
  QDBusConnection::disconnectFromBus("server");
  QDBusConnection::disconnectFromBus("client");
}

