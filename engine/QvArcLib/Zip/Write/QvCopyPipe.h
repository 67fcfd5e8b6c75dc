// QvCopyPipe: the pipe that copies one unchanged member's stored bytes from the old archive into the
// new one: a QvCopySourceNode reading the input and a QvCopyTargetNode writing the span output, with
// no link nodes. Build makes (or reuses) the nodes, Run starts the pipe on a thread of its own where it
// waits, corked; the copy item in the process stage positions the input, writes the local header and
// uncorks it with the member's compressed size, then WaitFor joins the thread and raises the failure a
// node recorded. A pipe still running when it is destroyed is terminated without touching the input.
#pragma once

#include <cstdint>
#include <memory>
#include <thread>

#include "QvArcLib/Zip/Write/QvAddCallbacks.h"
#include "QvArcLib/Zip/Write/QvCopySourceNode.h"
#include "QvArcLib/Zip/Write/QvCopyTargetNode.h"
#include "QvLib/QvError.h"

namespace QvLib {
class QvFileIO;
class QvProgress;
}  // namespace QvLib
namespace QvPipeLib {
class QvPipe;
}

namespace QvArcLib {

class QvSpanOutput;
class QvZipFile;

class QvCopyPipe {
 public:
  QvCopyPipe(QvZipFile& archive, QvLib::QvProgress& progress);
  ~QvCopyPipe();
  QvCopyPipe(const QvCopyPipe&) = delete;
  QvCopyPipe& operator=(const QvCopyPipe&) = delete;

  // duplicateReferences is kept for the caller's bookkeeping; the pipe does not use it.
  void Build(QvLib::QvFileIO& input, bool duplicateReferences, QvSpanOutput& output);
  void Run();
  void Uncork(int64_t bytes);
  void WaitFor();
  void TerminatePipe();
  bool Running() const { return running_; }

  int64_t BytesRead() const { return source_ ? source_->BytesPassedOn() : 0; }
  int64_t BytesWritten() const { return target_.BytesWritten(); }

 private:
  QvZipFile& archive_;
  UIAddCallBack callback_;
  QvCopyTargetNode target_;
  QvLib::QvProgress& progress_;
  QvLib::QvErrorInfo error_;
  std::unique_ptr<QvCopySourceNode> source_;
  std::unique_ptr<QvPipeLib::QvPipe> pipe_;
  std::thread thread_;
  bool running_ = false;
};

}  // namespace QvArcLib
