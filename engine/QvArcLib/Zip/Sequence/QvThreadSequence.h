// QvThreadSequence: three stage threads (prepare, process, clean-up) joined by work queues, plus a
// failed-items queue. The owner queues one item per member and then a terminal item; each stage runs
// its step on every item in queue order and passes it on. A failure at or above the stage's stop level
// (20 in prepare and process, 10 in clean-up) that the item does not skip parks the item in the
// failed-items queue and stops the sequence: error flags travel down the queues and, from the
// clean-up stage, up into the owner's pools. A failure below the stop level returns the item to its
// pool after its messages are drained.
#pragma once

#include <memory>
#include <thread>

#include "QvArcLib/Zip/Sequence/QvItemPool.h"
#include "QvArcLib/Zip/Sequence/QvWorkQueue.h"
#include "QvLib/QvError.h"

namespace QvArcLib {

class QvWorkItem;

class QvThreadSequence {
 public:
  enum Stage { kPrepare = 0, kProcess = 1, kCleanUp = 2 };

  QvThreadSequence();
  QvThreadSequence(const QvThreadSequence&) = delete;
  QvThreadSequence& operator=(const QvThreadSequence&) = delete;
  ~QvThreadSequence();

  void SetPoolGroup(QvWorkPoolGroup* group) { poolGroup_ = group; }
  void EnqueueForSequence(QvWorkItem* item);
  void SetError(bool error);
  void StartThreads();
  void WaitForThreadsToStop();

  QvWorkQueue& FailedItems() { return failed_; }
  // The skip decision shared by all three stages.
  static bool ZipContinueWithNextHandling(QvLib::QvErrorInfo& error, QvWorkItem& item);

 private:
  void RunStage(Stage stage);
  void StageStep(Stage stage, QvWorkItem& item);

  std::unique_ptr<QvWorkQueue> queues_[3];
  std::thread threads_[3];
  QvWorkPoolGroup* poolGroup_ = nullptr;
  QvWorkQueue failed_;
};

}  // namespace QvArcLib
