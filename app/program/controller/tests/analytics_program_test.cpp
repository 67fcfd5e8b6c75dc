// The quova executable with the real usage-analytics library and a container page served on
// 127.0.0.1: the launch's event arrives with the product identifier; the quit's event arrives even when
// the quit comes while the launch's is still with the page, and the program ends about half a second
// after the page has sent it.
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
  qint64 endedAt = -1;
  QObject::connect(&quova, &QProcess::finished, [&endedAt] {
    QElapsedTimer now;
    now.start();
    endedAt = now.msecsSinceReference();
  });
  // At once, so the launch's event may still be with the page (its script returns only once this
  // server's answer reaches it): the quit's event then waits behind it.
  ::kill(static_cast<pid_t>(quova.processId()), SIGTERM);
  ASSERT_TRUE(waitFor([&] { return eventIndex(server, "application.closed") >= 0 || endedAt >= 0; }, 30000));
  // The page's script returns only after this server has answered, so the event is here before the
  // program can have ended.
  const int closed = eventIndex(server, "application.closed");
  ASSERT_GE(closed, 0) << "the quit's event was not sent before the program ended";
  ASSERT_TRUE(waitFor([&] { return endedAt >= 0; }, 30000));
  EXPECT_EQ(quova.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(quova.exitCode(), 0);
  // The half second after the last event (a coarse timer may fire a little early), then the program's
  // own ending.
  const qint64 ms = endedAt - server.events[closed].answeredAt;
  EXPECT_GE(ms, 450);
  EXPECT_LT(ms, 5000);
  std::printf("ended %lld ms after the quit's event was answered\n", static_cast<long long>(ms));
}
