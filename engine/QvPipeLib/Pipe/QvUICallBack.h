// The two callback interfaces of a pipe.
//
// QvUICallBack is what an archive class gives QvPipe::Execute: the target node calls it after each
// buffer (on the thread that called Execute) with its first message queue; true goes on, false aborts
// the run with QvFatalError 7002. A typical one drains the archive's message queues, reports progress
// and answers false when the user asked to abort. A link node may be given its own (QvCrcProgress); it
// then runs on that node's thread.
//
// QvErrorCallBack receives the failure record of each node thread that fails (QvPipeErrorHandler).
#pragma once

namespace QvLib {
class QvThreadedMsgQueue;
struct QvErrorInfo;
}  // namespace QvLib

namespace QvPipeLib {

class QvUICallBack {
 public:
  virtual ~QvUICallBack() = default;
  virtual bool operator()(QvLib::QvThreadedMsgQueue& queue) = 0;
};

class QvErrorCallBack {
 public:
  virtual ~QvErrorCallBack() = default;
  virtual void operator()(QvLib::QvErrorInfo& error) = 0;
};

}  // namespace QvPipeLib
