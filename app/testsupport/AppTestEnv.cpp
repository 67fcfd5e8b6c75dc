// Makes HOME, XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_STATE_HOME, XDG_CACHE_HOME, XDG_RUNTIME_DIR and TMPDIR
// point into a fresh 0700 folder at the start of every test and removes that folder at its end.
// XDG_DATA_DIRS and XDG_CONFIG_DIRS point into one folder of the test program's own: its data folders
// hold only links to the machine's MIME database and icon themes, so that no desktop entry or
// mimeapps.list of the machine is seen, and its configuration folder is empty. The session bus is an
// address where no bus answers, unless the program runs on a bus of its own (QV_TEST_SESSION_BUS=1).
#include "testsupport/AppTestEnv.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <string>

namespace qvtest {
namespace {

QString g_root;
QString g_machine;
QByteArray g_dataDirs;
QByteArray g_configDirs;
QStringList g_links;  // made in g_machine, unlinked (never followed) at the end

QString MakeTemp(const char* name) {
  std::string base = std::string("/tmp/") + name;
  if (const char* t = ::getenv("QV_APP_TEST_TMP")) base = std::string(t) + "/" + name;
  if (mkdtemp(base.data()) == nullptr) return {};
  return QString::fromStdString(base);
}

// The program's own XDG_DATA_DIRS and XDG_CONFIG_DIRS, made once before the first test.
void MakeMachine() {
  g_machine = MakeTemp("qvapp-machine-XXXXXX");
  if (g_machine.isEmpty()) return;
  QStringList dataDirs;
  const QStringList system =
      qEnvironmentVariable("XDG_DATA_DIRS", "/usr/local/share:/usr/share").split(':', Qt::SkipEmptyParts);
  for (int i = 0; i < system.size(); ++i) {
    const QString dir = g_machine + "/data/" + QString::number(i);
    QDir().mkpath(dir);
    dataDirs << dir;
    for (const char* sub : {"mime", "icons"}) {
      const QString target = system[i] + "/" + sub;
      const QString link = dir + "/" + sub;
      if (QFileInfo(target).isDir() && ::symlink(target.toUtf8().constData(), link.toUtf8().constData()) == 0)
        g_links << link;
    }
  }
  if (dataDirs.isEmpty()) {
    dataDirs << g_machine + "/data/0";
    QDir().mkpath(dataDirs.first());
  }
  QDir().mkpath(g_machine + "/config");
  g_dataDirs = dataDirs.join(':').toUtf8();
  g_configDirs = (g_machine + "/config").toUtf8();
  ::setenv("XDG_DATA_DIRS", g_dataDirs.constData(), 1);
  ::setenv("XDG_CONFIG_DIRS", g_configDirs.constData(), 1);
  if (qEnvironmentVariable("QV_TEST_SESSION_BUS") != "1")
    ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + g_machine + "/no-bus").toUtf8().constData(), 1);
}

void RemoveMachine() {
  if (g_machine.isEmpty()) return;
  for (const QString& link : g_links) ::unlink(link.toUtf8().constData());
  g_links.clear();
  QDir(g_machine).removeRecursively();
  g_machine.clear();
}

class Listener : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override {
    // A test that changed them and did not restore them leaves nothing to the next one.
    if (!g_machine.isEmpty()) {
      ::setenv("XDG_DATA_DIRS", g_dataDirs.constData(), 1);
      ::setenv("XDG_CONFIG_DIRS", g_configDirs.constData(), 1);
    }
    g_root = MakeTemp("qvapp-XXXXXX");
    if (g_root.isEmpty()) return;
    const struct { const char* var; const char* sub; } dirs[] = {
        {"HOME", "home"},          {"XDG_CONFIG_HOME", "home/.config"}, {"XDG_DATA_HOME", "home/.local/share"},
        {"XDG_STATE_HOME", "home/.local/state"}, {"XDG_CACHE_HOME", "home/.cache"},
        {"XDG_RUNTIME_DIR", "run"}, {"TMPDIR", "tmp"}};
    for (const auto& d : dirs) {
      const QString p = g_root + "/" + d.sub;
      QDir().mkpath(p);
      ::chmod(p.toUtf8().constData(), 0700);
      ::setenv(d.var, p.toUtf8().constData(), 1);
    }
    // A program started by a test is past its first run: no first-use page, no welcome window. Its
    // schedules reach neither the user's systemd manager nor the user's crontab, and it sends no usage
    // events, whose container page lies on the internet.
    QDir().mkpath(g_root + "/home/.config/Quova");
    QFile ini(g_root + "/home/.config/Quova/Quova.ini");
    if (ini.open(QIODevice::WriteOnly))
      ini.write("[General]\nfirstUseAskMeNextTime=false\nprefsShowWelcomeOnStart=false\n"
                "QuovaSchedulerBackend=crontab\nQuovaCrontabCommand=/bin/false\nQuovaSystemctlCommand=/bin/false\n"
                "AnalyticsDoNotSend=true\n");
  }
  void OnTestEnd(const ::testing::TestInfo&) override {
    if (g_root.isEmpty()) return;
    QDir(g_root).removeRecursively();
    g_root.clear();
  }
};

}  // namespace

QString TestRoot() { return g_root; }

void InstallAppTestEnvironment() {
  MakeMachine();
  ::testing::UnitTest::GetInstance()->listeners().Append(new Listener);
}

void RemoveAppTestEnvironment() { RemoveMachine(); }

}  // namespace qvtest
