// Scans the folder given (recursively) as a duplicate-finder run does, and prints the seconds, the
// peak resident memory, the bytes read (the process's read counter) beside the bytes of its size
// groups, and the groups, one line of sorted paths separated by tabs each, into the file given. With
// --manager it runs a task of the folder from the task manager window instead (settings, schedules and
// notifications of its own) and prints the main thread's worst stall until the run has answered; with
// --window it opens the results window alone on a task file a scan left (GROUPS-FILE.bgt).
#include <sys/resource.h>

#include <QApplication>
#include <QComboBox>
#include <QScrollBar>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>
#include <cstdio>
#include <cstring>

#include <QTableWidget>
#include <QTemporaryDir>

#include "../window/MainLoopProbe.h"
#include "core/dff/DffJsonFiles.h"
#include "core/dff/DffTaskFile.h"
#include "core/dff/DffTaskWriter.h"
#include "core/dff/DuplicateScan.h"
#include "core/dff/QXDFFHelper.h"
#include "platform/DesktopNotifications.h"
#include "platform/UserDefaults.h"
#include "testsupport/doubles/RecordingDesktopNotifications.h"
#include "testsupport/doubles/RecordingScheduler.h"
#include "ui/dff/DffResultsTable.h"
#include "ui/dff/QXDuplicateFileFinderController.h"
#include "ui/dff/QXDuplicateFileFinderResultController.h"

using namespace quova;

