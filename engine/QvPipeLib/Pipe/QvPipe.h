// A pipe: one source node, ordered link nodes and one target node, run once by Execute.
//
// Execute starts every source and link node on a pool thread (QvNodeThreadPool) and runs the target on
// the calling thread, then waits for every node thread, last link node first. Every failure a node
// thread reports goes to QvPipeErrorHandler, which keeps the first record of the highest level; once
// all threads have ended, Execute rethrows it (the exception class follows the level). The node threads'
// stream signals (QvPipeThread) make a failure anywhere end every node, so Execute never hangs on one.
// ExecuteInline runs the same nodes one after the other on the calling thread, for data small enough to
// wait whole in the streams. The pipe does not own its nodes. Build a new pipe for every run; nodes are
// reused after their Reset.
//
//   QvPipe pipe(q1, q2, source);          // message queues, source node
//   pipe.AddNode(decrypt); pipe.AddNode(inflate); pipe.AddNode(crc);   // data order
//   pipe.SetTargetNode(target);
//   pipe.Execute(uiCallback);             // true, or throws the QvLib::QvError
#pragma once

#include <mutex>
#include <vector>

#include "QvLib/QvError.h"
#include "QvPipeLib/Pipe/QvNode.h"
#include "QvPipeLib/Pipe/QvUICallBack.h"

namespace QvPipeLib {

// Keeps the pipe's failure: a record replaces the kept one only when its level is strictly higher.
class QvPipeErrorHandler : public QvErrorCallBack {
 public:
  QvPipeErrorHandler(QvLib::QvErrorInfo* record, std::mutex* lock) : m_pRecord(record), m_pLock(lock) {}
  void operator()(QvLib::QvErrorInfo& error) override;

 private:
  QvLib::QvErrorInfo* m_pRecord;
  std::mutex* m_pLock;
};

class QvPipe {
 public:
  QvPipe(QvLib::QvThreadedMsgQueue& queue1, QvLib::QvThreadedMsgQueue& queue2, QvSourceNode& source);
  // A pipe without message queues (tests, tools).
  explicit QvPipe(QvSourceNode& source);
  ~QvPipe();
  QvPipe(const QvPipe&) = delete;
  QvPipe& operator=(const QvPipe&) = delete;

  // Appends a link node and connects its input to the previous node's output.
  bool AddNode(QvLinkNode& node);
  bool SetTargetNode(QvTargetNode& target);
  // Runs the pipe once: true, or throws the most severe failure. Without a target node it reports
  // the check and throws QvFatalError 7030.
  bool Execute(QvUICallBack& callback);
  // Runs the pipe once on the calling thread: the source to its end, then each link node, then the
  // target, with the same failure handling as Execute. For small inputs, whose data fits in the
  // streams: no thread is started and no hand-over waits. A stream that would have to wait fails
  // the run (7001) instead (QvDataStream::SetInline).
  bool ExecuteInline(QvUICallBack& callback);
  // Throws the kept record when it is a failure other than 7003.
  void ThrowIfErrorIndicated() const;
  QvLib::QvErrorInfo ErrorRecord() const;
  // The archive's message queues (kept for the archive class; the pipe posts nothing).
  QvLib::QvThreadedMsgQueue* MsgQueue1() const { return m_pMsgQueue1; }
  QvLib::QvThreadedMsgQueue* MsgQueue2() const { return m_pMsgQueue2; }

 private:
  QvLib::QvThreadedMsgQueue* m_pMsgQueue1 = nullptr;
  QvLib::QvThreadedMsgQueue* m_pMsgQueue2 = nullptr;
  QvSourceNode* m_pSource;
  QvTargetNode* m_pTarget = nullptr;
  std::vector<QvLinkNode*> m_Links;
  QvLib::QvErrorInfo m_Error;
  mutable std::mutex m_Lock;
};

}  // namespace QvPipeLib
