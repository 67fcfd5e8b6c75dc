// The tests' shell helper: a command's output and exit code, output larger than the pipe holds, and
// the time limit, past which the command is killed with what it started and the test fails naming it.
#include <gtest/gtest-spi.h>

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include "DocumentFixture.h"

namespace {

using namespace std::chrono_literals;

// Whether the process has gone: no entry any more, or only its exit status left for its parent.
bool Gone(const QString& pid) {
  QFile stat("/proc/" + pid.trimmed() + "/stat");
  if (!stat.open(QIODevice::ReadOnly)) return true;
  const QByteArray line = stat.readAll();
  const int close = line.lastIndexOf(')');
  return close >= 0 && line.size() > close + 2 && line[close + 2] == 'Z';
}

TEST(ShellCommandTest, GivesOutputAndExitCode) {
  QTemporaryDir dir;
  int status = 0;
  EXPECT_EQ(qvdoc::Sh(dir.path(), "printf 'a\\nb'; echo hidden >&2; exit 3", &status), "a\nb");
  EXPECT_EQ(status, 3);
  EXPECT_EQ(qvdoc::Sh(dir.path(), "pwd", &status).trimmed(), QDir(dir.path()).canonicalPath());
  EXPECT_EQ(status, 0);
  // More than a pipe holds comes through whole.
  EXPECT_EQ(qvdoc::Sh(dir.path(), "head -c 300000 /dev/zero | tr '\\0' x", &status), QString(300000, 'x'));
}

TEST(ShellCommandTest, KillsAHungCommandWithWhatItStartedAndFails) {
  QTemporaryDir dir;
  // A shell still running, and a shell that has ended while what it started holds its output open.
  const char* commands[] = {"echo early; sleep 30 & echo $! > child; wait",
                            "echo early; (sleep 30; echo late) & echo $! > child"};
  for (const char* command : commands) {
    SCOPED_TRACE(command);
    QFile::remove(dir.filePath("child"));
    int status = 0;
    QString output;
    QElapsedTimer took;
    took.start();
    EXPECT_NONFATAL_FAILURE(output = qvdoc::Sh(dir.path(), command, &status, 300ms),
                            "was still running after 300 ms and was killed");
    EXPECT_LT(took.elapsed(), 10000);
    EXPECT_EQ(output, "early\n");
    EXPECT_EQ(status, -1);
    QFile child(dir.filePath("child"));
    ASSERT_TRUE(child.open(QIODevice::ReadOnly));
    const QString pid = QString::fromUtf8(child.readAll());
    QElapsedTimer reaped;
    reaped.start();
    while (!Gone(pid) && reaped.elapsed() < 5000) QThread::msleep(10);
    EXPECT_TRUE(Gone(pid)) << "process " << pid.toStdString() << " still runs";
  }
}

}  // namespace
