// Makes the preferences window over ENTRIES desktop entries (default 1,000, each claiming the archive
// types) in a fresh HOME and XDG data folder, best of RUNS, and times the assembled application's
// launch to its first shown window (which makes the window too). Prints "preferences_ms N" and
// "launch_to_first_window_ms N".
//   qv_preferences_bench [ENTRIES] [RUNS]
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>
#include <cstdio>

#include "base/shell/RegisteredDefaults.h"
#include "core/documents/DocumentStrings.h"
#include "platform/UserDefaults.h"
#include "program/controller/ApplicationAssembly.h"
#include "program/controller/QXAppDelegate.h"
#include "program/controller/ShellHost.h"
#include "ui/preferences/QXPreferencesController.h"

using namespace quova;

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir home;
  const QString root = home.path();
  for (const char* v : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "TMPDIR"}) {
    const QString dir = root + "/" + v;
    QDir().mkpath(dir);
    qputenv(v, dir.toLocal8Bit());
  }
  QDir().mkpath(root + "/sysdata");
  QFile::link("/usr/share/mime", root + "/sysdata/mime");
  qputenv("XDG_DATA_DIRS", (root + "/sysdata").toLocal8Bit());
  QApplication app(argc, argv);
  const int entries = argc > 1 ? std::atoi(argv[1]) : 1000;
  const int runs = argc > 2 ? std::atoi(argv[2]) : 3;

  const QString apps = qEnvironmentVariable("XDG_DATA_HOME") + "/applications";
  QDir().mkpath(apps);
  const QString types = "application/zip;application/x-7z-compressed;application/x-rar;application/x-tar;"
                        "application/gzip;application/x-xz;application/x-bzip2;application/x-lha;";
  for (int i = 0; i < entries; ++i) {
    QFile f(QString("%1/archiver%2.desktop").arg(apps).arg(i));
    if (!f.open(QIODevice::WriteOnly)) return 1;
    f.write(QString("[Desktop Entry]\nType=Application\nName=Archiver %1\nExec=true %f\nMimeType=%2\n").arg(i).arg(types).toUtf8());
  }
  UserDefaults::setStandard(std::make_unique<UserDefaults>(UserDefaults::standardPath()));
  RegisteredDefaults::registerAll();

  qint64 best = -1;
  for (int r = 0; r < runs; ++r) {
    QElapsedTimer t;
    t.start();
    auto prefs = std::make_unique<QXPreferencesController>();
    const qint64 ms = t.elapsed();
    if (best < 0 || ms < best) best = ms;
  }

  installEngineHooks();
  ShellHost hooks;
  QElapsedTimer launch;
  launch.start();
  qint64 firstWindow = -1;
  {
    ApplicationAssembly application(&hooks);
    application.delegate().setQuitHandler([] {});
    application.launch({}, {}, false);
    const auto shown = [] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible()) return true;
      return false;
    };
    while (!shown() && launch.elapsed() < 30000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    firstWindow = launch.elapsed();
    // The launch's own posted work runs before the application goes.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 200) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  std::printf("preferences_ms %lld\nlaunch_to_first_window_ms %lld\n", static_cast<long long>(best),
              static_cast<long long>(firstWindow));
  return 0;
}
