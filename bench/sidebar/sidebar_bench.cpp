// Times reopening a recent cloud archive from an archive window's sidebar, offscreen: a local-folder
// "Dropbox" account of FOLDERS folders whose every answer comes DELAY ms late, the archive two folders
// deep. The sidebar's passes (the first asks the files pane to list the archive's folder, the files
// pane's signal starts the next) run until the archive is handed to the download; beside it, a plain
// walk lists the account's top folder and the two folders down to the archive. Prints the passes, both
// times and the main thread's longest gap (a 5 ms timer's).
//   qv_sidebar_bench ARCHIVE ACCOUNT_FOLDER FOLDERS DELAY_MS
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <cstdio>

#include "../window/MainLoopProbe.h"
#include "base/shell/TemporaryFolders.h"
#include "core/cloud/QXPickerItem.h"
#include "core/cloud/QXSingletonCloudServiceDictionary.h"
#include "core/cloud/RecentCloudFiles.h"
#include "core/documents/QXLoadOperation.h"
#include "core/documents/QXZipArchive.h"
#include "core/sidebar/QXSourceListViewController.h"
#include "core/window/WindowHost.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "program/controller/cloud/PickerItemNode.h"
#include "stratoline/LocalFolderService.h"
#include "ui/sidebar/QXSourceListOutlineView.h"
#include "ui/window/QXZipArchiveWindow.h"

using namespace quova;
using quova::bench::StallProbe;
using quova::bench::waitUntil;

namespace {

class BenchWindowHost final : public WindowHost {
 public:
  std::shared_ptr<QXBaseNode> cloudRootNode(const std::shared_ptr<Stratoline::CloudService>& s) override {
    return PickerItemNode::make(PickerItemRef::initWithCloudService(s));
  }
  bool checkInternetConnect() override { return true; }
};

// Lists the item's folder; the child of that name.
PickerItemRef childNamed(const PickerItemRef& folder, const QString& name) {
  bool done = false;
  PickerItemRef found;
  folder.reloadChildren([&](QList<PickerItemRef> children, QString) {
    for (const auto& c : children)
      if (c.name() == name) found = c;
    done = true;
  });
  waitUntil([&] { return done; });
  return found;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (argc != 5) {
    std::fprintf(stderr, "usage: qv_sidebar_bench ARCHIVE ACCOUNT_FOLDER FOLDERS DELAY_MS\n");
    return 2;
  }
  const QString archive = QString::fromLocal8Bit(argv[1]), folder = QString::fromLocal8Bit(argv[2]);
  const int folders = std::atoi(argv[3]), delay = std::atoi(argv[4]);
  UserDefaults::setStandard(std::make_unique<UserDefaults>(QString()));
  Stratoline::LocalFolderService::Options o;
  o.accountFolder = folder.toStdString();
  o.accountIdentifier = "bench";
  o.kindName = "Dropbox";
  auto service = Stratoline::LocalFolderService::create(o);
  auto& registry = QXSingletonCloudServiceDictionary::getInstance();
  registry.multicloudServiceDictionary().insert("bench", service);
  registry.addCloudAccountIdentifier("bench", "Dropbox", "bench@localhost");
  QCoreApplication::processEvents();

  // The archive's and its folder's ids, found before the clock starts.
  const QString middle = QString("folder%1").arg(folders / 2, 5, 10, QChar('0'));
  const PickerItemRef root = PickerItemRef::initWithCloudService(service);
  const PickerItemRef sub = childNamed(childNamed(root, middle), "sub");
  const PickerItemRef zip = childNamed(sub, "r.zip");
  if (zip.entryId().isEmpty()) {
    std::fprintf(stderr, "no %s/sub/r.zip in the account\n", qPrintable(middle));
    return 1;
  }
  service->setDelay(std::chrono::milliseconds(delay));

  QElapsedTimer walk;
  walk.start();
  const QString found = childNamed(childNamed(childNamed(root, middle), "sub"), "r.zip").entryId();
  const double walkMs = walk.nsecsElapsed() / 1e6;

  const QString copy = TemporaryFolders::directory() + "/PickerDownloadAndUploadSubFolder/1/Dropbox/r.zip";
  QDir().mkpath(QFileInfo(copy).path());
  QFile::copy(archive, copy);
  RecentCloudFiles::setRecords({QVariantMap{{zip.entryId(), QStringList{"Dropbox", QUrl::fromLocalFile(copy).toString(),
                                                                         "bench@localhost", "NewDownload", sub.entryId()}}}});
  QXZipArchive doc;
  if (!doc.readFromFile(archive, "zip", nullptr)) return 1;
  auto load = std::make_shared<QXLoadOperation>(&doc);
  doc.performOperation(load);
  waitUntil([&] { return load->isFinished(); });
  auto collaborators = std::make_shared<BenchWindowHost>();
  QXZipArchiveWindow window(&doc, collaborators);
  window.resize(1100, 640);
  window.show();
  QCoreApplication::processEvents();
  // The found item stops here, before its download.
  NodePtr downloaded;
  window.sourceViewController()->host().downloadAndOpenCloudItem = [&](const NodePtr& item) { downloaded = item; };

  int passes = 1;
  NotificationCenter::defaultCenter().addObserver("StartDownloadRecentCloudFile", [&](const Notification&) { ++passes; }, &passes);
  StallProbe probe(5);
  probe.start();
  QElapsedTimer reopen;
  reopen.start();
  window.sourceOutlineView()->clickRow({"Recent Zip Files", 0});
  waitUntil([&] { return downloaded != nullptr; });
  const double reopenMs = reopen.nsecsElapsed() / 1e6;
  const qint64 stall = probe.stop();
  NotificationCenter::defaultCenter().removeObserver(&passes);
  const bool same = downloaded->cloudEntryId() == zip.entryId() && found == zip.entryId();
  std::printf("account of %d folders, %d ms per answer: reopened in %d passes, %.1f ms; plain walk %.1f ms "
              "(ratio %.2f); worst main-thread stall %lld ms (50 ms)%s\n",
              folders, delay, passes, reopenMs, walkMs, reopenMs / walkMs, static_cast<long long>(stall),
              same ? "" : "; WRONG ITEM");
  window.close();
  return same && stall <= 50 ? 0 : 1;
}
