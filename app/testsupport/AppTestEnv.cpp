// Makes HOME, XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_STATE_HOME, XDG_CACHE_HOME, XDG_RUNTIME_DIR and TMPDIR
// point into a fresh 0700 folder at the start of every test and removes that folder at its end.
#include "testsupport/AppTestEnv.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <string>

namespace qvtest {
namespace {

QString g_root;

class Listener : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override {
    std::string base = "/tmp/qvapp-XXXXXX";
    if (const char* t = ::getenv("QV_APP_TEST_TMP")) base = std::string(t) + "/qvapp-XXXXXX";
    if (mkdtemp(base.data()) == nullptr) return;
    g_root = QString::fromStdString(base);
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
  ::testing::UnitTest::GetInstance()->listeners().Append(new Listener);
}

}  // namespace qvtest
