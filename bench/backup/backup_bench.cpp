// Runs one backup job of a folder through the job runner in this process, as the program's runner does it
// (a new Zip archive, the default filter "*.*", no log): the milliseconds until the run closes out, the size of
// the archive, the most the run's private folder beside the archive held at any time (sampled every
// 20 ms), and the main thread's worst gap (a 10 ms timer's). With --window the run shows its progress
// window, for the stall probe.
//   qv_backup_bench SOURCE OUTPUT_FOLDER [--window]
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTimer>
#include <cstdio>
#include <cstring>

#include "../window/MainLoopProbe.h"
#include "core/backup/BackupJobFile.h"
#include "core/backup/BackupRunnerHost.h"
#include "core/backup/QXBackupManager.h"
#include "core/documents/QXZipArchive.h"
#include "platform/UserDefaults.h"
#include "ui/backup/BackupWidgetWindows.h"

using namespace quova;
using quova::bench::StallProbe;
using quova::bench::waitUntil;

namespace {

class BenchHost : public BackupRunnerHost {
 public:
  QXZipArchive* newDocumentForJob(const QString& archivePath, int jobType, bool) override {
    auto* d = new QXZipArchive;
    if (jobType == 0) {
      d->createWithName(archivePath, "zip");
    } else if (!d->readFromFile(archivePath, "", nullptr)) {
      delete d;
      return nullptr;
    }
    ++documents;
    return d;
  }
  void removeDocument(QXZipArchive* document) override {
    --documents;
    delete document;
  }
  void openFinishedArchive(const QString&) override {}
  void removeRecentBackup(const QString&) override {}
  int documentCount() const override { return documents; }
  bool startedForJobs() const override { return false; }
  void quit() override {}
  int documents = 0;
};

class NoWindows : public BackupWindows {
 public:
  std::shared_ptr<JobProgressWindow> makeProgressWindow() override { return nullptr; }
  std::optional<JobPasswordAnswer> askPassword() override { return std::nullopt; }
};

// The bytes of every file below the run's private folders in `out`.
qint64 privateBytes(const QString& out) {
  qint64 total = 0;
  for (const QString& folder : QDir(out).entryList({".*.qvjob.*"}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
    QDirIterator it(out + "/" + folder, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) total += it.nextFileInfo().size();
  }
  return total;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (argc < 3) {
    std::fprintf(stderr, "usage: qv_backup_bench SOURCE OUTPUT_FOLDER [--window]\n");
    return 2;
  }
  UserDefaults::setStandard(std::make_unique<UserDefaults>(QString()));
  const QString source = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
  const QString out = QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath();
  const bool window = argc > 3 && std::strcmp(argv[3], "--window") == 0;
  QDir().mkpath(out);

  BackupJobSettings job;
  job.files = job.originFiles = {source};
  job.zipPath = out;
  job.zipName = "bench";
  job.showProgress = window;
  // The default filter: every file, none left out.
  job.includeArray = {"*.*"};
  const QString jobFile = out + "/../bench.qjf";
  QString error;
  if (!BackupJobFile::save(jobFile, job, &error)) {
    std::fprintf(stderr, "cannot write the job: %s\n", qPrintable(error));
    return 1;
  }

  BenchHost host;
  NoWindows none;
  BackupWidgetWindows windows;
  QXBackupManager manager(&host, window ? static_cast<BackupWindows*>(&windows) : &none);
  bool ended = false, succeeded = false;
  QObject::connect(&manager, &QXBackupManager::runEnded, [&](const QString&, bool ok) {
    ended = true;
    succeeded = ok;
  });
  qint64 peak = 0;
  QTimer sampler;
  QObject::connect(&sampler, &QTimer::timeout, [&] { peak = std::max(peak, privateBytes(out)); });
  sampler.start(20);
  StallProbe probe;
  QElapsedTimer t;
  probe.start();
  t.start();
  manager.runBackup(jobFile, window, "bench");
  waitUntil([&] { return ended; });
  const double ms = t.nsecsElapsed() / 1e6;
  const qint64 stall = probe.stop();
  sampler.stop();
  const QFileInfo archive(out + "/bench.zip");
  std::printf("job %s: %.1f ms, archive %lld bytes, private folder at most %lld bytes, worst stall %lld ms\n",
              succeeded ? "succeeded" : "FAILED", ms, (long long)archive.size(), (long long)peak, (long long)stall);
  return succeeded && archive.exists() ? 0 : 1;
}
