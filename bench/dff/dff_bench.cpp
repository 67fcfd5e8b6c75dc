// Scans the folder given (recursively) as a duplicate-finder run does, and prints the seconds, the
// peak resident memory, the bytes read (the process's read counter) beside the bytes of its size
// groups, and the groups, one line of sorted paths separated by tabs each, into the file given.
#include <sys/resource.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>
#include <cstdio>

#include "dff/DuplicateScan.h"

using namespace quova;

namespace {
qint64 bytesRead() {
  QFile f("/proc/self/io");
  if (!f.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : f.readAll().split('\n'))
    if (line.startsWith("rchar:")) return line.mid(6).trimmed().toLongLong();
  return -1;
}
}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc < 3) {
    std::fprintf(stderr, "usage: qv_dff_bench FOLDER GROUPS-FILE\n");
    return 2;
  }
  DffScanInput in;
  in.taskName = "bench";
  in.folders = {QString::fromLocal8Bit(argv[1])};
  in.recurse = true;
  const qint64 before = bytesRead();
  QElapsedTimer t;
  t.start();
  const DffScanOutcome listed = DuplicateScan::list(in);
  const QList<DffGroupPtr> sizes = DuplicateScan::groupItemsBySize(listed.files);
  qint64 sizeGroupBytes = 0;
  for (const auto& g : sizes) sizeGroupBytes += g->itemSize * g->items.size();
  const QList<DffGroupPtr> groups = DuplicateScan::classify(sizes);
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
  std::printf("quova: %.3f s, %d files listed, %lld groups, peak RSS %ld MiB, read %lld bytes of %lld in size groups\n", secs,
              int(listed.files.size()), qint64(groups.size()), ru.ru_maxrss / 1024, read, sizeGroupBytes);
  return 0;
}
