// A duplicate-finder task: read from its task file, with the groups of its last run (results file) and
// the files the user keeps out of them (ignore file), both JSON beside the task file. It runs a scan
// (see DuplicateScan) and edits its own schedule in place: the task file textually, the schedule entry
// through the scheduler. Made and used on the main thread; a run works on the thread pool and answers
// on the main thread.
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>

#include "core/cloud/CloudFileRecord.h"
#include "core/dff/QXDFFGroupItem.h"
#include "stratoline/CloudService.h"

namespace quova {

// What a run needs from the application: the network test and the service of a stored cloud record.
struct DffRunHost {
  std::function<bool()> networkUp;
  std::function<std::shared_ptr<Stratoline::CloudService>(const CloudFileRecord&)> serviceFor;
  static DffRunHost& shared();
};

class QXDuplicateFileFinderOperation : public std::enable_shared_from_this<QXDuplicateFileFinderOperation> {
 public:
  explicit QXDuplicateFileFinderOperation(const QString& bgtFile);
  ~QXDuplicateFileFinderOperation();

  QString name;
  QString cstDescription;
  qint64 frequency = 1;
  double startTimeInterval = 0;
  bool recurse = false;
  QStringList targetFolders;
  QList<CloudFileRecord> cloudFolders;
  QString bgtFile;
  bool isDefaultTask = false;
  bool isInvalid = false;
  bool isRunning = false;
  QList<DffGroupPtr> result;
  QStringList ignoreList;

  void parseXML();
  void loadResult();
  // Writes the groups; a run without groups removes the results file. A file at the results' or the
  // ignore list's place is replaced or removed only when the finder wrote it (or it lies in the task
  // store); any other file there is the user's and stays as it is (the write then fails).
  void saveResultToBgtFile();
  static bool saveResults(const QString& resultPath, const QList<DffGroupPtr>& groups);
  void updateIgnoreList(const QList<DffItemPtr>& files);
  QString resultPath() const;
  QString ignorePath() const;
  void removeResult();
  // Whether the finder may replace or remove what lies at the path (nothing, or a file it wrote).
  static bool mayReplace(const QString& path, bool ignoreList);
  qint64 numberOfDuplicates() const;
  QDateTime startDate() const;

  // Starts a scan (the task must be held by a shared pointer, which the run keeps); `done` runs on the
  // main thread with the groups (none listed after an error notice), after the notification.
  void runWithCompletionBlock(std::function<void(QList<DffGroupPtr> groups, bool listed)> done);
  bool runInProgress() const { return running_.load(); }
  // The error notice of the last run (empty when it listed its groups).
  QString lastNotice() const { return lastNotice_; }
  // Scans under way in the program (they keep the document controller busy).
  static int scansInProgress();

  // The notifications of a run's end.
  void sendNotice();
  void sendErrorNotice(const QString& message);
  QString noticeIdentifier() const;

  // Schedule edits (main thread).
  void updateFrequency(qint64 days);
  void updateStartTime(const QTime& time);
  void updateStartDate(const QDate& date);
  void removeStartDate();
  // The first start after now from `start`, stepping by the frequency.
  static QDateTime nextStart(const QDateTime& start, qint64 frequencyDays, const QDateTime& now);

 private:
  void replaceInTaskFile(const QString& from, const QString& to);
  void rescheduleFrom(const QDateTime& start);

  std::atomic<bool> running_{false};

  QString lastNotice_;
};

}  // namespace quova
