// The threaded copy: a pipe of a file source, a progress tracker and a file target, run with a pipe
// callback that hands the nodes' messages to the archive callback, reports the percentage and asks for
// an abort between buffers. Names compare as file names (letter case ignored), so a file is never
// copied onto itself.
#include "QvArcLib/Zip/Edit/QvThreadedFileCopy.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cwctype>
#include <string>

#include "QvArcLib/Core/QvArcCallback.h"
#include "QvArcLib/Zip/Load/QvZipFile.h"
#include "QvLib/QvFileIO.h"
#include "QvLib/QvMsgQueue.h"
#include "QvLib/QvProgress.h"
#include "QvPipeLib/LinkNodes/Check/QvProgressTracker.h"
#include "QvPipeLib/Pipe/QvPipe.h"
#include "QvPipeLib/Pipe/QvUICallBack.h"
#include "QvPipeLib/SourceNodes/QvFileIn.h"
#include "QvPipeLib/TargetNodes/QvFileOut.h"

namespace QvArcLib {

namespace {

// Copies one file to another through a pipe whose nodes share two message queues, with a tracker
// feeding a shared progress object. Bad arguments, equal names and a missing source are refused
// before the target is touched. While the pipe runs, its callback empties both queues, passes on
// the percentage and says whether to continue. Both queues are emptied again after success or
// failure, and exceptions become the error argument and a false result.
void Drain(QvLib::QvThreadedMsgQueue& queue, QvArcCallback* cb) {
  QvLib::QvMsg m;
  QvLib::QvErrorLevel level;
  // Without a callback the queue is still emptied and its messages are dropped.
  while (queue.GetFromQueue(m, level))
    if (cb) cb->ProcessMessage(level, m);
}

class CopyPipeCallBack : public QvPipeLib::QvUICallBack {
 public:
  CopyPipeCallBack(QvLib::QvThreadedMsgQueue& q1, QvLib::QvThreadedMsgQueue& q2, QvLib::QvThreadedProgress& progress,
                   QvArcCallback* cb)
      : q1_(q1), q2_(q2), progress_(progress), cb_(cb) {}
  // Ignores the queue passed in and drains the two it holds, which are the ones the nodes were
  // built with. Returning false asks the pipe to stop.
  bool operator()(QvLib::QvThreadedMsgQueue&) override {
    Drain(q1_, cb_);
    Drain(q2_, cb_);
    cb_->PercentComplete(progress_.GetPercentComplete());
    return !cb_->AbortByUser();
  }

 private:
  QvLib::QvThreadedMsgQueue& q1_;
  QvLib::QvThreadedMsgQueue& q2_;
  QvLib::QvThreadedProgress& progress_;
  QvArcCallback* cb_;
};

std::wstring Folded(const QvLib::FidString& s) {
  std::wstring w = s.c_str();
  for (wchar_t& c : w) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
  return w;
}

}  // namespace

bool QvThreadedFileCopy(const QvLib::FidString& source, const QvLib::FidString& target, QvLib::QvErrorInfo& error,
                        QvArcCallback* callback) {
  error = QvLib::QvErrorInfo();
  if (!source.HasValue() || source.Length() == 0 || !target.HasValue() || target.Length() == 0 || !callback) {
    error = QvLib::QvErrorInfo(kQvArcBadOption, QvLib::kQvLevelFatal);
    return false;
  }
  // "Data.zip" and "DATA.ZIP" both fold to "data.zip" and are refused here, because opening the
  // target with w+b would empty the source.
  if (Folded(source) == Folded(target)) {
    error = QvLib::QvErrorInfo(236, QvLib::kQvLevelFatal);
    return false;
  }
  const std::string from = source.Utf8(), to = target.Utf8();
  struct stat st {};
  if (::stat(from.c_str(), &st) != 0) {
    error = QvLib::QvErrorInfo(kQvArcFileNotInArchive, QvLib::kQvLevelFatal);
    return false;
  }
  QvLib::QvThreadedMsgQueue q1, q2;
  QvLib::QvThreadedProgress progress;
  // Declared outside the try so that the failure path can close both files after unwinding has
  // destroyed the nodes that refer to them.
  QvLib::QvFileIO in(source), out(target);
  bool opened = false;
  try {
    if (!in.Open(L"rb")) throw QvLib::QvFatalError(kQvArcCannotOpenForInput);
    if (!out.Open(L"w+b")) throw QvLib::QvFatalError(kQvArcCannotOpenForOutput);
    // Set once both opens have succeeded, so a failed open does not delete a file already at the
    // target path.
    opened = true;
    QvPipeLib::QvFileIn sourceNode(in, q1, q2);
    QvPipeLib::QvProgressTracker tracker(progress, q1, q2);
    QvPipeLib::QvFileOut targetNode(out, q1, q2);
    QvPipeLib::QvPipe pipe(q1, q2, sourceNode);
    pipe.AddNode(tracker);
    pipe.SetTargetNode(targetNode);
    progress.ResetToZero();
    progress.SetTotalBytes(static_cast<long long>(st.st_size));
    CopyPipeCallBack cb(q1, q2, progress, callback);
    pipe.Execute(cb);
    Drain(q1, callback);
    Drain(q2, callback);
    in.Close();
    // Buffered data may fail to reach the disk only at close, so a failed close counts as a failed
    // copy and the target is removed.
    if (!out.Close()) throw QvLib::QvFatalError(kQvArcWriteFailed);
    return true;
  } catch (const QvLib::QvError& e) {
    error = e;
  } catch (...) {
    error = QvLib::QvErrorInfo(kQvArcUnknownError, QvLib::kQvLevelFatal);
  }
  Drain(q1, callback);
  Drain(q2, callback);
  in.Close();
  out.Close();
  if (opened) ::unlink(to.c_str());
  return false;
}

QvZipFile* QvCreateZipFileArchiveInstance(const QvLib::FidString& name) { return new QvZipFile(name); }

}  // namespace QvArcLib
