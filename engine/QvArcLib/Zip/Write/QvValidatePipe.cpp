// QvValidatePipe: building and running the dry recompression; see the header.
#include "QvArcLib/Zip/Write/QvValidatePipe.h"

#include "QvArcLib/Zip/Load/QvZipFile.h"
#include "QvLib/QvError.h"
#include "QvLib/QvFileIO.h"
#include "QvPipeLib/LinkNodes/Jzip/QvJzip.h"
#include "QvPipeLib/LinkNodes/PackMP3/QvPackMP3.h"
#include "QvPipeLib/LinkNodes/WavPack/QvWavPack.h"
#include "QvPipeLib/Pipe/QvDataStream.h"
#include "QvPipeLib/Pipe/QvPipe.h"
#include "QvPipeLib/Pipe/QvPipeBuffer.h"
#include "QvPipeLib/SourceNodes/QvFileIn.h"

namespace QvArcLib {

// Runs a recompressor over a source file and throws its output away, so that a failure shows
// before the archive is written. Build links the file source, the recompressor for the method and
// the dropping target into a new pipe, keeping nodes from an earlier call where it can. Run then
// executes that pipe, so Build has to succeed first.
QvValidateTargetNode::~QvValidateTargetNode() { delete own_; }

void QvValidateTargetNode::operator()() {
  QvPipeLib::QvDataStream* in = GetSourceDataStream();
  for (;;) {
    QvPipeLib::QvPipeBuffer* data = nullptr;
    // Gives the buffer read last back in exchange for the next one, so a single buffer is held at
    // a time.
    if (!in->SwapEmptyBufferForNextDataBuffer(own_, data)) break;
    own_ = data;
    if (!RunUICallback()) throw QvLib::QvFatalError(7002);
  }
}

QvValidatePipe::QvValidatePipe(QvZipFile& archive) : archive_(archive) {}

QvValidatePipe::~QvValidatePipe() = default;

void QvValidatePipe::Build(int method, QvLib::QvFileIO& source, int64_t size) {
  QvLib::QvThreadedMsgQueue& q1 = archive_.NoteQueue();
  QvLib::QvThreadedMsgQueue& q2 = archive_.ErrorQueue();
  method_ = method;
  // The old pipe refers to nodes that are reset or replaced below, so it goes first. After a
  // refused method Run finds no pipe and raises 7016.
  pipe_.reset();
  if (method != 94 && method != 96 && method != 97) throw QvLib::QvFatalError(7030);
  if (source_) source_->Reset(source);
  else source_ = std::make_unique<QvPipeLib::QvFileIn>(source, q1, q2);
  pipe_ = std::make_unique<QvPipeLib::QvPipe>(q1, q2, *source_);
  // kind_ starts at 256, which matches none of the accepted methods. The cast below relies on
  // kind_ naming the type of the kept node.
  const bool reuse = recompressor_ && kind_ == method;
  if (method == 94) {
    if (reuse) static_cast<QvPipeLib::QvPackMP3*>(recompressor_.get())->Reset(true, size);
    else recompressor_ = std::make_unique<QvPipeLib::QvPackMP3>(true, size, q1, q2);
  } else if (method == 96) {
    if (reuse) static_cast<QvPipeLib::QvJzip*>(recompressor_.get())->Reset(true);
    else recompressor_ = std::make_unique<QvPipeLib::QvJzip>(true, q1, q2);
  } else if (reuse) {
    static_cast<QvPipeLib::QvWavPack*>(recompressor_.get())->Reset(size, true);
  } else {
    recompressor_ = std::make_unique<QvPipeLib::QvWavPack>(size, true, q1, q2);
  }
  kind_ = method;
  pipe_->AddNode(*recompressor_);
  if (!target_) target_ = std::make_unique<QvValidateTargetNode>(q1, q2);
  target_->SetUICallback(&empty_);
  pipe_->SetTargetNode(*target_);
}

void QvValidatePipe::Run() {
  if (!pipe_) throw QvLib::QvSevereError(7016);
  pipe_->Execute(empty_);
}

}  // namespace QvArcLib
