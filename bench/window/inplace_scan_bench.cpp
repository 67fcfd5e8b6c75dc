// Times the in-place editing's scan of 1,000 watched copies of opened entries (on its own thread, from
// the trigger to its end, limit 100 ms) and, with one changed copy's question held open for a second,
// the main thread's worst gap (a 10 ms timer, limit 50 ms) while it registers 1,000 more copies and
// asks whether any changed.
//   qv_inplace_scan_bench
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

#include "MainLoopProbe.h"
#include "core/documents/QXLoadOperation.h"
#include "core/documents/QXZipArchive.h"
#include "core/documents/QXZipRootFolder.h"
#include "core/window/InPlaceEditing.h"
#include "platform/Prompter.h"
#include "platform/UserDefaults.h"

using namespace quova;
using quova::bench::StallProbe;

namespace {

// Holds every sheet until answered.
class HoldingPrompter final : public Prompter {
 public:
  QList<std::function<void(int)>> pending;
  int runAlert(const AlertRequest&) override { return kAlertFirstButton; }
  // The callback is only stored, so whoever asked gets no answer until main takes it from the list
  // and calls it; that is what keeps a question open for as long as the benchmark wants.
  void beginAlertSheet(QWidget*, const AlertRequest&, std::function<void(int)> done) override { pending << std::move(done); }
  int runDialog(QDialog*) override { return 1; }
  void beginDialogSheet(QWidget*, QDialog*, std::function<void(int)> done) override { pending << std::move(done); }
  bool keyWindowIsPanel() const override { return false; }
};

// Creates the missing parent folders first, as opening a file for writing doesn't, and hands the
// path back so that a call can be used directly as an argument.
QString write(const QString& path, const QByteArray& text) {
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  f.open(QIODevice::WriteOnly);
  f.write(text);
  return path;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  UserDefaults::setStandard(std::make_unique<UserDefaults>(QString()));
  HoldingPrompter prompter;
  Prompter::setShared(&prompter);
  QTemporaryDir dir;
  write(dir.filePath("src/a.txt"), "a");
  // Zipping from inside src stores the member as plain a.txt, the path looked up below.
  QProcess::execute("sh", {"-c", "cd '" + dir.filePath("src") + "' && zip -q ../t.zip a.txt"});
  QXZipArchive doc;
  if (!doc.readFromFile(dir.filePath("t.zip"), "zip", nullptr)) return 1;
  auto load = std::make_shared<QXLoadOperation>(&doc);
  doc.performOperation(load);
  // The entry is looked up only once the load has finished.
  bench::waitUntil([&] { return load->isFinished(); });
  const EntryPtr entry = doc.rootFolder()->entryForPath("a.txt")->shared_from_this();
  InPlaceEditing::Host host;
  // No window is needed to carry the sheets, as the prompter ignores its widget argument.
  host.sheetWindow = [] { return nullptr; };
  auto editing = std::make_shared<InPlaceEditing>(&doc, host);
  QStringList copies;
  for (int i = 0; i < 1000; ++i) {
    // The copies are spread over 20 folders of 50: number 45 becomes copies/5/entry 45.txt. All of
    // them are registered for the one entry.
    copies << write(dir.filePath(QString("copies/%1/entry %2.txt").arg(i % 20).arg(i)), "being edited");
    editing->monitor().monitorFile(copies.last(), entry);
  }

  StallProbe probe;
  probe.start();
  QElapsedTimer t;
  t.start();
  bool done = false;
  editing->triggerScanForChanges([&] { done = true; });
  bench::waitUntil([&] { return done; });
  const qint64 scanMs = t.elapsed();
  const qint64 scanGap = probe.stop();
  std::printf("scan of 1000 unchanged copies: %lld ms (limit 100), worst main-thread gap %lld ms\n",
              static_cast<long long>(scanMs), static_cast<long long>(scanGap));

  // One changed copy: its question stays up while the main thread works.
  QFile f(copies.first());
  f.open(QIODevice::ReadWrite);
  // ReadWrite doesn't truncate, so the text and size stay as they were and only the modification
  // time, moved 5 seconds on, tells this copy from the others.
  f.setFileTime(QFileInfo(copies.first()).lastModified().addSecs(5), QFileDevice::FileModificationTime);
  f.close();
  done = false;
  probe.start();
  editing->triggerScanForChanges([&] { done = true; });
  bench::waitUntil([&] { return !prompter.pending.isEmpty(); });
  QElapsedTimer held;
  held.start();
  int registered = 0;
  // Each pass does one registration or one query and then lets the timer tick, so a gap reflects
  // single calls, not the whole second. If the second ends early, fewer than 1,000 are registered
  // and the count printed shows it.
  while (held.elapsed() < 1000) {
    if (registered < 1000) {
      const QString copy = write(dir.filePath(QString("more/%1.txt").arg(registered++)), "x");
      editing->monitor().monitorFile(copy, entry);
    } else {
      editing->hasFilesChanged();
    }
    QCoreApplication::processEvents();
  }
  // Answers with the code after the first button's, which lets the scan run to its end.
  prompter.pending.takeFirst()(kAlertFirstButton + 1);
  bench::waitUntil([&] { return done; });
  // The probe takes off its own period: ticks 60 ms apart count as 50 and still meet the limit.
  const qint64 questionGap = probe.stop();
  std::printf("with a question up: %d copies registered, worst main-thread gap %lld ms (limit 50)\n", registered,
              static_cast<long long>(questionGap));
  editing->close();
  // The first scan's main-thread gap is printed but not judged. A missed limit exits with 2, a
  // failed set-up with 1.
  const bool met = scanMs <= 100 && questionGap <= 50;
  std::printf("%s\n", met ? "met" : "missed");
  return met ? 0 : 2;
}
