// The quova executable as it is built, offscreen with fresh HOME, XDG and TMPDIR folders (or on a
// display of its own with a window manager, for which window has the focus): a missing
// file gives the system's reason and the program ends with no window; a bare second start beside the
// shown untitled archive adds none; the welcome window opens in front with the focus; an unzip onto a
// full disk says why; the e-mail
// commands hand the archive to xdg-email; a start beside
// the running instance hands its files over, except an update started from outside the installed
// location, which runs its own start-up instead.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>

#include "base/shell/QXLogger.h"
#include "platform/UserDefaults.h"
#include "testsupport/AppTestEnv.h"
#include "testsupport/QtPrinters.h"

namespace {

QString quovaProgram() { return QString::fromUtf8(QV_BINARY_DIR) + "/bin/quova"; }

bool waitFor(const std::function<bool()>& cond, int ms = 15000) {
  QElapsedTimer t;
  t.start();
  while (!cond()) {
    if (t.elapsed() > ms) return false;
    QTest::qWait(20);
  }
  return true;
}

QString readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

QString logText() { return readAll(quova::QXLogger::defaultPath()); }

// A display of its own (Xvfb) with a window manager (openbox), for what only a window manager decides:
// which window is in front with the focus. Both end with it.
class ManagedDisplay {
 public:
  ManagedDisplay() {
    for (const char* tool : {"Xvfb", "openbox", "xdotool", "xprop"})
      if (QStandardPaths::findExecutable(tool).isEmpty()) {
        why_ = QString("%1 is not installed").arg(tool);
        return;
      }
    // Xvfb names the display it took on its standard output.
    xvfb_.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1400x900x24", "-nolisten", "tcp"});
    if (!waitFor([&] { return xvfb_.canReadLine() || xvfb_.state() == QProcess::NotRunning; }, 20000) || !xvfb_.canReadLine()) {
      why_ = "Xvfb did not start";
      return;
    }
    display_ = ":" + QString::fromUtf8(xvfb_.readLine()).trimmed();
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display_);
    // The window manager reads its configuration and theme from the system's folders, not from the
    // test's own desktop, which holds neither (without a theme it ends at once).
    env.remove("XDG_CONFIG_DIRS");
    env.remove("XDG_DATA_DIRS");
    openbox_.setProcessEnvironment(env);
    openbox_.start("openbox", {});
    // The window manager is up once it names itself on the root window.
    if (!waitFor([&] { return run("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}).contains("window id"); }, 10000))
      why_ = "openbox did not start";
  }
  ~ManagedDisplay() {
    for (QProcess* p : {&openbox_, &xvfb_}) {
      if (p->state() == QProcess::NotRunning) continue;
      p->terminate();
      if (!p->waitForFinished(5000)) p->kill(), p->waitForFinished(2000);
    }
  }
  bool ready() const { return why_.isEmpty() && !display_.isEmpty(); }
  QString why() const { return why_; }
  QString display() const { return display_; }
  QString activeWindowName() const { return xdotool({"getactivewindow", "getwindowname"}).trimmed(); }
  bool hasWindowNamed(const QString& name) const { return !xdotool({"search", "--onlyvisible", "--name", "^" + name + "$"}).isEmpty(); }

 private:
  QString run(const QString& tool, const QStringList& args) const {
    QProcess p;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display_);
    p.setProcessEnvironment(env);
    p.start(tool, args);
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput());
  }
  QString xdotool(const QStringList& args) const { return run("xdotool", args); }

  QProcess xvfb_, openbox_;
  QString display_, why_;
};

class Program : public ::testing::Test {
 protected:
  void SetUp() override {
    work = qvtest::TestRoot() + "/work";
    QDir().mkpath(work);
    promptScript = qvtest::TestRoot() + "/prompts.json";
    promptLog = qvtest::TestRoot() + "/prompts.log";
    setPrompts("[]");
  }
  void TearDown() override {
    if (running.state() != QProcess::NotRunning) {
      running.terminate();
      EXPECT_TRUE(running.waitForFinished(20000));
    }
  }
  void setPrompts(const QByteArray& json) {
    QFile s(promptScript);
    ASSERT_TRUE(s.open(QIODevice::WriteOnly));
    s.write(json);
  }
  // Starts the program offscreen, or on the X display given.
  void start(QProcess& p, const QStringList& args, const QString& display = {}) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QUOVA_PROMPT_SCRIPT", promptScript);
    env.insert("QUOVA_PROMPT_LOG", promptLog);
    if (display.isEmpty()) {
      env.insert("QT_QPA_PLATFORM", "offscreen");
    } else {
      env.remove("QT_QPA_PLATFORM");
      env.insert("DISPLAY", display);
    }
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(work);
    p.start(quovaProgram(), args);
    ASSERT_TRUE(p.waitForStarted());
  }
  QString makeZip(const QString& name) {
    QFile m(work + "/m.txt");
    m.open(QIODevice::WriteOnly);
    m.write("x");
    m.close();
    EXPECT_EQ(std::system(("cd '" + work + "' && zip -q '" + name + "' m.txt").toUtf8().constData()), 0);
    return work + "/" + name;
  }

