// Copies the dropped files as the drop window does before it hands them to an add: every entry of
// FOLDER, each alone, into a new private folder, on a worker thread while the main thread runs its
// loop. Prints the milliseconds of the copies, the files copied and the main thread's worst gap (a
// 10 ms timer's), then removes the copies.
//   qv_drop_copy_bench FOLDER
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <atomic>
#include <cstdio>
#include <thread>

#include "../window/MainLoopProbe.h"
#include "core/documents/FilesForAdd.h"
#include "platform/UserDefaults.h"

using namespace quova;
using quova::bench::StallProbe;
using quova::bench::waitUntil;

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: qv_drop_copy_bench FOLDER\n");
    return 2;
  }
  UserDefaults::setStandard(std::make_unique<UserDefaults>(QString()));
  const QDir folder(QString::fromLocal8Bit(argv[1]));
  QStringList files;
  for (const QString& name : folder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name))
    files << folder.absoluteFilePath(name);

  StallProbe probe;
  std::atomic<bool> done{false};
  FilesForAdd copied;
  QElapsedTimer t;
  probe.start();
  t.start();
  std::thread worker([&] {
    copied = copyFilesForAdd(files, std::nullopt);
    done = true;
  });
  waitUntil([&] { return done.load(); });
  const double ms = t.nsecsElapsed() / 1e6;
  worker.join();
  const qint64 stall = probe.stop();
  std::printf("copies: %.1f ms, %d of %d files, %d left out, worst stall %lld ms\n", ms, int(copied.copies.size()),
              int(files.size()), int(copied.leftOut.size()), (long long)stall);
  if (!copied.folder.isEmpty()) QDir(copied.folder).removeRecursively();
  return copied.leftOut.isEmpty() && copied.copies.size() == files.size() ? 0 : 1;
}
