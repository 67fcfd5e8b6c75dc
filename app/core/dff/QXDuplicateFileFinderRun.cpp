// A task's run: the last-run time is stored and the scan handed to the thread pool, which also writes
// the results into a new file beside their place (a large one would hold the main thread up); the
// outcome comes back to the main thread, where the file is put in place (only over a results file the
// finder wrote), then the notification, the running list and the caller's completion follow.
// The run holds the task until it has answered.
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QThreadPool>
#include <cstdio>

#include "base/shell/QXLogger.h"
#include "core/dff/DffJsonFiles.h"
#include "core/dff/DuplicateScan.h"
#include "core/dff/QXDFFHelper.h"
#include "core/dff/QXDuplicateFileFinderOperation.h"
#include "platform/DesktopNotifications.h"
#include "platform/MainThread.h"

namespace quova {
namespace {
std::atomic<int> g_scans{0};

// The groups in a new hidden file beside the results' place (O_EXCL, so nothing there is written
// over); its path, or empty when it could not be written.
QString writeBeside(const QString& results, const QList<DffGroupPtr>& groups) {
  const QFileInfo info(results);
  QTemporaryFile f(info.absolutePath() + "/." + info.fileName() + ".XXXXXX");
  f.setAutoRemove(false);
  if (!f.open()) return {};
  const bool ok = DffJsonFiles::putResults(f, groups) && f.flush();
  f.close();
  if (!ok) {
    f.remove();
    return {};
  }
  return f.fileName();
}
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
  lastNotice_ = message;
  QXLog_("Duplicate finder: " + message);
  DesktopNotifications::shared().post({noticeIdentifier(), "Quova", message, {}});
}

void QXDuplicateFileFinderOperation::runWithCompletionBlock(std::function<void(QList<DffGroupPtr>, bool)> done) {
  if (running_.exchange(true)) return;
  ++g_scans;
  lastNotice_.clear();
  QXDFFHelper::setLastRun(bgtFile);
  result.clear();
  const DffScanInput input{name, targetFolders, cloudFolders, recurse, DffRunHost::shared()};
  const QString results = resultPath();
  auto self = shared_from_this();
  QThreadPool::globalInstance()->start([self, input, results, done = std::move(done)]() mutable {
    DffScanOutcome outcome = DuplicateScan::run(input);
    // Written here into a new file of its own beside its place, put in place on the main thread as the
    // run ends: a list read meanwhile takes a results file for a run that has ended, and would show
    // this one complete.
    QString written;
    // Nothing is made beside a file that is not the finder's.
    if (outcome.message.isEmpty() && !outcome.groups.isEmpty() && mayReplace(results, false))
      written = writeBeside(results, outcome.groups);
    MainThread::post([self, results, written, outcome = std::move(outcome), done = std::move(done)]() mutable {
      bool listed = outcome.message.isEmpty();
      if (listed) {
        // Only a file the finder wrote is replaced or removed: anything else at that place is the user's.
        const bool own = mayReplace(results, false);
        bool saved = own && (outcome.groups.isEmpty() ? !QFile::exists(results) || QFile::remove(results)
                                                      : !written.isEmpty() && ::rename(QFile::encodeName(written).constData(),
                                                                                       QFile::encodeName(results).constData()) == 0);
        if (!saved && !written.isEmpty()) QFile::remove(written);
        if (!saved) {
          listed = false;
          outcome.message = own ? QString("The results of your '%1' search could not be saved.").arg(self->name)
                                : QString("The results of your '%1' search were not saved: \"%2\" is not a results file of "
                                          "the duplicate finder.")
                                      .arg(self->name, results);
        }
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
