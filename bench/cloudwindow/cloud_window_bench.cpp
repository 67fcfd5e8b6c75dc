// The archive window's cloud commands over an rclone local remote (an alias over a folder, as a Dropbox
// account), offscreen, in turns with their peers in the same run:
//   - opening the remote's archive BIG in a window (download, record, cache, load) until its rows are
//     painted, beside `rclone copyto` of the file plus `qvtool list` of it;
//   - unzipping every member of MANY into a new folder of the remote (extraction into a work folder,
//     then the upload) until the upload has ended, beside `qvtool extract` plus `rclone copy`;
//   - the same unzip into a folder of a local-folder account (kept in LOCAL_DIR, beside REMOTE_DIR),
//     beside `qvtool extract` plus `cp -r`.
// Prints the best of each and their ratios (target 1.3 or less) and the main thread's worst gap during
// the window's runs (a 10 ms timer's; limit 50 ms).
//   qv_cloud_window_bench REMOTE REMOTE_DIR BIG MANY QVTOOL START [RUNS]
// START is a small local archive the first window shows before the cloud archive replaces it.
#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

#include "../window/AnsweringPrompter.h"
#include "../window/MainLoopProbe.h"
#include "core/cloud/QXPickerItem.h"
#include "core/cloud/RecentCloudFilesStore.h"
#include "core/documents/QXLoadOperation.h"
#include "core/documents/QXZipArchive.h"
#include "core/window/ArchiveCloudDownloads.h"
#include "core/window/ArchiveCloudService.h"
#include "core/window/QXZipArchiveViewController.h"
#include "platform/NotificationCenter.h"
#include "platform/Prompter.h"
#include "platform/UserDefaults.h"
#include "stratoline/CloudServiceFactory.h"
#include "stratoline/LocalFolderService.h"
#include "ui/window/QXZipArchiveWindow.h"

using namespace quova;
using quova::bench::AnsweringPrompter;
using quova::bench::StallProbe;
using quova::bench::waitUntil;

namespace {

// Runs the commands one after the other; their milliseconds, or a negative number when one failed.
double timedCommands(const QList<QStringList>& commands) {
  QElapsedTimer t;
  t.start();
  for (const QStringList& c : commands) {
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(c.first(), c.mid(1));
    p.waitForFinished(-1);
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
      std::fprintf(stderr, "%s failed: %s\n", qPrintable(c.join(' ')), p.readAllStandardError().constData());
      return -1;
    }
  }
  return t.nsecsElapsed() / 1e6;
}

std::optional<PickerItemRef> childNamed(const PickerItemRef& folder, const QString& name) {
  std::optional<PickerItemRef> found;
  bool listed = false;
  folder.reloadChildren([&](QList<PickerItemRef> items, QString) {
    for (const PickerItemRef& i : items)
      if (i.name() == name) found = i;
    listed = true;
  });
  waitUntil([&] { return listed; });
  return found;
}

