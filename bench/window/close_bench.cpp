// Times closing an archive window, offscreen: the close checks up to their first prompt for a window
// with 1,000 copies of opened entries (the last one held, so every copy is looked at), and a burst of
// 200 resizes and moves, each keeping the frame; for each the worst gap of a 10 ms timer on the main
// thread (limit 50 ms).
//   qv_window_close_bench
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

#include "AnsweringPrompter.h"
#include "MainLoopProbe.h"
#include "core/documents/QXZipArchive.h"
#include "core/window/QXZipArchiveViewController.h"
#include "platform/Prompter.h"
#include "platform/UserDefaults.h"
#include "ui/window/QXZipArchiveWindow.h"

using namespace quova;
using quova::bench::AnsweringPrompter;
using quova::bench::StallProbe;

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  UserDefaults::setStandard(std::make_unique<UserDefaults>(QString()));
  AnsweringPrompter prompter;
  Prompter::setShared(&prompter);
  QXZipArchiveWindow::setPlacementSettleTime(0);
  QTemporaryDir dir;
  QXZipArchive doc;
  QXZipArchiveWindow window(&doc);
  window.resize(1000, 700);
  window.show();
  bench::waitUntil([&] { return window.isPlacementSettled(); });
  QXZipArchiveViewController* vc = window.archiveViewController();
  for (int i = 0; i < 1000; ++i) {
    const QString copy = dir.filePath(QString("copies/%1/entry %2.txt").arg(i % 20).arg(i));
    QDir().mkpath(QFileInfo(copy).path());
    QFile f(copy);
    f.open(QIODevice::WriteOnly);
    f.write("being edited");
    vc->addTemporaryOpenedFile(copy);
  }
  const QString held = dir.filePath("copies/held.txt");
  QDir().mkpath(held + "/inside");
  vc->addTemporaryOpenedFile(held);

  StallProbe probe;
  probe.start();
  QElapsedTimer t;
  t.start();
  bool asked = false;
  QTimer::singleShot(20, [&] {
    window.close();
    asked = true;
  });
  bench::waitUntil([&] { return asked; });
  const double chainMs = t.nsecsElapsed() / 1e6 - 20;
  QElapsedTimer after;
  after.start();
  bench::waitUntil([&] { return after.elapsed() > 30; });
  const qint64 chainStall = probe.stop();
  if (prompter.prompts != 1 || !window.isVisible()) {
    std::fprintf(stderr, "the held copy did not keep the window open\n");
    return 1;
  }

  probe.start();
  t.restart();
  for (int i = 0; i < 200; ++i) {
    window.resize(900 + (i % 50), 600 + (i % 40));
    window.move(20 + (i % 30), 20 + (i % 25));
    QCoreApplication::processEvents();
  }
  const double burstMs = t.nsecsElapsed() / 1e6;
  const qint64 burstStall = probe.stop();
  const bool ok = chainStall <= 50 && burstStall <= 50;
  std::printf("close checks over 1,000 copies: %.1f ms; resize burst of 200: %.1f ms\n", chainMs, burstMs);
  std::printf("worst main-thread gap: close checks %lld ms, resize burst %lld ms (limit 50 ms: %s)\n",
              (long long)chainStall, (long long)burstStall, ok ? "met" : "MISSED");
  Prompter::setShared(nullptr);
  return ok ? 0 : 1;
}
