// QvCopyPipe: node set-up and the pipe thread of a raw member copy.
#include "QvArcLib/Zip/Write/QvCopyPipe.h"

#include <new>

#include "QvArcLib/Zip/Sequence/QvPipeFailure.h"
#include "QvArcLib/Zip/Load/QvZipFile.h"
#include "QvLib/QvProgress.h"
#include "QvPipeLib/Pipe/QvPipe.h"

namespace QvArcLib {

QvCopyPipe::QvCopyPipe(QvZipFile& archive, QvLib::QvProgress& progress)
    : archive_(archive),
      callback_(archive, progress),
      target_(archive.NoteQueue(), archive.ErrorQueue()),
      progress_(progress) {}

// Ends and joins a running thread before the members it uses are destroyed; destroying a joinable
// std::thread would end the process.
QvCopyPipe::~QvCopyPipe() { TerminatePipe(); }

void QvCopyPipe::Build(QvLib::QvFileIO& input, bool, QvSpanOutput& output) {
  if (!source_) source_ = std::make_unique<QvCopySourceNode>(archive_.NoteQueue(), archive_.ErrorQueue());
  source_->Reset(&input);
  // The nodes are reused between members, but the pipe linking them is new for each Build.
  pipe_ = std::make_unique<QvPipeLib::QvPipe>(archive_.NoteQueue(), archive_.ErrorQueue(), *source_);
  target_.Reset(&output, &progress_);
  pipe_->SetTargetNode(target_);
}

void QvCopyPipe::Run() {
  // Assigning to a std::thread that is still joinable calls std::terminate. The join also means no
  // earlier run can still be writing error_ when it is cleared.
  if (thread_.joinable()) thread_.join();
  error_ = QvLib::QvErrorInfo();
  thread_ = std::thread([this] {
    ZipRunRecordingFailure([&] { pipe_->Execute(callback_); }, error_);
  });
  running_ = true;
}

void QvCopyPipe::Uncork(int64_t bytes) {
  if (source_) source_->UnCork(bytes);
}

void QvCopyPipe::WaitFor() {
  if (thread_.joinable()) {
    if (thread_.get_id() == std::this_thread::get_id()) throw QvLib::QvFatalError(236);
    thread_.join();
  }
  // Cleared before the throw, so a later TerminatePipe finds nothing to stop. error_ is read only
  // after the join.
  running_ = false;
  if (error_.id != 0 || error_.level > QvLib::kQvLevelWarning) error_.ThrowException();
}

void QvCopyPipe::TerminatePipe() {
  if (!running_) return;
  try {
    if (source_) {
      // The request must precede the uncork, or the woken source could miss it.
      source_->SetToTerminate();
      source_->UnCork(0);
    }
    if (thread_.joinable()) thread_.join();
  } catch (...) {
  }
  running_ = false;
}

}  // namespace QvArcLib
