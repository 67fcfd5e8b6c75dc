// Copies a share link of a loaded Zip archive through the copy-link operation into a local-folder
// account posing as Dropbox: the share folder ("Linkora/yyyyMMdd HHmmss"), the upload on the
// document's queue, the lookup of the uploaded file and its link, handed to the main thread. Beside
// it, in turns in the same run, the peer moving the same bytes alone: cp of the archive into a folder
// of the same disk. Best of RUNS each; the main thread's worst gap while the share runs is printed
// with the ratio. Each run is of a changed archive (its time moved on), so none reuses a link.
//   qv_link_bench ZIP [RUNS]
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>

#include "../window/MainLoopProbe.h"
#include "LoadedArchive.h"
#include "PeerProcess.h"
#include "core/cloud/QXPickerItem.h"
#include "core/sharing/CloudShareFolders.h"
#include "core/sharing/QXPasteLinkOperation.h"
#include "platform/UserDefaults.h"
#include "stratoline/LocalFolderService.h"

using namespace quova;
using quova::bench::StallProbe;
using quova::bench::loadArchive;
using quova::bench::runPeer;
using quova::bench::waitUntil;

namespace {

// Waits for the next wall-clock second: a share folder is named by the second and reused within it.
void nextSecond() {
  const qint64 now = QDateTime::currentSecsSinceEpoch();
  while (QDateTime::currentSecsSinceEpoch() == now) QThread::msleep(20);
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: qv_link_bench ZIP [RUNS]\n");
    return 2;
  }
  UserDefaults::setStandard(std::make_unique<UserDefaults>(QString()));
  const QString zip = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
  const int runs = argc > 2 ? std::atoi(argv[2]) : 3;
  QTemporaryDir work(QFileInfo(zip).absolutePath() + "/link-XXXXXX");

  Stratoline::LocalFolderService::Options o;
  o.accountFolder = work.filePath("account").toStdString();
  o.accountIdentifier = "bench";
  o.kindName = "Dropbox";
  const auto account = Stratoline::LocalFolderService::create(o);

  QXZipArchive doc;
  if (!loadArchive(doc, zip)) return 1;

  double best = 1e300, bestPeer = 1e300;
  qint64 stall = 0;
  QFile archiveFile(zip);
  const auto peerRun = [&](int i) {
    const QString peerFolder = work.filePath(QString("peer%1").arg(i));
    QDir().mkpath(peerFolder);
    QElapsedTimer p;
    p.start();
    const bool ok = runPeer("cp", {zip, peerFolder + "/"});
    const double ms = double(p.nsecsElapsed()) / 1e6;
    QDir(peerFolder).removeRecursively();
    return ok ? ms : -1.0;
  };
  for (int i = 0; i < runs; ++i) {
    // Odd runs start with the peer, so neither side always reads the archive after the other.
    double peerMs = i % 2 ? peerRun(i) : 0;
    nextSecond();
    // A later time: the earlier run's upload is not the archive as it is now.
    if (!archiveFile.open(QIODevice::ReadWrite) ||
        !archiveFile.setFileTime(QDateTime::currentDateTime().addSecs(i + 1), QFileDevice::FileModificationTime)) {
      std::fprintf(stderr, "the archive's time cannot be set\n");
      return 1;
    }
    archiveFile.close();

    StallProbe probe;
    QElapsedTimer t;
    t.start();
    probe.start();
    std::optional<PickerItemRef> folder;
    bool folderDone = false;
    CloudShareFolders::shareFolder(account, [&](std::optional<PickerItemRef> item, QString error) {
      if (!item) std::fprintf(stderr, "no share folder: %s\n", qPrintable(error));
      folder = std::move(item);
      folderDone = true;
    });
    waitUntil([&] { return folderDone; });
    if (!folder) return 1;
    QString link;
    bool linked = false;
    auto op = std::make_shared<QXPasteLinkOperation>(&doc, nullptr, folder, QString(), [&](const PickerItemRef& file) {
      file.getLink([&](QString l) {
        link = l;
        linked = true;
      });
    });
    doc.performOperation(op);
    waitUntil([&] { return linked; });
    const double ms = double(t.nsecsElapsed()) / 1e6;
    stall = std::max(stall, probe.stop());
    waitUntil([&] { return !doc.isBusy(); });
    if (link.isEmpty() || !op->uploaded()) {
      std::fprintf(stderr, "no link came from an upload\n");
      return 1;
    }
    best = std::min(best, ms);

    if (i % 2 == 0) peerMs = peerRun(i);
    if (peerMs < 0) return 1;
    bestPeer = std::min(bestPeer, peerMs);
    std::fprintf(stderr, "run %d: %.1f ms, cp alone %.1f ms\n", i + 1, ms, peerMs);
    // The uploads' time folders go; the "Linkora" folder stays.
    const QDir shares(work.filePath("account/Linkora"));
    for (const QString& name : shares.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
      QDir(shares.filePath(name)).removeRecursively();
  }
  std::printf("copy link with upload: %.1f ms, cp alone %.1f ms, ratio %.2f, worst main-thread gap %lld ms\n", best,
              bestPeer, best / bestPeer, static_cast<long long>(stall));
  return 0;
}
