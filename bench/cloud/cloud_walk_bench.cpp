// Times the background walk of a cloud account as the files pane starts it: a local-folder account of
// FOLDERS folders, one file in each, whose every listing comes DELAY ms late; the account's top item
// is asked for its children once, and the walk lists every folder below on its own while the main
// thread runs its loop, until the flat list holds every file. Beside it, a plain walk lists the same
// folders one after another through the picker items. Prints both times and the main thread's worst
// gap during the walk (a 5 ms timer's).
//   qv_cloud_walk_bench ACCOUNT_FOLDER FOLDERS DELAY_MS
#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <cstdlib>

#include "../window/MainLoopProbe.h"
#include "core/cloud/QXPickerItem.h"
#include "platform/UserDefaults.h"
#include "program/controller/cloud/PickerItemNode.h"
#include "stratoline/LocalFolderService.h"

using namespace quova;
using quova::bench::StallProbe;
using quova::bench::waitUntil;

namespace {

// Lists the folder, then each folder in it, one listing at a time; the files found.
int plainWalk(const PickerItemRef& top) {
  QList<PickerItemRef> folders{top};
  int files = 0;
  while (!folders.isEmpty()) {
    const PickerItemRef next = folders.takeFirst();
    bool done = false;
    next.reloadChildren([&](QList<PickerItemRef> children, QString) {
      for (const auto& c : children) {
        if (c.isLeaf())
          ++files;
        else
          folders << c;
      }
      done = true;
    });
    waitUntil([&] { return done; });
  }
  return files;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 4) {
    std::fprintf(stderr, "usage: qv_cloud_walk_bench ACCOUNT_FOLDER FOLDERS DELAY_MS\n");
    return 2;
  }
  const int folders = std::atoi(argv[2]), delay = std::atoi(argv[3]);
  UserDefaults::setStandard(std::make_unique<UserDefaults>(QString()));
  Stratoline::LocalFolderService::Options o;
  o.accountFolder = argv[1];
  o.accountIdentifier = "bench";
  auto service = Stratoline::LocalFolderService::create(o);
  service->setDelay(std::chrono::milliseconds(delay), Stratoline::LocalFolderService::Op::List);

  auto top = PickerItemNode::make(PickerItemRef::initWithCloudService(service));
  StallProbe probe(5);
  QElapsedTimer t;
  probe.start();
  t.start();
  top->children();
  waitUntil([&] { return top->subFilesOfChildren().size() >= folders; });
  const double walkMs = double(t.nsecsElapsed()) / 1e6;
  const qint64 gap = probe.stop();

  t.restart();
  const int plainFiles = plainWalk(PickerItemRef::initWithCloudService(service));
  const double plainMs = double(t.nsecsElapsed()) / 1e6;
  std::printf("account of %d folders, %d ms per listing: the walk gathered %lld files in %.1f ms; plain walk %d files in "
              "%.1f ms; worst main-thread stall %lld ms (50 ms)\n",
              folders, delay, static_cast<long long>(top->subFilesOfChildren().size()), walkMs, plainFiles, plainMs,
              static_cast<long long>(gap));
  return 0;
}
