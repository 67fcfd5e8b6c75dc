// The job wizard with a large job: a job file of 10,000 items loaded into the wizard (target: at most
// 0.5 s), then every page shown in turn with its summary rebuilt, the worst page change measured and
// the main thread's worst stall seen by the stall probe (target: at most 50 ms each), and a second
// opening's load. Runs offscreen in a scratch HOME of its own.
//   qv_backup_wizard_bench [ITEMS]
#include <stdlib.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

#include "bench/window/MainLoopProbe.h"
#include "core/backup/BackupJobFile.h"
#include "core/backup/BackupWizardHost.h"
#include "ui/backup/QXBackupWindowController.h"

namespace {

class NoHost final : public quova::BackupWizardHost {
 public:
  void addRecentBackup(const QString&) override {}
  void runBackup(const QString&, bool, const QString&) override {}
};

}  // namespace

int main(int argc, char** argv) {
  using namespace quova;
  QTemporaryDir scratch;
  for (const char* var : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"})
    ::setenv(var, (scratch.path() + "/" + var).toUtf8().constData(), 1);
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  const int items = argc > 1 ? atoi(argv[1]) : 10000;

  BackupJobSettings job;
  for (int i = 0; i < items; ++i) job.originFiles << QString("/home/u/photos/%1/IMG_%2.jpg").arg(i / 100).arg(i);
  job.zipPath = scratch.path();
  job.zipName = "Big";
  const QString path = scratch.path() + "/big.qjf";
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly)) return 1;
  f.write(BackupJobFile::generate(job));
  f.close();

  NoHost host;
  QElapsedTimer t;
  t.start();
  QXBackupWindowController wizard(&host, path);
  wizard.show();
  QCoreApplication::processEvents();
  const qint64 loadMs = t.elapsed();

  bench::StallProbe probe;
  probe.start();
  qint64 worstChange = 0;
  for (int round = 0; round < 3; ++round)
    for (int page = 0; page < 6; ++page) {
      QElapsedTimer c;
      c.start();
      wizard.sideBarButtonClicked(1000 + page);
      QCoreApplication::processEvents();
      worstChange = std::max(worstChange, c.elapsed());
    }
  const qint64 stall = probe.stop();
  // A second opening: the first stored the watermark defaults, with the settings file's sync to disk,
  // which a user's first opening ever pays (its time swings with the disk's load).
  t.restart();
  {
    QXBackupWindowController again(&host, path);
    again.show();
    QCoreApplication::processEvents();
  }
  const qint64 againMs = t.elapsed();
  std::printf("items %d: load %lld ms (target <= 500; a later opening %lld ms), worst page change %lld ms, worst stall "
              "%lld ms (target <= 50)\n",
              items, static_cast<long long>(loadMs), static_cast<long long>(againMs), static_cast<long long>(worstChange),
              static_cast<long long>(stall));
  return loadMs <= 500 && worstChange <= 50 && stall <= 50 ? 0 : 2;
}
