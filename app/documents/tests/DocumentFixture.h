// Shared helpers of the document tests: a scripted prompter and recording system log installed per
// test, a fresh folder, peer tools run through the shell, waiting with the event loop running, and a
// recording view-controller delegate.
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <mutex>

#include "documents/EngineSeam.h"
#include "documents/QXZipArchive.h"
#include "documents/QXZipOperation.h"
#include "platform/FolderPanel.h"
#include "platform/ScriptedPrompter.h"
#include "platform/SystemLog.h"
#include "platform/UserDefaults.h"

namespace qvdoc {

// Runs a shell command line in dir; its standard output.
inline QString Sh(const QString& dir, const QString& command, int* status = nullptr) {
  QProcess p;
  p.setWorkingDirectory(dir);
  p.start("/bin/sh", {"-c", command});
  p.waitForFinished(60000);
  if (status) *status = p.exitCode();
  return QString::fromUtf8(p.readAllStandardOutput());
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

// The view controller's calls, recorded.
class RecordingDelegate : public quova::QXZipArchiveDelegate {
 public:
  void updateView() override { add("updateView"); }
  void reDoPresentPanelToRenameZipArchive() override { add("reDoPresentPanelToRenameZipArchive"); }
  void refreshExpandedViewActiveNode() override { add("refreshExpandedViewActiveNode"); }
  void updatePathBar() override { add("updatePathBar"); }
  void showRenameSheetForArchive(quova::QXZipArchive*, const quova::EntryPtr& entry) override {
    add("showRenameSheet " + entry->path());
  }
  void showMoveSheetForArchive(quova::QXZipArchive*, const quova::EntryList& entries) override {
    add("showMoveSheet " + QString::number(entries.size()));
  }
  void archivingOperationStartedArchivingFileCount(quova::QXZipOperation*, int64_t) override { add("started"); }
  void archivingOperationHasRemainingFileCount(quova::QXZipOperation*, int64_t, int64_t p) override {
    add("progress " + QString::number(p));
  }
  void archivingOperationFinished(quova::QXZipOperation*) override { add("finished"); }
  void archivingOperationCancelled(quova::QXZipOperation*) override { add("cancelled"); }
  void correctPassword(const QString& password, const QString& file) override {
    add("correctPassword " + password + " " + file);
  }
  void add(const QString& call) {
    std::lock_guard lock(mutex_);
    calls_ << call;
  }
  QStringList calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }
  int count(const QString& call) const { return int(calls().count(call)); }

 private:
  mutable std::mutex mutex_;
  QStringList calls_;
};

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
    quova::EngineSeam::set({}, {});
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
