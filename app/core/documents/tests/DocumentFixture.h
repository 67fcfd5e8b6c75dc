// Shared helpers of the document tests: a scripted prompter and recording system log installed per
// test, a fresh folder, peer tools run through the shell, and waiting with the event loop running.
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <functional>
#include <mutex>

#include "core/documents/EngineHost.h"
#include "core/documents/QXZipArchive.h"
#include "core/documents/QXZipOperation.h"
#include "platform/FolderPanel.h"
#include "platform/SystemLog.h"
#include "platform/UserDefaults.h"
#include "testsupport/doubles/RecordingArchiveDelegate.h"
#include "testsupport/doubles/RecordingSystemLog.h"
#include "testsupport/doubles/ScriptedFolderPanel.h"
#include "testsupport/doubles/ScriptedPrompter.h"

namespace qvdoc {

using quova::RecordingArchiveDelegate;

// Runs a shell command line in dir; its standard output. Spawned with posix_spawn rather than QProcess:
// QProcess's child runs in the parent's memory until it execs, and there calls functions that
// ThreadSanitizer intercepts, which garbles its picture of the parent's threads. The shell leads a
// process group of its own; when it has not ended (and closed its output) within the limit, the whole
// group is killed and the test fails naming the command, so a hung peer tool fails its test at once
// instead of holding it until ctest's timeout.
inline QString Sh(const QString& dir, const QString& command, int* status = nullptr,
                  std::chrono::milliseconds limit = std::chrono::seconds(60)) {
  using Clock = std::chrono::steady_clock;
  if (status) *status = -1;
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const QByteArray where = QFile::encodeName(dir);
  if (!where.isEmpty()) posix_spawn_file_actions_addchdir_np(&actions, where.constData());
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  const QByteArray line = command.toUtf8();
  const char* argv[] = {"/bin/sh", "-c", line.constData(), nullptr};
  pid_t pid = -1;
  const int spawned = ::posix_spawn(&pid, "/bin/sh", &actions, &attributes, const_cast<char* const*>(argv), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  QByteArray output;
  if (spawned == 0) {
    const Clock::time_point deadline = Clock::now() + limit;
    auto msLeft = [&] {
      return static_cast<int>(std::max<Clock::rep>(
          0, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count()));
    };
    char buffer[65536];
    bool reading = true, ended = false, reaped = false;
    int wstatus = 0;
    // Read to the end of the output, then wait for the shell, both up to the deadline.
    while (!ended && msLeft() > 0) {
      if (reading) {
        pollfd ready{out[0], POLLIN, 0};
        const int polled = ::poll(&ready, 1, msLeft());
        if (polled < 0 && errno != EINTR) reading = false;
        if (polled <= 0) continue;
        const ssize_t n = ::read(out[0], buffer, sizeof buffer);
        if (n > 0) output.append(buffer, n);
        else if (n == 0 || errno != EINTR) reading = false;
      } else {
        const pid_t waited = ::waitpid(pid, &wstatus, WNOHANG);
        reaped = waited == pid;
        if (reaped || (waited < 0 && errno != EINTR)) ended = true;
        else ::poll(nullptr, 0, std::min(10, msLeft()));
      }
    }
    if (!ended) {
      ::kill(-pid, SIGKILL);
      ::kill(pid, SIGKILL);
      while (::waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {}
      ADD_FAILURE() << "the command \"" << command.toStdString() << "\" in " << dir.toStdString()
                    << " was still running after " << limit.count() << " ms and was killed";
    } else if (status && reaped && WIFEXITED(wstatus)) {
      *status = WEXITSTATUS(wstatus);
    }
  }
  ::close(out[0]);
  return QString::fromUtf8(output);
}

inline void WriteFile(const QString& path, const QByteArray& data) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
  f.write(data);
}

// Runs the event loop until done() or the timeout. Posted work wakes it at once; a short timer wakes
// it for conditions that other threads change without posting.
inline bool WaitFor(const std::function<bool()>& done, int timeoutMs = 20000) {
  QElapsedTimer clock;
  clock.start();
  QTimer tick;
  tick.start(5);
  QEventLoop loop;
  while (!done()) {
    if (clock.elapsed() > timeoutMs) return false;
    loop.processEvents(QEventLoop::WaitForMoreEvents);
  }
  return true;
}

class DocumentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    prompter.setFailureHandler([](const QString& why) { ADD_FAILURE() << why.toStdString(); });
    quova::Prompter::setShared(&prompter);
    quova::FolderPanel::setShared(&panel);
    quova::SystemLog::setShared(&log);
    ASSERT_TRUE(dir.isValid());
  }
  void TearDown() override {
    QTest::qWait(1);
    quova::Prompter::setShared(nullptr);
    quova::FolderPanel::setShared(nullptr);
    quova::SystemLog::setShared(nullptr);
  }
  QString path(const QString& name) const { return dir.filePath(name); }

  quova::ScriptedPrompter prompter;
  quova::ScriptedFolderPanel panel;
  quova::RecordingSystemLog log;
  QTemporaryDir dir;
};

// Documents on the engine (or its double through the seam), with fresh user defaults: runs one
// operation on a document's queue and waits for it.
class EngineDocumentTest : public DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    quova::UserDefaults::setStandard(std::make_unique<quova::UserDefaults>(QString()));
  }
  void TearDown() override {
    quova::EngineHost::set({}, {});
    quova::UserDefaults::setStandard(nullptr);
    DocumentTest::TearDown();
  }
  template <class Op>
  void RunOp(quova::QXZipArchive& doc, const std::shared_ptr<Op>& op) {
    doc.performOperation(op);
    ASSERT_TRUE(WaitFor([&] { return op->isFinished(); }));
    QTest::qWait(20);
  }
};

}  // namespace qvdoc
