// Removes one folder as the deletion run removes a due entry (through file descriptors, nothing followed,
// no other file system entered) and prints the milliseconds, for run-deletion-bench.sh to set beside
// rm -rf of an identical copy.
//   qv_deletion_bench FOLDER
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <cstdio>

#include "core/deletion/QXScheduleForDeletionOperation.h"
#include "core/deletion/QXScheduleForDeletionTaskItem.h"

using namespace quova;

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: qv_deletion_bench FOLDER\n");
    return 2;
  }
  QXScheduleForDeletionTaskItem item;
  item.fullPath = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
  item.identityText = QXScheduleForDeletionTaskItem::identityOf(item.fullPath);
  QElapsedTimer t;
  t.start();
  const QString reason = QXScheduleForDeletionOperation::removeLocal(item);
  const double ms = t.nsecsElapsed() / 1e6;
  if (!reason.isEmpty() || QFileInfo::exists(item.fullPath)) {
    std::fprintf(stderr, "not removed: %s\n", qPrintable(reason));
    return 1;
  }
  std::printf("removed: %.1f ms\n", ms);
  return 0;
}
