// Opens ARCHIVE from a local-folder cloud account through the document controller, as the cloud open
// command does after the picker's answer: the download on the controller's queue, the move into the
// copy's folder, the open in the archive window and the load until the tree shows. Best of RUNS; a
// 5 ms main-thread timer records the longest gap between its ticks (the stall probe). Prints
// "open_ms N" and "max_stall_ms N", and on stderr when in the last run the document came and the
// longest stall ended.
//   qv_controller_bench ARCHIVE [RUNS]
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

#include "core/cloud/QXSingletonCloudServiceDictionary.h"
#include "core/documents/DocumentStrings.h"
#include "core/documents/QXZipArchive.h"
#include "core/documents/QXZipRootFolder.h"
#include "platform/MainThread.h"
#include "program/controller/CloudArchives.h"
#include "program/controller/QXAppDelegate.h"
#include "program/controller/QXDocumentController.h"
#include "program/controller/ShellHost.h"
#include "stratoline/LocalFolderService.h"
#include "testsupport/doubles/RecordingProgressWindow.h"
#include "testsupport/doubles/ScriptedCloudPicker.h"
#include "ui/window/ArchiveWindowInstall.h"

using namespace quova;

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: qv_controller_bench ARCHIVE [RUNS]\n");
    return 2;
  }
  const QString archive = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
  const int runs = argc > 2 ? std::atoi(argv[2]) : 3;
  QTemporaryDir home;
  qputenv("HOME", home.path().toLocal8Bit());
  qputenv("TMPDIR", (home.path() + "/tmp").toLocal8Bit());
  QDir().mkpath(home.path() + "/tmp");

  installEngineHooks();
  ShellHost hooks;
  QXAppDelegate delegate(&hooks);
  delegate.setReachabilityTest([] { return true; });
  QXDocumentController* controller = delegate.documentController();
  installArchiveWindow();
  delegate.setLaunchedWithOpenDocuments(true);
  delegate.applicationDidFinishLaunching();

  // The account's folder holds the archive itself (a hard link, so nothing is copied beforehand).
  const QString account = home.path() + "/account";
  QDir().mkpath(account);
  const QString inAccount = account + "/" + QFileInfo(archive).fileName();
  if (::link(QFile::encodeName(archive).constData(), QFile::encodeName(inAccount).constData()) != 0 &&
      !QFile::copy(archive, inAccount))
    return 1;
  // The account as a sign-in leaves it: its service under its identifier, the identifier stored.
  Stratoline::LocalFolderService::Options options;
  options.accountFolder = account.toStdString();
  options.accountIdentifier = "bench";
  options.kindName = "Dropbox";
  std::shared_ptr<Stratoline::CloudService> service = Stratoline::LocalFolderService::create(options);
  auto& registry = QXSingletonCloudServiceDictionary::getInstance();
  registry.multicloudServiceDictionary().insert("bench", service);
  registry.addCloudAccountIdentifier("bench", "Dropbox", "bench@localhost");

  ScriptedCloudPicker picker;
  RecordingProgressWindow progress;
  controller->cloud().setPicker(&picker);
  controller->cloud().setProgressWindow(&progress);

  // The item: the account's one file.
  PickerItemRef item;
  bool listed = false;
  PickerItemRef::initWithCloudService(service).reloadChildren([&](QList<PickerItemRef> children, QString) {
    if (!children.isEmpty()) item = children.first();
    listed = true;
  });
  while (!listed) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);

  qint64 maxStall = 0, stallAt = 0, docAt = 0;
  QElapsedTimer sinceTick, run;
  QTimer probe;
  QObject::connect(&probe, &QTimer::timeout, [&] {
    if (sinceTick.isValid() && sinceTick.elapsed() > maxStall) maxStall = sinceTick.elapsed(), stallAt = run.elapsed();
    sinceTick.restart();
  });
  probe.start(5);

  double best = 1e18;
  for (int r = 0; r < runs; ++r) {
    for (Document* d : controller->documents()) d->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QDir(CloudArchives::downloadFolder()).removeRecursively();
    CloudArchives::setRecentCloudFiles({});
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    sinceTick.invalidate();
    maxStall = 0;
    QElapsedTimer t;
    t.start();
    run.start();
    picker.answer({CloudPicker::kResultOpen, {item}});
    controller->cloud().openDocumentFromCloud("Dropbox", "bench");
    QXZipArchive* doc = nullptr;
    for (;;) {
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
      if (!doc && !controller->documents().isEmpty()) {
        doc = qobject_cast<QXZipArchive*>(controller->documents().first());
        docAt = run.elapsed();
      }
      if (doc && !doc->isBusy() && doc->rootFolder() && doc->rootFolder()->countOfChildren() > 0) break;
    }
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    best = std::min(best, double(t.nsecsElapsed()) / 1e6);
  }
  std::printf("open_ms %.1f\nmax_stall_ms %lld\n", best, static_cast<long long>(maxStall));
  std::fprintf(stderr, "last run: document at %lld ms, longest stall ended at %lld ms\n", static_cast<long long>(docAt),
               static_cast<long long>(stallAt));
  for (Document* d : controller->documents()) d->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return 0;
}
