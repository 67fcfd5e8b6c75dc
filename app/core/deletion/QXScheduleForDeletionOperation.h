// The deletion run: every due entry of the deletion schedule is deleted in turn, and one reason is kept
// for each that could not be, by full path. Local entries are removed on a worker thread through file
// descriptors: only the object the path named when it was scheduled (a replaced one is left with its
// reason), a link as a link, nothing followed inside a folder and no other file system entered (a mount
// point stays, with its reason). A cloud entry needs the network and a signed-in account; it is found
// again by the one cloud item lookup and deleted through its service, a delete silent for 120 s failing
// with the time-out text. The steps and the answer come on the main thread.
#pragma once

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>

#include "core/deletion/QXScheduleForDeletionTaskItem.h"
#include "stratoline/CloudService.h"

namespace quova {

class QXScheduleForDeletionOperation : public QObject {
  Q_OBJECT
 public:
  using ServiceFor = std::function<std::shared_ptr<Stratoline::CloudService>(const QString& cloudName,
                                                                             const QString& accountIdentifier)>;
  using Reachable = std::function<bool()>;
  using Failures = QMap<QString, QString>;

  QXScheduleForDeletionOperation(ServiceFor serviceFor, Reachable reachable, QObject* parent = nullptr);
  ~QXScheduleForDeletionOperation() override;

  // Deletes the entries due now; `done` gets the failures once, after the last entry. Main thread.
  void doScheduleForDeletionWithCompletionBlock(std::function<void(const Failures&)> done);
  // Whether a run is under way in this process (the instance stays while one is).
  static bool isRunning();

  // Removes a local entry; "" when it is gone (or already was), else the reason. Any thread.
  static QString removeLocal(const QXScheduleForDeletionTaskItem& item);
  static QString replacedText() { return QStringLiteral("This item was replaced after it was scheduled."); }
  static QString otherFileSystemText() { return QStringLiteral("Part of this folder lies on another file system."); }

  void setCloudSilence(std::chrono::milliseconds silence) { silence_ = silence; }

 private:
  struct Run;
  void step(const std::shared_ptr<Run>& run);
  void cloudStep(const std::shared_ptr<Run>& run, const QXScheduleForDeletionTaskItem& item);
  // Records the entry's reason and starts the next step, on the main thread (the run ends there if the
  // operation is gone).
  static void entryDone(QPointer<QXScheduleForDeletionOperation> self, std::shared_ptr<Run> run,
                        QXScheduleForDeletionTaskItem item, QString reason);

  ServiceFor serviceFor_;
  Reachable reachable_;
  std::chrono::milliseconds silence_{120000};
};

}  // namespace quova
