// The deletion schedule's list with many entries, shown: opening it, checking every row, sorting by each
// column and moving every checked entry to a new day, under the stall probe. Prints the worst stall of
// the main thread for each step, for run-deletion-list-bench.sh (target: none over 50 ms).
//   qv_deletion_list_bench [ENTRIES]
#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <memory>

#include "../window/MainLoopProbe.h"
#include "core/deletion/DeletionExpiry.h"
#include "core/deletion/QXScheduleForDeletionHelper.h"
#include "platform/UserDefaults.h"
#include "testsupport/doubles/RecordingScheduler.h"
#include "ui/deletion/QXScheduleForDeletionWindowController.h"

using namespace quova;

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const int entries = argc > 1 ? std::atoi(argv[1]) : 200;
  QTemporaryDir dir;
  UserDefaults::setStandard(std::make_unique<UserDefaults>(dir.path() + "/Quova.ini"));
  RecordingScheduler scheduler;
  Scheduler::setShared(&scheduler);
  for (int i = 0; i < entries; ++i)
    QXScheduleForDeletionHelper::addDeletionScheduledForNode(
        DeletionNode::local(dir.path() + QString("/item-%1.txt").arg(i)), DeletionExpiry::expireDateForDays(1 + i % 60));

  bench::StallProbe probe;
  auto step = [&](const char* name, const std::function<void()>& work) {
    probe.start();
    QElapsedTimer t;
    t.start();
    bool finished = false;
    QTimer::singleShot(0, [&] {
      work();
      finished = true;
    });
    bench::waitUntil([&] { return finished && t.elapsed() > 100; });
    const qint64 stall = probe.stop();
    std::printf("%s: worst stall %lld ms\n", name, static_cast<long long>(stall));
  };
  std::unique_ptr<QXScheduleForDeletionWindowController> list;
  step("open", [&] {
    list = std::make_unique<QXScheduleForDeletionWindowController>();
    list->show();
  });
  step("check all", [&] { list->selectAllAction(); });
  for (int c = 1; c <= 3; ++c) step("sort", [&, c] { list->tableView()->horizontalHeader()->setSortIndicator(c, Qt::AscendingOrder); });
  step("one checked", [&] {
    list->selectAllAction();
    list->checkBoxClicked(0);
  });
  step("apply one", [&] { list->applyBtnAction(); });
  std::printf("entries: %d\n", entries);
  list.reset();
  Scheduler::setShared(nullptr);
  UserDefaults::setStandard(nullptr);
  return 0;
}
