// The quova executable with the real usage-analytics library and a container page served on
// 127.0.0.1: the launch's event arrives with the product identifier, and the program ends about half a
// second after the quit's event.
#include <gtest/gtest.h>
#include <signal.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTest>
#include <cstdio>

#include "TestContainerServer.h"
#include "testsupport/AppTestEnv.h"

namespace {

bool waitFor(const std::function<bool()>& cond, int ms) {
  QElapsedTimer t;
  t.start();
  while (!cond()) {
    if (t.elapsed() > ms) return false;
    QTest::qWait(10);
  }
  return true;
}

int eventIndex(const TestContainerServer& server, const QByteArray& name) {
  for (int i = 0; i < server.events.size(); ++i)
    if (server.events[i].json.contains("\"" + name + "\"")) return i;
  return -1;
}

}  // namespace

TEST(AnalyticsProgram, LaunchAndQuitEventsReachTheContainerPage) {
  TestContainerServer server;
  const QString etc = qvtest::TestRoot() + "/etc";
  QDir().mkpath(etc);
  QFile ini(etc + "/tallyport.ini");
  ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
  ini.write("ONLINE_CONTAINER=http://127.0.0.1:" + QByteArray::number(server.Port()) + "/\nTRACKING_ENVIRONMENT=Test\n");
  ini.close();
  {
    QSettings settings(qvtest::TestRoot() + "/home/.config/Quova/Quova.ini", QSettings::IniFormat);
    settings.setValue("AnalyticsDoNotSend", false);
    settings.setValue("QuovaSystemConfigFolder", etc);
  }
  QProcess quova;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  // The web engine's own code trips the address sanitizer's allocator checks; ours is checked elsewhere.
  env.insert("ASAN_OPTIONS", "detect_leaks=0:new_delete_type_mismatch=0:alloc_dealloc_mismatch=0");
  env.insert("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox");
  quova.setProcessEnvironment(env);
  quova.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  quova.start(QString::fromUtf8(QV_BINARY_DIR) + "/bin/quova", {});
  ASSERT_TRUE(quova.waitForStarted());
  ASSERT_TRUE(waitFor([&] { return eventIndex(server, "application.launched") >= 0; }, 60000));
  const QByteArray launched = server.events[eventIndex(server, "application.launched")].json;
  EXPECT_TRUE(launched.contains("\"vid\":\"SGY3\"")) << launched.constData();
  EXPECT_TRUE(launched.contains("\"x-at\":\"SGY3\"")) << launched.constData();
  ::kill(static_cast<pid_t>(quova.processId()), SIGTERM);
  ASSERT_TRUE(waitFor([&] { return eventIndex(server, "application.closed") >= 0 || quova.state() == QProcess::NotRunning; },
                      30000));
  QElapsedTimer sinceClosed;
  sinceClosed.start();
  // On a loaded machine this process may read the event only after the program has ended: it was sent
  // before, so it still arrives, but the time to the end is then not the program's.
  const bool arrivedFirst = eventIndex(server, "application.closed") >= 0;
  if (!arrivedFirst) waitFor([&] { return eventIndex(server, "application.closed") >= 0; }, 5000);
  ASSERT_GE(eventIndex(server, "application.closed"), 0) << "the quit's event was not sent before the program ended";
  ASSERT_TRUE(waitFor([&] { return quova.state() == QProcess::NotRunning; }, 30000));
  EXPECT_EQ(quova.exitCode(), 0);
  if (!arrivedFirst) return;
  // The half-second wait after the last event, then the program's own ending.
  const qint64 ms = sinceClosed.elapsed();
  EXPECT_GE(ms, 200);
  EXPECT_LT(ms, 5000);
  std::printf("ended %lld ms after the quit's event arrived\n", static_cast<long long>(ms));
}
