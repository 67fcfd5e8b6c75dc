// A menu update check against a loopback update host that answers after 5 s: the main thread's worst
// stall while the progress window waits (it must stay under 50 ms, as the fetch runs on the fetch
// queue), and the check's time beside curl fetching the same page, with their ratio.
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

#include "platform/OperationQueue.h"
#include "platform/UserDefaults.h"
#include "testsupport/LoopbackHttpServer.h"
#include "ui/updates/QXUpdateNotificationController.h"
#include "window/MainLoopProbe.h"

using namespace quova;

int main(int argc, char** argv) {
  QTemporaryDir home;
  qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  qvtest::LoopbackHttpServer server;
  server.setAnswer("/cgi-bin/c4u.cgi", {"<!-- c4u -->\n<c4u></c4u>", 200, 5000});
  OperationQueue queue;
  QXUpdateNotificationController updates([&queue]() -> OperationQueue& { return queue; }, [] { return QString("SGY3"); });
  UserDefaults::standard().setObject("updateHostURL", server.origin());
  bool handled = false;
  QObject::connect(&updates, &QXUpdateNotificationController::checkHandled, [&] { handled = true; });

  // The windows' first showing (fonts, style) is not the check's: the window is shown once before.
  updates.progressWindow()->show();
  QCoreApplication::processEvents();
  updates.progressWindow()->hide();

  bench::StallProbe probe;
  QElapsedTimer clock;
  probe.start();
  clock.start();
  updates.checkForUpdates(true);
  const qint64 startMs = clock.elapsed();
  bench::waitUntil([&] { return handled; });
  const qint64 checkMs = clock.elapsed();
  const qint64 stall = probe.stop();
  const QString text = updates.progressWindow()->findChild<QLabel*>("alertText")->text();

  // The peer: curl fetching the same page from the same host.
  QProcess curl;
  QElapsedTimer peerClock;
  peerClock.start();
  curl.start("curl", {"-s", "-o", "/dev/null", server.origin() + "/cgi-bin/c4u.cgi"});
  bench::waitUntil([&] { return curl.state() == QProcess::NotRunning; });
  const qint64 peerMs = peerClock.elapsed();

  std::printf("update check: %lld ms (%s; started in %lld ms), worst main-thread stall %lld ms (limit 50)\n",
              static_cast<long long>(checkMs), text.toUtf8().constData(), static_cast<long long>(startMs),
              static_cast<long long>(stall));
  std::printf("curl: %lld ms, ratio %.2f\n", static_cast<long long>(peerMs), peerMs > 0 ? double(checkMs) / peerMs : 0.0);
  return stall <= 50 ? 0 : 1;
}
