// QvThreadSequence: the stage loop. Every stage catches everything its step throws and turns it into an
// error record; the record's level, the stage's stop level and the item's skip answer decide whether
// the item goes on, goes back to its pool or stops the sequence.
#include "QvArcLib/Zip/Sequence/QvThreadSequence.h"

#include <new>

#include "QvArcLib/Zip/Sequence/QvWorkItem.h"
#include "QvLib/QvHooks.h"

namespace QvArcLib {

namespace {
// Runs three threads over three queues: a successful step hands the item to the next queue, and
// the clean-up step hands it back to its pool. From that moment another thread may be using the
// item, so the stage that passed it on must leave it alone. A null from a queue means its error
// flag is set, and the thread flags whatever comes next and ends. No stage flags a queue before
// its own, so a waiting prepare thread ends only when the owner calls SetError or queues the
// terminal item.
constexpr const wchar_t* kUnit = L"QvThreadSequence.cpp";

QvLib::QvErrorLevel StopLevel(QvThreadSequence::Stage stage) {
  return stage == QvThreadSequence::kCleanUp ? QvLib::kQvLevelWarning : QvLib::kQvLevelCorrectable;
}
}  // namespace

QvThreadSequence::QvThreadSequence() {
  for (auto& q : queues_) q = std::make_unique<QvWorkQueue>();
}

QvThreadSequence::~QvThreadSequence() {
  WaitForThreadsToStop();
  poolGroup_ = nullptr;
}

void QvThreadSequence::EnqueueForSequence(QvWorkItem* item) {
  if (!queues_[kPrepare]->AddToBack(item)) QvLib::QvAssertFailed(kUnit, __LINE__);
}

void QvThreadSequence::SetError(bool error) { queues_[kPrepare]->SetError(error); }

void QvThreadSequence::StartThreads() {
  for (int s = 0; s < 3; ++s) threads_[s] = std::thread([this, s] { RunStage(static_cast<Stage>(s)); });
}

void QvThreadSequence::WaitForThreadsToStop() {
  for (auto& t : threads_)
    if (t.joinable()) t.join();
}

// On true the item is already back in its pool and must not be touched. If the item itself throws
// here, that failure replaces error, and the caller weighs the new one against the stop level.
bool QvThreadSequence::ZipContinueWithNextHandling(QvLib::QvErrorInfo& error, QvWorkItem& item) {
  if (error.id == 0) return false;
  try {
    if (item.ContinueWithNext(error)) {
      item.ReturnToWorkPool();
      return true;
    }
  } catch (const std::bad_alloc&) {
    error = QvLib::QvErrorInfo(4, QvLib::kQvLevelFatal);
  } catch (const QvLib::QvError& e) {
    error = QvLib::QvErrorInfo(e);
  } catch (...) {
    error = QvLib::QvErrorInfo(38, QvLib::kQvLevelFatal);
  }
  return false;
}

void QvThreadSequence::StageStep(Stage stage, QvWorkItem& item) {
  switch (stage) {
    case kPrepare:
      if (!item.IsTerminal()) item.Prepare();
      if (!queues_[kProcess]->AddToBack(&item)) throw QvLib::QvFatalError(4);
      break;
    case kProcess:
      if (!item.IsTerminal()) {
        item.WriteStatusLine();
        bool again = false;
        item.Process(again);
        if (again) {
          // RunStage has already taken the item out, so putting it at the front makes it run again
          // before later members.
          if (!queues_[kProcess]->AddToFront(&item)) throw QvLib::QvFatalError(4);
          break;
        }
      }
      if (!queues_[kCleanUp]->AddToBack(&item)) throw QvLib::QvFatalError(4);
      break;
    case kCleanUp:
      if (!item.IsTerminal()) {
        item.CleanUp();
        item.ProcessMessageQueue();
        item.ProcessVLOQueue();
      }
      item.ReturnToWorkPool();
      break;
  }
}

void QvThreadSequence::RunStage(Stage stage) {
  QvWorkQueue& input = *queues_[stage];
  for (;;) {
    QvWorkItem* item = input.Front();
    if (item == nullptr) {
      if (stage == kCleanUp) {
        if (poolGroup_ != nullptr) poolGroup_->SetWorkPoolError(true);
      } else {
        queues_[stage + 1]->SetError(true);
      }
      return;
    }
    // Removed before the step, because a process step that asks to run again puts the item at the
    // front of this same queue.
    if (!input.RemoveFront()) QvLib::QvAssertFailed(kUnit, __LINE__);
    QvLib::QvErrorInfo error;
    // Read before the step, because afterwards the owner may already have reset the item for
    // another member.
    const bool terminal = item->IsTerminal();
    try {
      StageStep(stage, *item);
    } catch (const std::bad_alloc&) {
      error = QvLib::QvErrorInfo(4, QvLib::kQvLevelFatal);
    } catch (const QvLib::QvError& e) {
      error = QvLib::QvErrorInfo(e);
    } catch (...) {
      error = QvLib::QvErrorInfo(38, QvLib::kQvLevelFatal);
    }
    // An error of level none with a nonzero id, such as QvNoError(220), still counts as a failure.
    if (error.id != 0 || error.level != QvLib::kQvLevelNone) {
      if (!ZipContinueWithNextHandling(error, *item)) {
        if (error.level >= StopLevel(stage)) {
          item->SetErrorInfo(error);
          // Clean-up has no later queue to flag, so the item flags its own pool, which wakes an
          // owner waiting in GetFrom.
          if (stage == kCleanUp) item->SetWorkPoolError(true);
          if (!failed_.AddToBack(item)) delete item;
          if (stage != kCleanUp) queues_[stage + 1]->SetError(true);
          return;
        }
        // Below the stop level: the member is skipped, its messages shown, the item reused.
        item->SetErrorInfo(error);
        if (!terminal) item->SkipAfterMinorFailure(error);
        else item->ReturnToWorkPool();
      }
    }
    if (terminal) return;
  }
}

}  // namespace QvArcLib
