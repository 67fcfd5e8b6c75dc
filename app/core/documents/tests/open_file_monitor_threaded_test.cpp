// The open-file monitor: one report per change seen, one question per bundle, a vanished copy
// reported once and forgotten, and registrations from another thread while a scan's delegate waits
// (as it does for the user's answer), which must neither race with the scan nor wait for it.
#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <condition_variable>
#include <thread>

#include "DocumentFixture.h"
#include "core/documents/QXOpenFileMonitor.h"

using namespace quova;
using qvdoc::WriteFile;

namespace {

class OpenFileMonitorTest : public qvdoc::DocumentTest {
 protected:
  struct Report {
    QString entry;
    bool showDialog;
  };
  std::mutex mutex;
  QList<Report> reports;
  QXOpenFileMonitor monitor{[this](const EntryPtr& entry, const QString&, bool showDialog) {
    std::lock_guard lock(mutex);
    reports << Report{entry->path(), showDialog};
  }};

  static EntryPtr entry(const QString& name) {
    auto d = QvFileDetails::fileDetails();
    d->setFilename(name.toStdString());
    return std::make_shared<QXZipEntry>(std::move(d));
  }
  QString copy(const QString& name, const QByteArray& text = "x") {
    WriteFile(path(name), text);
    return path(name);
  }
  // A later modification time, whatever the clock's resolution.
  static void touchLater(const QString& file, int seconds = 5) {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(QFileInfo(file).lastModified().addSecs(seconds), QFileDevice::FileModificationTime));
  }
  QList<Report> take() {
    std::lock_guard lock(mutex);
    return std::exchange(reports, {});
  }
};

TEST_F(OpenFileMonitorTest, AChangeIsReportedOnceWithTheQuestion) {
  const QString a = copy("a.txt");
  monitor.monitorFile(a, entry("a.txt"));
  monitor.monitorFile(copy("b.txt"), entry("b.txt"));
  monitor.scanForChanges();
  EXPECT_TRUE(take().isEmpty());
  touchLater(a);
  EXPECT_TRUE(monitor.hasFilesChanged());
  monitor.scanForChanges();
  const auto first = take();
  ASSERT_EQ(first.size(), 1);
  EXPECT_EQ(first.first().entry, "a.txt");
  EXPECT_TRUE(first.first().showDialog);
  monitor.scanForChanges();
  EXPECT_TRUE(take().isEmpty());
  // unmonitorFile leaves the set as it is; cleanFileList empties it.
  monitor.unmonitorFile(a);
  EXPECT_EQ(monitor.watchedPaths().size(), 2);
  monitor.cleanFileList();
  EXPECT_TRUE(monitor.watchedPaths().isEmpty());
}

TEST_F(OpenFileMonitorTest, TwoFilesOfOneBundleAskOnce) {
  const QString plist = copy("Info.plist");
  const QString tool = copy("tool");
  const QString other = copy("c.txt");
  monitor.monitorFile(plist, entry("Tool.app/Contents/Info.plist"));
  monitor.monitorFile(tool, entry("tool.app/Contents/MacOS/tool"));
  monitor.monitorFile(other, entry("c.txt"));
  for (const QString& f : {plist, tool, other}) touchLater(f);
  monitor.scanForChanges();
  const auto got = take();
  ASSERT_EQ(got.size(), 3);
  EXPECT_TRUE(got.at(0).showDialog);
  EXPECT_FALSE(got.at(1).showDialog);  // the same bundle, whatever the case of its name
  EXPECT_TRUE(got.at(2).showDialog);
}

TEST_F(OpenFileMonitorTest, AVanishedCopyIsReportedOnceAndForgotten) {
  const QString a = copy("a.txt");
  monitor.monitorFile(a, entry("a.txt"));
  QFile::remove(a);
  EXPECT_TRUE(monitor.hasFilesChanged());
  monitor.scanForChanges();
  EXPECT_EQ(take().size(), 1);
  EXPECT_TRUE(monitor.watchedPaths().isEmpty());
  monitor.scanForChanges();
  EXPECT_TRUE(take().isEmpty());
}

TEST_F(OpenFileMonitorTest, RegistrationsWhileTheDelegateWaitsNeitherRaceNorWait) {
  const QString a = copy("a.txt");
  std::mutex m;
  std::condition_variable cv;
  bool asking = false, answered = false;
  QXOpenFileMonitor waiting([&](const EntryPtr&, const QString&, bool) {
    std::unique_lock lock(m);
    asking = true;
    cv.notify_all();
    cv.wait(lock, [&] { return answered; });
  });
  waiting.monitorFile(a, entry("a.txt"));
  touchLater(a);
  std::thread scan([&] { waiting.scanForChanges(); });
  {
    std::unique_lock lock(m);
    ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(10), [&] { return asking; }));
  }
  // The scan holds its lock across the question: registrations and questions about the set go on.
  const auto started = std::chrono::steady_clock::now();
  for (int i = 0; i < 200; ++i) waiting.monitorFile(copy(QString("n%1.txt").arg(i)), entry(QString("n%1.txt").arg(i)));
  EXPECT_FALSE(waiting.hasFilesChanged());
  EXPECT_EQ(waiting.watchedPaths().size(), 201);
  waiting.cleanFileList();
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
  {
    std::lock_guard lock(m);
    answered = true;
  }
  cv.notify_all();
  scan.join();
  EXPECT_TRUE(waiting.watchedPaths().isEmpty());
}

}  // namespace