// A window over a loaded local archive.
struct Window {
  QXZipArchive doc;
  std::unique_ptr<QXZipArchiveWindow> window;
  explicit Window(const QString& file) {
    doc.readFromFile(file, "zip", nullptr);
    auto load = std::make_shared<QXLoadOperation>(&doc);
    doc.performOperation(load);
    window = std::make_unique<QXZipArchiveWindow>(&doc);
    window->resize(1200, 760);
    window->show();
    waitUntil([&] { return load->isFinished() && !doc.isBusy(); });
    window->archiveViewController()->updateView();
  }
  ~Window() {
    waitUntil([&] { return !doc.isBusy(); });
    window.reset();
    QCoreApplication::processEvents();
  }
  QXZipArchiveViewController* vc() const { return window->archiveViewController(); }
  int shownRows() const {
    QAbstractItemView* view = window->contentView(vc()->viewType());
    return view && view->model() ? view->model()->rowCount() : 0;
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 7) {
    std::fprintf(stderr, "usage: qv_cloud_window_bench REMOTE REMOTE_DIR BIG MANY QVTOOL START [RUNS]\n");
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const QString remote = QString::fromLocal8Bit(argv[1]);
  const QString remoteDir = QString::fromLocal8Bit(argv[2]);
  const QString big = QString::fromLocal8Bit(argv[3]);
  const QString many = QString::fromLocal8Bit(argv[4]);
  const QString qvtool = QString::fromLocal8Bit(argv[5]);
  const QString start = QString::fromLocal8Bit(argv[6]);
  const int runs = argc > 7 ? std::max(1, atoi(argv[7])) : 3;
  UserDefaults::setStandard(std::make_unique<UserDefaults>(QString()));
  AnsweringPrompter prompter;
  Prompter::setShared(&prompter);
  QXZipArchiveWindow::setPlacementSettleTime(0);
  RecentCloudFilesStore::install();
  Stratoline::CloudServiceFactory::setRemoteTypeForTesting(Stratoline::CloudKind::Dropbox, "alias");
  auto service = Stratoline::CloudServiceFactory::newService(Stratoline::CloudKind::Dropbox, remote.toStdString());
  if (!service || !service->isLogin()) {
    std::fprintf(stderr, "the remote %s cannot be used\n", qPrintable(remote));
    return 1;
  }
  const PickerItemRef root = PickerItemRef::initWithCloudService(service);
  const QString localDir = QFileInfo(remoteDir).absolutePath() + "/local-account";
  Stratoline::LocalFolderService::Options localOptions;
  localOptions.accountFolder = localDir.toStdString();
  localOptions.accountIdentifier = "bench@local";
  localOptions.kindName = "Dropbox";
  const auto localService = Stratoline::LocalFolderService::create(localOptions);
  const PickerItemRef localRoot = PickerItemRef::initWithCloudService(localService);
  const std::optional<PickerItemRef> bigItem = childNamed(root, big);
  if (!bigItem) {
    std::fprintf(stderr, "the remote has no %s\n", qPrintable(big));
    return 1;
  }
  QTemporaryDir peer;
  int uploads = 0;
  const auto watch = NotificationCenter::defaultCenter().addObserver(
      "QXRefreshExpandedViewAfterZipFileNotification", [&](const Notification&) { ++uploads; });

  double bestOpen = 1e18, bestOpenPeer = 1e18, bestUnzip = 1e18, bestUnzipPeer = 1e18, bestLocal = 1e18,
         bestLocalPeer = 1e18;
  qint64 worstGap = 0;
  int rows = 0;
  bool failed = false;
  Window unzipWindow(many);
  for (int i = 0; i < runs && !failed; ++i) {
    // Opening the cloud archive into a window.
    {
      Window w(start);
      StallProbe probe;
      probe.start();
      QElapsedTimer t;
      t.start();
      ArchiveCloudDownloads::downloadAndAddCloudItemsWithPickerWindowController(w.vc(), nullptr, {*bigItem}, true, {});
      waitUntil([&] {
        return w.doc.filePath().endsWith("/" + big) && w.doc.isCloudFile.load() && !w.doc.isBusy() && w.shownRows() > 0;
      });
      QCoreApplication::processEvents();
      w.window->contentView(w.vc()->viewType())->viewport()->repaint();
      bestOpen = std::min(bestOpen, t.nsecsElapsed() / 1e6);
      worstGap = std::max(worstGap, probe.stop());
      rows = w.shownRows();
    }
    const QString copy = peer.filePath(big);
    const double openPeer = timedCommands({{"rclone", "copyto", remote + ":" + big, copy}, {qvtool, "list", copy}});
    QFile::remove(copy);
    if (openPeer < 0) failed = true;
    bestOpenPeer = std::min(bestOpenPeer, openPeer);

    // Unzipping into a new cloud folder.
    const QString into = QString("unzip%1").arg(i);
    QDir().mkpath(remoteDir + "/" + into);
    const std::optional<PickerItemRef> folder = childNamed(root, into);
    if (!folder) {
      std::fprintf(stderr, "the folder %s did not list\n", qPrintable(into));
      return 1;
    }
    {
      const int before = uploads;
      StallProbe probe;
      probe.start();
      QElapsedTimer t;
      t.start();
      unzipWindow.vc()->extractFilesToCloudFolder(unzipWindow.doc.rootFolder()->children(), *folder);
      waitUntil([&] { return uploads > before && !unzipWindow.doc.isBusy(); });
      bestUnzip = std::min(bestUnzip, t.nsecsElapsed() / 1e6);
      worstGap = std::max(worstGap, probe.stop());
    }
    const QString out = peer.filePath("out");
    const double unzipPeer =
        timedCommands({{qvtool, "extract", many, out}, {"rclone", "copy", out, remote + ":peer" + QString::number(i)}});
    if (unzipPeer < 0) failed = true;
    bestUnzipPeer = std::min(bestUnzipPeer, unzipPeer);
    QDir(out).removeRecursively();
    QDir(remoteDir + "/" + into).removeRecursively();
    QDir(remoteDir + "/peer" + QString::number(i)).removeRecursively();

    // Unzipping into a new folder of the local-folder account.
    QDir().mkpath(localDir + "/" + into);
    const std::optional<PickerItemRef> localFolder = childNamed(localRoot, into);
    if (!localFolder) {
      std::fprintf(stderr, "the local account's folder %s did not list\n", qPrintable(into));
      return 1;
    }
    {
      const int before = uploads;
      StallProbe probe;
      probe.start();
      QElapsedTimer t;
      t.start();
      unzipWindow.vc()->extractFilesToCloudFolder(unzipWindow.doc.rootFolder()->children(), *localFolder);
      waitUntil([&] { return uploads > before && !unzipWindow.doc.isBusy(); });
      bestLocal = std::min(bestLocal, t.nsecsElapsed() / 1e6);
      worstGap = std::max(worstGap, probe.stop());
    }
    const QString localPeer = localDir + "/peer" + QString::number(i);
    const double localPeerTime = timedCommands({{qvtool, "extract", many, out}, {"cp", "-r", out, localPeer}});
    if (localPeerTime < 0) failed = true;
    bestLocalPeer = std::min(bestLocalPeer, localPeerTime);
    QDir(out).removeRecursively();
    QDir(localDir + "/" + into).removeRecursively();
    QDir(localPeer).removeRecursively();
    // The window's cached copies and work folders.
    QDir(ArchiveCloudService::pickerTempFolder()).removeRecursively();
  }
  NotificationCenter::defaultCenter().removeObservation(watch);
  if (failed) return 1;
  const double openRatio = bestOpen / bestOpenPeer, unzipRatio = bestUnzip / bestUnzipPeer,
               localRatio = bestLocal / bestLocalPeer;
  const bool ok = openRatio <= 1.3 && unzipRatio <= 1.3 && localRatio <= 1.3 && worstGap <= 50;
  std::printf("open from the cloud until shown: %.1f ms (%d rows)\nrclone copyto + qvtool list:     %.1f ms\n"
              "ratio %.3f (target 1.3)\n",
              bestOpen, rows, bestOpenPeer, openRatio);
  std::printf("unzip into a cloud folder:       %.1f ms\nqvtool extract + rclone copy:    %.1f ms\nratio %.3f (target 1.3)\n",
              bestUnzip, bestUnzipPeer, unzipRatio);
  std::printf("unzip into a local-folder account: %.1f ms\nqvtool extract + cp -r:            %.1f ms\nratio %.3f (target 1.3)\n",
              bestLocal, bestLocalPeer, localRatio);
  std::printf("worst main-thread gap: %lld ms (limit 50 ms)\n%s\n", (long long)worstGap, ok ? "met" : "MISSED");
  Stratoline::CloudServiceFactory::stopRclone();
  Prompter::setShared(nullptr);
  return ok ? 0 : 1;
}