namespace {
qint64 bytesRead() {
  QFile f("/proc/self/io");
  if (!f.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : f.readAll().split('\n'))
    if (line.startsWith("rchar:")) return line.mid(6).trimmed().toLongLong();
  return -1;
}

int managerRun(const QString& folder) {
  QTemporaryDir home;
  qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
  UserDefaults::setStandard(std::make_unique<UserDefaults>(QString()));
  RecordingScheduler schedules;
  Scheduler::setShared(&schedules);
  RecordingDesktopNotifications notes;
  DesktopNotifications::setShared(&notes);
  DffTaskFields fields;
  fields.name = "bench";
  fields.targetFolders = {folder};
  fields.recurse = true;
  fields.frequency = 7;
  const QString task = DffTaskWriter::taskPath(DffTaskWriter::makeIdentifier(false));
  DffTaskWriter::writeTaskFile(task, fields);
  auto* manager = new QXDuplicateFileFinderController;
  manager->resize(900, 500);
  manager->present();
  QCoreApplication::processEvents();
  int row = -1;
  for (int r = 0; r < manager->list().operations.size(); ++r)
    if (manager->list().operations[r]->bgtFile == task) row = r;
  if (row < 0) return std::fprintf(stderr, "the task is not listed\n"), 1;
  manager->dffTableView()->selectRow(row);
  bench::StallProbe probe;
  QElapsedTimer t;
  t.start();
  probe.start();
  manager->runAction();
  bench::waitUntil([&] { return !notes.posted().isEmpty(); });
  QCoreApplication::processEvents();
  const qint64 stall = probe.stop();
  std::printf("manager: the run answered in %.3f s, worst main-thread stall %lld ms, %lld groups\n", t.elapsed() / 1000.0, stall,
              qint64(manager->list().operations[row]->result.size()));
  manager->close();
  Scheduler::setShared(nullptr);
  DesktopNotifications::setShared(nullptr);
  return 0;
}

// Opens the results window on a task's results file as the program does, and scrolls it from top to
// bottom in 400 steps, each painted: prints the opening's seconds and the worst step, then how long
// "Keep the newest file" and "Select none" take and their worst main-thread stall, and the same
// "Keep the newest file" in a fresh window at once, before the files' dates are read.
int resultsWindowRun(const QString& task, qint64 groupCount) {
  struct rusage ru{};
  QElapsedTimer open;
  open.start();
  auto op = std::make_shared<QXDuplicateFileFinderOperation>(task);
  auto* window = new QXDuplicateFileFinderResultController(op);
  window->resize(1000, 700);
  window->show();
  QCoreApplication::processEvents();
  const double openSecs = open.elapsed() / 1000.0;
  QScrollBar* bar = window->resultTableView()->verticalScrollBar();
  qint64 worst = 0;
  // The main thread's own processor time over the scroll, which other processes' load does not inflate.
  struct rusage before{}, after{};
  getrusage(RUSAGE_THREAD, &before);
  for (int v = 0; v <= bar->maximum(); v += qMax(1, bar->maximum() / 400)) {
    QElapsedTimer step;
    step.start();
    bar->setValue(v);
    window->resultTableView()->viewport()->repaint();
    QCoreApplication::processEvents();
    worst = qMax(worst, step.elapsed());
  }
  getrusage(RUSAGE_THREAD, &after);
  auto usecs = [](const rusage& r) { return qint64(r.ru_utime.tv_sec + r.ru_stime.tv_sec) * 1000000 + r.ru_utime.tv_usec + r.ru_stime.tv_usec; };
  std::printf("results window: the scroll's 400 steps took the main thread %.1f ms of processor time\n", (usecs(after) - usecs(before)) / 1000.0);
  getrusage(RUSAGE_SELF, &ru);
  if (groupCount < 0) groupCount = op->result.size();
  std::printf("results window: opened in %.3f s with %lld of %lld groups, worst scroll step %lld ms, peak RSS %ld MiB\n", openSecs,
              qint64(op->result.size()), groupCount, worst, ru.ru_maxrss / 1024);
  // "Keep the newest file" over every group (it waits for the files' dates), then "Select none".
  for (int choice : {1, 3}) {
    bench::StallProbe probe;
    probe.start();
    QElapsedTimer choose;
    choose.start();
    emit window->selectionPopup()->activated(choice);
    bench::waitUntil([&] { return (choice == 3) == window->session().checked.isEmpty(); });
    window->resultTableView()->viewport()->repaint();
    QCoreApplication::processEvents();
    const qint64 took = choose.elapsed();
    std::printf("results window: \"%s\" over every group in %lld ms, worst main-thread stall %lld ms\n",
                qPrintable(window->selectionPopup()->itemText(choice)), took, probe.stop());
  }
  window->close();
  // A fresh window and "Keep the newest file" at once, before the files' dates are read.
  {
    auto again = std::make_shared<QXDuplicateFileFinderOperation>(task);
    auto* fresh = new QXDuplicateFileFinderResultController(again);
    fresh->resize(1000, 700);
    fresh->show();
    QCoreApplication::processEvents();
    bench::StallProbe probe;
    probe.start();
    QElapsedTimer choose;
    choose.start();
    emit fresh->selectionPopup()->activated(1);
    bench::waitUntil([&] { return !fresh->session().checked.isEmpty(); });
    QCoreApplication::processEvents();
    const qint64 took = choose.elapsed();
    std::printf("results window: \"Keep the newest file\" just after opening in %lld ms, worst main-thread stall %lld ms\n", took,
                probe.stop());
    fresh->close();
  }
  return 0;
}
}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc == 3 && std::strcmp(argv[1], "--manager") == 0) return managerRun(QString::fromLocal8Bit(argv[2]));
  if (argc == 3 && std::strcmp(argv[1], "--window") == 0) return resultsWindowRun(QString::fromLocal8Bit(argv[2]), -1);
  if (argc < 3) {
    std::fprintf(stderr, "usage: qv_dff_bench FOLDER GROUPS-FILE | --manager FOLDER | --window TASK-FILE\n");
    return 2;
  }
  DffScanInput in;
  in.taskName = "bench";
  in.folders = {QString::fromLocal8Bit(argv[1])};
  in.recurse = true;
  const qint64 before = bytesRead();
  QElapsedTimer t;
  t.start();
  // As a run does: the listing goes once the size groups are made.
  DffScanOutcome listed = DuplicateScan::list(in);
  const int listedFiles = int(listed.files.size());
  const double listSecs = t.elapsed() / 1000.0;
  QList<DffGroupPtr> sizes = DuplicateScan::groupItemsBySize(listed.files);
  listed.files.clear();
  qint64 sizeGroupBytes = 0;
  for (const auto& g : sizes) sizeGroupBytes += g->itemSize * g->items.size();
  QList<DffGroupPtr> groups = DuplicateScan::classify(std::move(sizes));
  const double secs = t.elapsed() / 1000.0;
  const qint64 read = bytesRead() - before;
  struct rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  QFile out(QString::fromLocal8Bit(argv[2]));
  if (out.open(QIODevice::WriteOnly)) {
    QTextStream s(&out);
    for (const auto& g : groups) {
      QStringList paths;
      for (const auto& f : g->items) paths << f->filePath;
      paths.sort();
      s << paths.join('\t') << '\n';
    }
  }
  std::printf("quova: %.3f s (listing %.3f s), %d files listed, %lld groups, peak RSS %ld MiB, read %lld bytes of %lld in size groups\n", secs, listSecs,
              listedFiles, qint64(groups.size()), ru.ru_maxrss / 1024, read, sizeGroupBytes);
  // The results window on these groups, from a task's results file as the program opens it.
  const QString task = QString::fromLocal8Bit(argv[2]) + ".bgt";
  DffTaskFields fields;
  fields.name = "bench";
  QFile tf(task);
  if (tf.open(QIODevice::WriteOnly)) tf.write(DffTaskFile::write(fields));
  tf.close();
  DffJsonFiles::writeResults(task.chopped(4) + ".txt", groups);
  // The window reads the results file, as the program's does; the scan's groups are gone by then.
  const qint64 groupCount = groups.size();
  groups.clear();
  return resultsWindowRun(task, groupCount);
}
