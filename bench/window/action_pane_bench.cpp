// Times the action pane's Apply to All on an archive of photos, offscreen, with the program's picture
// tools installed: the photo-size option (at its default size) and the watermark ticked, from the click until
// the archive has been rewritten, with the worst gap of a 10 ms timer on the main thread meanwhile
// (limit 50 ms). The archive is rewritten in place.
//   qv_action_pane_bench ARCHIVE
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <cstdio>

#include "AnsweringPrompter.h"
#include "MainLoopProbe.h"
#include "core/documents/QXLoadOperation.h"
#include "core/documents/QXZipArchive.h"
#include "core/sharing/PictureStepsInstaller.h"
#include "core/window/QXZipArchiveViewController.h"
#include "platform/Prompter.h"
#include "platform/UserDefaults.h"
#include "ui/window/QXActionPaneViewController.h"
#include "ui/window/QXZipArchiveWindow.h"

using namespace quova;
using quova::bench::AnsweringPrompter;
using quova::bench::StallProbe;

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: qv_action_pane_bench ARCHIVE\n");
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const QString archive = QString::fromLocal8Bit(argv[1]);
  UserDefaults::setStandard(std::make_unique<UserDefaults>(QString()));
  AnsweringPrompter prompter;
  Prompter::setShared(&prompter);
  installPictureSteps();
  QXZipArchiveWindow::setPlacementSettleTime(0);

  QXZipArchive doc;
  doc.readFromFile(archive, "zip", nullptr);
  auto load = std::make_shared<QXLoadOperation>(&doc);
  doc.performOperation(load);
  QXZipArchiveWindow window(&doc);
  window.resize(1200, 760);
  window.show();
  bench::waitUntil([&] { return load->isFinished() && !doc.isBusy(); });
  window.archiveViewController()->updateView();
  QXActionPaneViewController* pane = window.actionPaneViewController();
  pane->resizePhotosCheckBox()->click();
  pane->addWatermarkCheckBox()->click();
  QCoreApplication::processEvents();

  StallProbe probe;
  probe.start();
  QElapsedTimer t;
  t.start();
  pane->applyAllButton()->click();
  bench::waitUntil([&] { return !doc.isBusy() && !doc.isInApplyAll; });
  const double ms = t.nsecsElapsed() / 1e6;
  const qint64 worst = probe.stop();
  std::printf("apply to all (photo size and watermark): %.1f ms\n", ms);
  std::printf("worst main-thread gap: %lld ms (limit 50 ms)\n%s\n", (long long)worst, worst <= 50 ? "met" : "MISSED");
  Prompter::setShared(nullptr);
  return worst <= 50 ? 0 : 1;
}
