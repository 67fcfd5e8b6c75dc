// A task's run: the last-run time is stored and the scan handed to the thread pool, which also writes
// the results file (a large one would hold the main thread up); the outcome comes back to the main
// thread, where the notification, the running list and the caller's completion are done in that order.
// The run holds the task until it has answered.
#include <QDateTime>
#include <QFile>
#include <QThreadPool>
#include <cstdio>

#include "dff/DuplicateScan.h"
#include "dff/QXDFFHelper.h"
#include "dff/QXDuplicateFileFinderOperation.h"
#include "platform/DesktopNotifications.h"
#include "platform/MainThread.h"
#include "shell/QXLogger.h"

namespace quova {
namespace {
std::atomic<int> g_scans{0};
}

int QXDuplicateFileFinderOperation::scansInProgress() { return g_scans.load(); }

QString QXDuplicateFileFinderOperation::noticeIdentifier() const {
  return bgtFile + "+" + QString::number(QDateTime::currentSecsSinceEpoch());
}

void QXDuplicateFileFinderOperation::sendNotice() {
  qint64 files = 0;
  for (const DffGroupPtr& g : result) files += g->items.size();
  const QString body = result.isEmpty()
                           ? QString("No files found in your '%1' search.").arg(name)
                           : QString("Clean up %1 duplicate files in your '%2' search.").arg(files - ignoreList.size()).arg(name);
  QXLog_("Duplicate finder: " + body);
  DesktopNotifications::shared().post({noticeIdentifier(), "Quova", body, {"default", "Show"}});
}

void QXDuplicateFileFinderOperation::sendErrorNotice(const QString& message) {
  QXLog_("Duplicate finder: " + message);
  DesktopNotifications::shared().post({noticeIdentifier(), "Quova", message, {}});
}

void QXDuplicateFileFinderOperation::runWithCompletionBlock(std::function<void(QList<DffGroupPtr>, bool)> done) {
  if (running_.exchange(true)) return;
  ++g_scans;
  QXDFFHelper::setLastRun(bgtFile);
  result.clear();
  const DffScanInput input{name, targetFolders, cloudFolders, recurse, DffRunHost::shared()};
  const QString results = resultPath();
  auto self = shared_from_this();
  QThreadPool::globalInstance()->start([self, input, results, done = std::move(done)]() mutable {
    DffScanOutcome outcome = DuplicateScan::run(input);
    // Written here beside its place, put in place on the main thread as the run ends: a list read
    // meanwhile takes a results file for a run that has ended, and would show this one complete.
    const QString written = results + ".part";
    if (outcome.message.isEmpty()) saveResults(written, outcome.groups);
    MainThread::post([self, results, written, outcome = std::move(outcome), done = std::move(done)]() mutable {
      const bool listed = outcome.message.isEmpty();
      if (listed && ::rename(QFile::encodeName(written).constData(), QFile::encodeName(results).constData()) != 0) {
        QFile::remove(written);  // no groups wrote nothing; no older file stays either way
        QFile::remove(results);
      }
      if (!listed) {
        self->sendErrorNotice(outcome.message);
      } else {
        self->result = std::move(outcome.groups);
        self->sendNotice();
      }
      QXDFFHelper::removeFromRunningList(self->bgtFile);
      self->running_ = false;
      if (done) done(listed ? self->result : QList<DffGroupPtr>(), listed);
      --g_scans;
    });
  });
}

}  // namespace quova
