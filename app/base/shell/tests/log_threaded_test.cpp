// The application log: a new run empties the file, each line has the time, pid:tid and the text, lines
// of eight threads arrive whole, and "%" in a text is data for the file and the system log alike.
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <set>
#include <thread>
#include <vector>

#include "base/shell/QXLogger.h"
#include "platform/SystemLog.h"
#include "testsupport/AppTestEnv.h"
#include "testsupport/QtPrinters.h"
#include "testsupport/doubles/RecordingSystemLog.h"

using namespace quova;

namespace {

QStringList fileLines(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  const QByteArray all = f.readAll();
  EXPECT_TRUE(all.isEmpty() || all.endsWith('\n'));
  QStringList lines = QString::fromUtf8(all).split('\n');
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

const QRegularExpression kLine(R"(^(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}) (\d+):([0-9a-f]+) (.*)$)");

}  // namespace

TEST(Log, ASecondRunLeavesOnlyItsOwnLinesInTheLineFormat) {
  const QString path = QXLogger::defaultPath();
  QDir().mkpath(QFileInfo(path).path());
  {
    QXLogger first(path);
    first.writeLine("first run");
  }
  QXLogger second(path);
  second.writeLine("Архив.zip opened");
  second.writeLine("ファイル");
  const QStringList lines = fileLines(path);
  ASSERT_EQ(lines.size(), 2);
  const auto m = kLine.match(lines[0]);
  ASSERT_TRUE(m.hasMatch()) << lines[0].toStdString();
  EXPECT_EQ(m.captured(2).toLongLong(), ::getpid());
  EXPECT_EQ(m.captured(3).toULongLong(nullptr, 16), static_cast<qulonglong>(::syscall(SYS_gettid)));
  EXPECT_EQ(m.captured(4), "Архив.zip opened");
  EXPECT_LE(std::abs(QDateTime::fromString(m.captured(1), "yyyy-MM-dd HH:mm:ss.zzz").secsTo(QDateTime::currentDateTime())), 5);
  EXPECT_EQ(kLine.match(lines[1]).captured(4), "ファイル");
}

TEST(Log, EightThreadsWriteWholeLines) {
  const QString path = qvtest::TestRoot() + "/threads.log";
  QXLogger logger(path);
  constexpr int kThreads = 8, kLines = 10000;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&logger, t] {
      const QString pad(40 + t * 13, QChar('a' + t));
      for (int i = 0; i < kLines; ++i) logger.writeLine(QString("t%1 #%2 %3").arg(t).arg(i).arg(pad));
    });
  }
  for (auto& th : threads) th.join();
  const QStringList lines = fileLines(path);
  ASSERT_EQ(lines.size(), kThreads * kLines);
  std::vector<int> next(kThreads, 0);
  std::set<QString> tids;
  for (const QString& line : lines) {
    const auto m = kLine.match(line);
    ASSERT_TRUE(m.hasMatch()) << line.toStdString();
    const QStringList parts = m.captured(4).split(' ');
    ASSERT_EQ(parts.size(), 3);
    const int t = parts[0].mid(1).toInt();
    ASSERT_EQ(parts[1], "#" + QString::number(next[t])) << "lines of one thread out of order";
    ++next[t];
    EXPECT_EQ(parts[2], QString(40 + t * 13, QChar('a' + t)));
    tids.insert(m.captured(3));
  }
  EXPECT_EQ(tids.size(), static_cast<size_t>(kThreads));
}

TEST(Log, PercentSignsAreLoggedLiterallyEverywhere) {
  RecordingSystemLog system;
  SystemLog::setShared(&system);
  const QString path = qvtest::TestRoot() + "/percent.log";
  QXLogger logger(path);
  QXLogReplaceForTests(&logger);
  QXLog_("value %@ and %d and %s%n");
  QXLogReplaceForTests(nullptr);
  QXLog_("before the log exists");  // only the system log gets it
  SystemLog::setShared(nullptr);
  EXPECT_EQ(system.lines(), (QStringList{"value %@ and %d and %s%n", "before the log exists"}));
  const QStringList lines = fileLines(path);
  ASSERT_EQ(lines.size(), 1);
  EXPECT_EQ(kLine.match(lines[0]).captured(4), "value %@ and %d and %s%n");
}

TEST(Log, WithoutAUsableFolderOnlyTheSystemLogIsWritten) {
  QXLogger logger(qvtest::TestRoot() + "/missing/folder/Quova-Mac.log");
  EXPECT_FALSE(logger.hasFile());
  logger.writeLine("nowhere");  // no crash, nothing written
}
