// QvWorkItem: the reusable unit of work that carries one member through the three stages of a
// QvThreadSequence. An item owns its own error record and two unlocked message queues (status lines and
// user messages); it is handed from stage to stage through locked work queues, so only one thread
// works on it at a time. Items live in an item pool while idle (QvItemPool) and go back to it after
// their clean-up stage.
#pragma once

#include "QvLib/QvError.h"
#include "QvLib/QvMsg.h"
#include "QvLib/QvMsgQueue.h"

namespace QvArcLib {

class QvZipFile;
class QvZipAddFiles;

class QvWorkItem {
 public:
  // archive may be null for items that report to nobody (the sequence's own tests).
  explicit QvWorkItem(QvZipFile* archive, QvZipAddFiles* orchestrator = nullptr)
      : archive_(archive), orchestrator_(orchestrator) {}
  QvWorkItem(const QvWorkItem&) = delete;
  QvWorkItem& operator=(const QvWorkItem&) = delete;
  virtual ~QvWorkItem() = default;

  virtual void Prepare() = 0;
  virtual void Process(bool& again) = 0;
  virtual void CleanUp() = 0;
  virtual void WriteStatusLine() = 0;
  virtual void ReturnToWorkPool() = 0;
  virtual void SetWorkPoolError(bool error) = 0;

  virtual void Reset() {
    terminal_ = false;
    ResetErrorInfo();
  }
  virtual void ResetErrorInfo() { error_ = QvLib::QvErrorInfo(); }
  virtual void SetErrorInfo(const QvLib::QvError& e) { error_ = QvLib::QvErrorInfo(e); }
  virtual void SetErrorInfo(const QvLib::QvErrorInfo& e) { error_ = e; }
  virtual QvLib::QvErrorInfo ErrorInfo() const { return error_; }

  // Drain the queues to the archive, oldest first. A refused message (QvFatalError 8) leaves the rest
  // queued.
  virtual bool ProcessMessageQueue();
  virtual bool ProcessVLOQueue();
  void AddToMessageQueue(const QvLib::QvMsg& message, QvLib::QvErrorLevel level);
  void AddToVLOQueue(const QvLib::QvMsg& message);

  // The skip decision for a failed stage: true means the member is skipped and the item goes on.
  virtual bool ContinueWithNext(QvLib::QvErrorInfo error);
  // A stage failed below its stop level and the item was not skipped: its messages still reach the
  // user and the item goes back to its pool, so the owner never waits for it.
  virtual void SkipAfterMinorFailure(const QvLib::QvErrorInfo& error);

  bool IsTerminal() const { return terminal_; }
  void SetTerminal(bool terminal) { terminal_ = terminal; }
  QvZipFile* Archive() const { return archive_; }
  QvZipAddFiles* Orchestrator() const { return orchestrator_; }
  int QueuedMessages() const { return messages_.Size(); }
  int QueuedStatusLines() const { return vlo_.Size(); }

 protected:
  QvZipFile* archive_;
  QvZipAddFiles* orchestrator_;
  bool terminal_ = false;
  QvLib::QvErrorInfo error_;
  QvLib::QvMsgQueue vlo_;
  QvLib::QvMsgQueue messages_;
};

}  // namespace QvArcLib
