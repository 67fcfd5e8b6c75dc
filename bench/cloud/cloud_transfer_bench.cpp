// Uploads FOLDER into the top folder of the rclone remote REMOTE through the upload operation, then
// downloads what arrived into BACK through the download operation, each on an operation queue while the
// main thread runs its loop. Prints the milliseconds of each, the files each moved and the main thread's
// worst gap (a 10 ms timer's).
//   qv_cloud_transfer_bench REMOTE FOLDER BACK
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <cstdio>

#include "../window/MainLoopProbe.h"
#include "core/transfers/QXDownloadFromCloudOperation.h"
#include "core/transfers/QXUploadToCloudOperation.h"
#include "platform/OperationQueue.h"
#include "platform/UserDefaults.h"
#include "stratoline/CloudServiceFactory.h"

using namespace quova;
using quova::bench::StallProbe;
using quova::bench::waitUntil;

namespace {

int filesBelow(const QString& folder) {
  int n = 0;
  QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) it.next(), ++n;
  return n;
}

// Runs the operation on a queue; its time in ms and the worst main-thread gap.
std::pair<double, qint64> timed(const std::shared_ptr<QXCloudServiceOperation>& op) {
  OperationQueue queue;
  StallProbe probe;
  QElapsedTimer t;
  probe.start();
  t.start();
  queue.addOperation(op);
  waitUntil([&] { return op->isFinished(); });
  const double ms = double(t.nsecsElapsed()) / 1e6;
  return {ms, probe.stop()};
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc < 4) {
    std::fprintf(stderr, "usage: qv_cloud_transfer_bench REMOTE FOLDER BACK\n");
    return 2;
  }
  UserDefaults::setStandard(std::make_unique<UserDefaults>(QString()));
  Stratoline::CloudServiceFactory::setRemoteTypeForTesting(Stratoline::CloudKind::Dropbox, "alias");
  auto service = Stratoline::CloudServiceFactory::newService(Stratoline::CloudKind::Dropbox, argv[1]);
  if (!service || !service->isLogin()) {
    std::fprintf(stderr, "the remote %s cannot be used\n", argv[1]);
    return 1;
  }
  const QString folder = QDir(QString::fromLocal8Bit(argv[2])).absolutePath();
  const QString back = QDir(QString::fromLocal8Bit(argv[3])).absolutePath();
  QDir().mkpath(back);

  auto up = std::make_shared<QXUploadToCloudOperation>(nullptr, QList<PickerItemRef>{PickerItemRef::initWithLocalPath(folder, true)},
                                                       PickerItemRef::initWithCloudService(service));
  up->setDisplayAlertOnError(false);
  up->setReplaceIfExist(true);
  const auto [upMs, upGap] = timed(up);
  if (!up->success()) {
    std::fprintf(stderr, "the upload failed (%lld items)\n", static_cast<long long>(up->failedItems().size()));
    return 1;
  }

  PickerItemRef uploaded;
  bool listed = false;
  PickerItemRef::initWithCloudService(service).reloadChildren([&](QList<PickerItemRef> items, QString) {
    for (const auto& i : items)
      if (i.name() == QDir(folder).dirName()) uploaded = i;
    listed = true;
  });
  waitUntil([&] { return listed; });
  auto down = std::make_shared<QXDownloadFromCloudOperation>(nullptr, QList<PickerItemRef>{uploaded}, back);
  down->setDisplayAlertOnError(false);
  const auto [downMs, downGap] = timed(down);
  if (!down->success()) {
    std::fprintf(stderr, "the download failed (%lld items)\n", static_cast<long long>(down->failedItems().size()));
    return 1;
  }
  std::printf("upload: %.1f ms, %d files, main thread's worst gap %lld ms\n", upMs, filesBelow(folder),
              static_cast<long long>(upGap));
  std::printf("download: %.1f ms, %d files, main thread's worst gap %lld ms\n", downMs, filesBelow(back),
              static_cast<long long>(downGap));
  Stratoline::CloudServiceFactory::stopRclone();
  return 0;
}
