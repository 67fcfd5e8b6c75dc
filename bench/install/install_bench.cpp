// Installs a made app folder of MIB MiB (default 256, in files of 1 MiB and a tree of small ones) into a
// fresh HOME, then removes a system copy through a stand-in pkexec that answers after SECONDS (default
// 1), with the stall probe running through each. Prints "install_ms", "install_max_stall_ms",
// "cp_ms" (cp -a of the same folder), "helper_wait_ms" and "helper_max_stall_ms".
//   qv_install_bench [MIB] [SECONDS]
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "../window/MainLoopProbe.h"
#include "core/install/AppFolder.h"
#include "core/install/QXAppSetup.h"
#include "platform/UserDefaults.h"
#include "testsupport/doubles/ScriptedPrompter.h"

using namespace quova;

namespace {

bool write(const QString& path, const QByteArray& data) {
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir root;
  for (const char* v : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "TMPDIR"}) {
    const QString dir = root.path() + "/" + v;
    QDir().mkpath(dir);
    qputenv(v, dir.toLocal8Bit());
  }
  QApplication app(argc, argv);
  const int mib = argc > 1 ? std::atoi(argv[1]) : 256;
  const int seconds = argc > 2 ? std::atoi(argv[2]) : 1;
  UserDefaults::setStandard(std::make_unique<UserDefaults>(UserDefaults::standardPath()));
  // Every prompt is a failure of the benchmark's set-up: counted and reported, never shown.
  int alerts = 0;
  ScriptedPrompter prompter;
  prompter.setFailureHandler([&alerts](const QString& why) {
    ++alerts;
    std::fprintf(stderr, "%s\n", qPrintable(why));
  });
  Prompter::setShared(&prompter);
  QXAppSetup& setup = QXAppSetup::appSetup();
  setup.setTerminator([] {});
  setup.setLauncher([](const QString&, const QStringList&) { return true; });

  // The app folder: our marker, a program, MIB files of 1 MiB and 2,000 small ones in a tree.
  const QString source = root.path() + "/src/Quova";
  write(source + "/share/quova/app-id", "com.quova.Quova-Mac\n2.9\n");
  write(source + "/bin/quova", "#!/bin/sh\n");
  QByteArray block(1 << 20, '\0');
  for (int i = 0; i < mib; ++i) {
    for (qsizetype j = 0; j < block.size(); j += 4) {
      const quint32 r = QRandomGenerator::global()->generate();
      std::memcpy(block.data() + j, &r, 4);
    }
    if (!write(QString("%1/lib/part%2.so").arg(source).arg(i), block)) return 1;
  }
  for (int i = 0; i < 2000; ++i)
    write(QString("%1/share/quova/tree/%2/%3.txt").arg(source).arg(i % 40).arg(i), QByteArray(300, 'x'));

  bench::StallProbe probe;
  probe.start();
  QElapsedTimer t;
  t.start();
  const bool installed = setup.installAppInApplicationsFolder(source);
  const qint64 installMs = t.elapsed();
  const qint64 installStall = probe.stop();
  if (!installed || !AppFolder::isMarked(setup.pathToAppInApplicationsFolder())) {
    std::fprintf(stderr, "the install failed\n");
    return 1;
  }

  t.restart();
  QProcess cp;
  cp.start("cp", {"-a", source, root.path() + "/cp-copy"});
  cp.waitForFinished(-1);
  const qint64 cpMs = t.elapsed();

  // A system copy removed through the helper, whose stand-in answers after a while.
  const QString bin = root.path() + "/fakebin";
  write(bin + "/pkexec", QString("#!/bin/sh\nsleep %1\necho ok\n").arg(seconds).toUtf8());
  QFile(bin + "/pkexec").setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  qputenv("PATH", (bin + ":" + qEnvironmentVariable("PATH")).toUtf8());
  const QString system = root.path() + "/system/Quova";
  write(system + "/share/quova/app-id", "com.quova.Quova-Mac\n2.9\n");
  UserDefaults::standard().setObject("QuovaSystemLocation", system);
  UserDefaults::standard().setObject("QuovaInstalledLocation", system);
  // The settings' write and the copy's data reach the disk first: the settings file is saved with an
  // fsync, which would wait for the copy's writeback inside the probe and measure the disk, not the wait.
  UserDefaults::standard().synchronize();
  ::sync();
  probe.start();
  t.restart();
  const bool removed = setup.uninstallFromApplications();
  const qint64 helperMs = t.elapsed();
  const qint64 helperStall = probe.stop();
  if (!removed) {
    std::fprintf(stderr, "the helper's removal failed\n");
    return 1;
  }
  Prompter::setShared(nullptr);

  std::printf("install_ms %lld\ninstall_max_stall_ms %lld\ncp_ms %lld\nhelper_wait_ms %lld\nhelper_max_stall_ms %lld\n",
              static_cast<long long>(installMs), static_cast<long long>(installStall), static_cast<long long>(cpMs),
              static_cast<long long>(helperMs), static_cast<long long>(helperStall));
  return alerts == 0 ? 0 : 1;
}
