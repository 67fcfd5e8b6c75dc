// Helpers of the script tests that run real processes: a running quova instance (offscreen, prompts
// answered by an empty prompt script, so any prompt is logged and given its default answer), the
// `quova --script` client with its exit code and output, and the peer tools through the shell. When a
// command gets no answer in time, or the instance does not end when asked, every thread's stack of
// the instance is printed (through gdb, when it is installed and may attach). Also the fixture of a
// work folder with a few source files.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include "base/shell/QXLogger.h"
#include "platform/InstanceChannel.h"
#include "testsupport/AppTestEnv.h"

namespace qvscript {

inline QString QuovaProgram() { return QString::fromUtf8(QV_BINARY_DIR) + "/bin/quova"; }

// The process id of the running instance while an Instance lives; 0 without one.
inline qint64& InstancePid() {
  static qint64 pid = 0;
  return pid;
}

// Prints every thread's stack of the process to stderr, under the reason.
inline void PrintStacks(qint64 pid, const QString& why) {
  if (pid <= 0) return;
  const QString gdb = QStandardPaths::findExecutable("gdb");
  if (gdb.isEmpty()) {
    std::fprintf(stderr, "%s: no gdb for the stacks of %lld\n", qPrintable(why), pid);
    return;
  }
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(gdb, {"-nx", "-batch", "-p", QString::number(pid), "-ex", "thread apply all bt 40"});
  if (!p.waitForFinished(60000)) {
    p.kill();
    p.waitForFinished(5000);
  }
  std::fprintf(stderr, "==== %s: the stacks of %lld\n%s==== end of the stacks\n", qPrintable(why), pid,
               p.readAll().constData());
}

struct ScriptRun {
  int code = -1;
  QString out;
  QString err;
};

// Runs `quova --script ARGS` in the folder, feeding stdin.
inline ScriptRun Script(const QString& dir, const QStringList& args, const QByteArray& input = {}, int timeoutMs = 60000) {
  QProcess p;
  p.setWorkingDirectory(dir);
  p.start(QuovaProgram(), QStringList{"--script"} + args);
  p.waitForStarted();
  if (!input.isEmpty()) p.write(input);
  p.closeWriteChannel();
  if (!p.waitForFinished(timeoutMs)) {
    // a command still running is no answer: without this its exit code read as 0
    PrintStacks(InstancePid(), "quova --script " + args.join(' ') + " had no answer");
    p.kill();
    p.waitForFinished(5000);
    return {-2, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError()) + QString("\n(no answer within %1 ms)").arg(timeoutMs)};
  }
  return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
          QString::fromUtf8(p.readAllStandardError())};
}

inline QString Sh(const QString& dir, const QString& command, int* status = nullptr) {
  QProcess p;
  p.setWorkingDirectory(dir);
  p.start("/bin/sh", {"-c", command});
  p.waitForFinished(120000);
  if (status) *status = p.exitCode();
  return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
}

inline void Write(const QString& path, const QByteArray& data) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
  f.write(data);
}

inline QString LogText() {
  QFile f(quova::QXLogger::defaultPath());
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Every file below the folder with its bytes, one "path: bytes" line each, sorted.
inline QString TreeOf(const QString& root) {
  QStringList lines;
  QProcess p;
  p.setWorkingDirectory(root);
  p.start("/bin/sh", {"-c", "find . -type f | LC_ALL=C sort | while read f; do printf '%s: ' \"$f\"; cat \"$f\"; echo; done"});
  p.waitForFinished(30000);
  return QString::fromUtf8(p.readAllStandardOutput());
}

// A test with its work folder ("work" below the test's root) holding src/a.txt, src/sub/b.txt and
// src/sub/deeper/c.bin.
class ScriptWorkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    work = qvtest::TestRoot() + "/work";
    QDir().mkpath(work);
    Write(work + "/src/a.txt", "alpha");
    Write(work + "/src/sub/b.txt", "beta");
    Write(work + "/src/sub/deeper/c.bin", QByteArray(70000, 'c'));
  }
  QString work;
};

// A running instance for the test's life; without scripted prompts its dialogs run as they would for a
// user (offscreen), until the instance ends.
class Instance {
 public:
  explicit Instance(const QString& dir, bool scriptedPrompts = true) {
    QDir().mkpath(dir);
    Write(dir + "/prompts.json", "[]");
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    if (scriptedPrompts) {
      env.insert("QUOVA_PROMPT_SCRIPT", dir + "/prompts.json");
      env.insert("QUOVA_PROMPT_LOG", dir + "/prompts.log");
    }
    process_.setProcessEnvironment(env);
    process_.setWorkingDirectory(dir);
    process_.start(QuovaProgram(), {});
    process_.waitForStarted();
    InstancePid() = process_.processId();
    QElapsedTimer t;
    t.start();
    while (!quova::InstanceChannel::instanceReachable() && t.elapsed() < 30000) QTest::qWait(50);
    promptLog_ = dir + "/prompts.log";
  }
  ~Instance() {
    InstancePid() = 0;
    if (process_.state() == QProcess::NotRunning) return;
    process_.terminate();
    if (!process_.waitForFinished(30000)) {
      PrintStacks(process_.processId(), "the instance did not end on SIGTERM");
      process_.kill();
    }
  }
  QString prompts() const {
    QFile f(promptLog_);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  }
  QString stderrText() { return QString::fromUtf8(process_.readAllStandardError()); }
  QProcess& process() { return process_; }

 private:
  QProcess process_;
  QString promptLog_;
};

// "doc:N" of a "doc:N<TAB>path" answer.
inline QString DocId(const ScriptRun& r) { return r.out.section('\t', 0, 0); }

}  // namespace qvscript