  QString work, promptScript, promptLog;
  QProcess running;
};

TEST_F(Program, AMissingFileGivesTheSystemsReasonAndTheProgramEndsWithNoWindow) {
  setPrompts(R"([{"kind":"alert","match":"No such file or directory","answer":"OK"}])");
  start(running, {"missing.zip"});
  ASSERT_TRUE(running.waitForFinished(20000)) << readAll(promptLog).toStdString();
  EXPECT_EQ(running.exitCode(), 0) << running.readAllStandardError().toStdString();
  const QString prompts = readAll(promptLog);
  EXPECT_TRUE(prompts.contains("\u201Cmissing.zip\u201D couldn\u2019t be opened: No such file or directory")) << prompts.toStdString();
  EXPECT_FALSE(prompts.contains("failure")) << prompts.toStdString();
  EXPECT_FALSE(prompts.contains("valid archive")) << prompts.toStdString();
  EXPECT_FALSE(logText().contains("New document"));
  EXPECT_FALSE(logText().contains("Opening: " + work + "/missing.zip"));
}

TEST_F(Program, ABareSecondStartWithTheUntitledArchiveShownAddsNone) {
  start(running, {});
  ASSERT_TRUE(waitFor([&] { return logText().count("New document") == 1; })) << logText().toStdString();
  QProcess bare;
  start(bare, {});
  ASSERT_TRUE(bare.waitForFinished(20000));
  EXPECT_EQ(bare.exitCode(), 0) << bare.readAllStandardError().toStdString();
  QTest::qWait(1000);
  EXPECT_EQ(logText().count("New document"), 1) << logText().toStdString();
  running.terminate();
  ASSERT_TRUE(running.waitForFinished(20000));
  EXPECT_EQ(running.exitCode(), 0) << running.readAllStandardError().toStdString();
}

TEST_F(Program, TheEmailScriptCommandsMailTheArchiveThroughXdgEmail) {
  // A stand-in xdg-email first on the program's PATH, recording its arguments.
  const QString bin = qvtest::TestRoot() + "/bin";
  QDir().mkpath(bin);
  QFile fake(bin + "/xdg-email");
  ASSERT_TRUE(fake.open(QIODevice::WriteOnly));
  fake.write(QString("#!/bin/sh\nprintf '%s\\n' \"$@\" >> '%1/mail-args.txt'\n").arg(qvtest::TestRoot()).toLocal8Bit());
  fake.close();
  fake.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  const QByteArray path = qgetenv("PATH");
  qputenv("PATH", (bin + ":").toLocal8Bit() + path);
  const QString zip = makeZip("a.zip");
  setPrompts(R"([{"kind": "dialog", "match": "EmailImageResizeSheet", "answer": "accept"}])");
  start(running, {"a.zip"});
  ASSERT_TRUE(waitFor([&] { return logText().contains("Opening: " + zip); })) << logText().toStdString();
  QProcess script;
  start(script, {"--script", "email", "--archive", "a.zip", "--wait"});
  qputenv("PATH", path);
  ASSERT_TRUE(script.waitForFinished(20000));
  EXPECT_EQ(script.exitCode(), 0) << script.readAllStandardError().toStdString();
  ASSERT_TRUE(waitFor([&] { return readAll(qvtest::TestRoot() + "/mail-args.txt").contains("--attach"); }))
      << logText().toStdString();
  const QStringList args = readAll(qvtest::TestRoot() + "/mail-args.txt").split('\n');
  EXPECT_EQ(args.value(args.indexOf("--attach") + 1), zip);
  EXPECT_EQ(args.first(), "--utf8");
  // The photo-size window answered: the archive is mailed again.
  QProcess size;
  start(size, {"--script", "set-default-image-size", "--archive", "a.zip", "--wait"});
  ASSERT_TRUE(size.waitForFinished(20000));
  EXPECT_EQ(size.exitCode(), 0) << size.readAllStandardError().toStdString();
  EXPECT_TRUE(waitFor([&] { return readAll(qvtest::TestRoot() + "/mail-args.txt").count("--attach") == 2; }));
  EXPECT_TRUE(readAll(promptLog).contains("EmailImageResizeSheet")) << readAll(promptLog).toStdString();
  EXPECT_FALSE(readAll(promptLog).contains("failure")) << readAll(promptLog).toStdString();
}

TEST_F(Program, AStartBesideTheRunningInstanceHandsItsFilesOverUnlessItIsAnUpdate) {
  start(running, {});
  ASSERT_TRUE(waitFor([&] { return logText().count("New document") == 1; })) << logText().toStdString();
  const struct {
    const char* name;
    const char* localVersion;  // nothing: none recorded
    bool handedOver;
  } cases[] = {{"first run", nullptr, true}, {"update", "0.0.1", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString zip = makeZip(QString("%1.zip").arg(c.localVersion ? "update" : "plain"));
    {
      QSettings ini(quova::UserDefaults::standardPath(), QSettings::IniFormat);
      if (c.localVersion != nullptr) ini.setValue("localVersion", c.localVersion);
      else ini.remove("localVersion");
    }
    // An update's start-up asks to update the installation; the answer here ends it.
    setPrompts(R"([{"kind":"alert","match":"Update Quova From App Installation?","answer":"Cancel"}])");
    QProcess second;
    start(second, {zip});
    ASSERT_TRUE(second.waitForFinished(30000)) << readAll(promptLog).toStdString();
    QTest::qWait(c.handedOver ? 0 : 1000);
    EXPECT_EQ(waitFor([&] { return logText().contains("Opening: " + zip); }, c.handedOver ? 15000 : 500), c.handedOver)
        << logText().toStdString();
    EXPECT_EQ(readAll(promptLog).contains("Update Quova From App Installation?"), !c.handedOver)
        << readAll(promptLog).toStdString();
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
    // The running instance keeps the opened archive in its recent list on disk; the next case's settings
    // are written after that, never under it.
    if (c.handedOver) {
      EXPECT_TRUE(waitFor([&] { return readAll(quova::UserDefaults::standardPath()).contains(QFileInfo(zip).fileName()); }))
          << readAll(quova::UserDefaults::standardPath()).toStdString();
      QTest::qWait(500);
    }
  }
  running.terminate();
  ASSERT_TRUE(running.waitForFinished(20000));
}

// With the set-up page not offered, the welcome window came up behind the untitled archive's window;
// it opens in front of it, with the focus.
TEST_F(Program, UnderAWindowManagerTheWelcomeWindowOpensInFrontWithTheFocus) {
  ManagedDisplay display;
  if (!display.ready()) GTEST_SKIP() << display.why().toStdString();
  {
    QSettings ini(quova::UserDefaults::standardPath(), QSettings::IniFormat);
    ini.setValue("firstUseAskMeNextTime", false);
    ini.setValue("prefsShowWelcomeOnStart", true);
  }
  start(running, {}, display.display());
  ASSERT_TRUE(waitFor([&] { return display.hasWindowNamed("Welcome to Quova") && display.hasWindowNamed("Untitled.zip"); }, 30000))
      << running.readAllStandardError().toStdString();
  // Late activations of the launch's windows come within a moment.
  QTest::qWait(1500);
  EXPECT_EQ(display.activeWindowName(), "Welcome to Quova");
  running.terminate();
  ASSERT_TRUE(running.waitForFinished(20000));
}

// An unzip onto a full disk (a 256 KB tmpfs in a mount namespace of the program's own): the window's
// one alert says why, "(Not enough space on target disk.)", as the script's answer does.
TEST_F(Program, AnUnzipOntoAFullDiskSaysWhy) {
  const QString tiny = work + "/tiny";
  QDir().mkpath(tiny);
  const QString mount = "mount -t tmpfs -o size=256k none '" + tiny + "'";
  QProcess probe;
  probe.start("unshare", {"-rm", "sh", "-c", mount});
  if (!probe.waitForFinished(20000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
    GTEST_SKIP() << "no mount namespace of our own here: " << probe.readAllStandardError().toStdString();
  {
    QFile big(work + "/big.bin");
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    QByteArray bytes(1 << 20, '\0');
    for (qsizetype i = 0; i < bytes.size(); ++i) bytes[i] = char((i * 2654435761u) >> 13);
    big.write(bytes);
  }
  ASSERT_EQ(std::system(("cd '" + work + "' && zip -q -0 big.zip big.bin").toUtf8().constData()), 0);
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QUOVA_PROMPT_SCRIPT", promptScript);
  env.insert("QUOVA_PROMPT_LOG", promptLog);
  env.insert("QT_QPA_PLATFORM", "offscreen");
  running.setProcessEnvironment(env);
  running.setWorkingDirectory(work);
  running.start("unshare", {"-rm", "sh", "-c", mount + " && exec '" + quovaProgram() + "'"});
  ASSERT_TRUE(waitFor([&] { return logText().count("New document") == 1; })) << running.readAllStandardError().toStdString();
  QProcess unzip;
  start(unzip, {"--script", "extract", "--archive", "big.zip", "--Destination", tiny + "/out", "--wait"});
  ASSERT_TRUE(unzip.waitForFinished(30000));
  EXPECT_EQ(unzip.exitCode(), 1);
  EXPECT_TRUE(unzip.readAllStandardError().contains("(Not enough space on target disk.)"));
  const QString prompts = readAll(promptLog);
  EXPECT_TRUE(prompts.contains("Fatal error")) << prompts.toStdString();
  EXPECT_TRUE(prompts.contains("big.bin\". (Not enough space on target disk.)")) << prompts.toStdString();
  EXPECT_TRUE(QDir(tiny).isEmpty()) << "the tmpfs is the program's alone";
}

TEST_F(Program, AScriptChoosesARecentArchiveInTheDropWindowsRecentList) {
  const QString zip = makeZip("recent.zip");
  setPrompts(R"([{"kind": "dialog", "match": "DragNDropChooseRecent", "answer": "accept"},
                 {"kind": "dialog", "match": "DragNDropChooseRecent", "answer": "reject"}])");
  start(running, {"recent.zip"});
  ASSERT_TRUE(waitFor([&] { return logText().contains("Opening: " + zip); })) << logText().toStdString();
  QProcess chosen;
  start(chosen, {"--script", "choose-recent-file", "--wait"});
  ASSERT_TRUE(chosen.waitForFinished(20000));
  EXPECT_EQ(chosen.exitCode(), 0) << chosen.readAllStandardError().toStdString();
  EXPECT_TRUE(QString::fromUtf8(chosen.readAllStandardOutput()).contains(zip));
  QProcess cancelled;
  start(cancelled, {"--script", "choose-recent-file", "--wait"});
  ASSERT_TRUE(cancelled.waitForFinished(20000));
  EXPECT_EQ(cancelled.exitCode(), 0);
  EXPECT_TRUE(cancelled.readAllStandardOutput().trimmed().isEmpty());
  EXPECT_FALSE(readAll(promptLog).contains("failure")) << readAll(promptLog).toStdString();
}

}  // namespace
