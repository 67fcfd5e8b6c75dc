// QvAddPipe: node choice by method and cipher, the pipe thread, and the results of a run.
#include "QvArcLib/Zip/Write/QvAddPipe.h"

#include <new>

#include "QvArcLib/Zip/Write/QvAddTargetNode.h"
#include "QvArcLib/Zip/Sequence/QvPipeFailure.h"
#include "QvArcLib/Zip/Write/QvPipePermits.h"
#include "QvArcLib/Zip/Write/QvRecompressCheck.h"
#include "QvArcLib/Zip/Split/QvSpanOutput.h"
#include "QvArcLib/Zip/Sequence/QvWorkItem.h"
#include "QvArcLib/Zip/Load/QvZipFile.h"
#include "QvLib/QvFileIO.h"
#include "QvLib/QvMsg.h"
#include "QvLib/QvProgress.h"
#include "QvPipeLib/LinkNodes/AESCrypt/QvAesEncrypt.h"
#include "QvPipeLib/LinkNodes/Bzip2/QvBzip2.h"
#include "QvPipeLib/LinkNodes/Check/QvCrcProgress.h"
#include "QvPipeLib/LinkNodes/DESCrypt/QvStdEncryptor.h"
#include "QvPipeLib/LinkNodes/Deflate/QvDeflate.h"
#include "QvPipeLib/LinkNodes/Jzip/QvJzip.h"
#include "QvPipeLib/LinkNodes/Lzma/QvLzmaEncoder.h"
#include "QvPipeLib/LinkNodes/PPMd/QvPPMdEncoder.h"
#include "QvPipeLib/LinkNodes/PackMP3/QvPackMP3.h"
#include "QvPipeLib/LinkNodes/WavPack/QvWavPack.h"
#include "QvPipeLib/LinkNodes/Xz/QvXzEncoder.h"
#include "QvPipeLib/LinkNodes/Zstd/QvZstdEncoder.h"
#include "QvPipeLib/Pipe/QvNodeThreadPool.h"
#include "QvPipeLib/Pipe/QvPipe.h"
#include "QvPipeLib/SourceNodes/QvFileIn.h"
#include "QvPipeLib/SourceNodes/QvLinkIn.h"

namespace QvArcLib {

// The CRC node and its callback are made once and serve all members that go through this object;
// the source, coder, cipher, check and target nodes are made on first need and reset afterwards.
QvAddPipe::QvAddPipe(QvZipFile& archive, QvLib::QvThreadedProgress& progress)
    : archive_(archive),
      crc_(std::make_unique<QvPipeLib::QvCrcProgress>(progress, archive.NoteQueue(), archive.ErrorQueue())),
      addCallback_(std::make_unique<UIAddCallBack>(archive, progress)) {
  crc_->SetUICallback(addCallback_.get());
}

// The pool task captures this object, so it has to end before the nodes are destroyed.
// TerminatePipe comes first because a pipe that is still corked could keep Join waiting.
QvAddPipe::~QvAddPipe() {
  TerminatePipe();
  Join();
}

// Dropping the task after the wait makes a second call a no-op, so Run, WaitFor and TerminatePipe
// can all call it freely.
void QvAddPipe::Join() {
  if (task_) {
    task_->Wait();
    task_.reset();
  }
}

// Chains source, CRC, coder, recompression check, cipher and target for one member. An encrypted
// member needs its encryption header created first, because that call makes the cipher node. The
// earlier run must have ended, since its pipe and nodes are replaced or reset here without a wait.
// Coder flags are added to gpBits, and bits already set there stay.
void QvAddPipe::Build(int method, int encryption, int level, bool sha1, bool singleCoder, int coderThreads,
                      const QvPipeLib::QvXzFltOpt& xzFilter, uint16_t& gpBits, QvLib::QvFileIO& source, bool link,
                      int64_t size, QvSpanOutput& output) {
  QvLib::QvThreadedMsgQueue& q1 = archive_.NoteQueue();
  QvLib::QvThreadedMsgQueue& q2 = archive_.ErrorQueue();
  method_ = method;
  linkSource_ = link;
  // An unknown (negative) size never qualifies. With inline_ set, the pool task uses ExecuteInline
  // instead of Execute; here_ goes further and runs the pipe on the caller's own thread, for plain
  // stored data alone.
  inline_ = size >= 0 && size <= kInlineLimit && (method == 0 || method == 8 || method == 9);
  here_ = inline_ && method == 0 && encryption == kEncNone;
  // Counts the nodes between source and target: 1 for a plain stored member, 3 for Deflate with
  // AES, 4 for method 96 with AES.
  links_ = 0;
  // Any negative size reaches the coders as -1, so a caller's -2 is passed on as -1 too.
  const long long known = size < 0 ? -1 : size;

  QvPipeLib::QvSourceNode* src;
  if (link) {
    if (linkIn_) linkIn_->Reset(source);
    else linkIn_ = std::make_unique<QvPipeLib::QvLinkIn>(source, q1, q2);
    src = linkIn_.get();
  } else {
    if (fileIn_) fileIn_->Reset(source);
    else fileIn_ = std::make_unique<QvPipeLib::QvFileIn>(source, q1, q2);
    src = fileIn_.get();
  }
  pipe_ = std::make_unique<QvPipeLib::QvPipe>(q1, q2, *src);

  crc_->ResetCrc();
  crc_->SetSha1Hash(sha1);
  // The CRC node stands ahead of coder and cipher, so its CRC, SHA-1 and text-or-binary result
  // describe the source's own bytes.
  pipe_->AddNode(*crc_);
  ++links_;

  // Both Deflate methods share one kind; every other method is its own.
  const int kind = method == 9 ? 8 : method;
  // After method 8, a member with method 9 resets the same Deflate node, while method 14 replaces
  // it. A stored member leaves the node alone, so the sequence 8, 0, 8 still reuses it.
  const bool reuse = compressor_ && compressorKind_ == kind;
  switch (method) {
    case 0:
      break;
    case 8:
    case 9: {
      auto type = method == 9 ? QvPipeLib::kDeflate64 : QvPipeLib::kDeflate;
      if (reuse) {
        gpBits |= static_cast<QvPipeLib::QvDeflate*>(compressor_.get())
                      ->Reset(known, level, type, singleCoder, coderThreads);
      } else {
        auto node = std::make_unique<QvPipeLib::QvDeflate>(known, level, type, singleCoder, coderThreads, q1, q2);
        gpBits |= node->Flags();
        compressor_ = std::move(node);
      }
      break;
    }
    case 12:
      if (reuse) static_cast<QvPipeLib::QvBzip2*>(compressor_.get())->Reset(level);
      else compressor_ = std::make_unique<QvPipeLib::QvBzip2>(level, q1, q2);
      break;
    case 14:
      if (reuse) static_cast<QvPipeLib::QvLzmaEncoder*>(compressor_.get())->Reset(known, level, coderThreads);
      else compressor_ = std::make_unique<QvPipeLib::QvLzmaEncoder>(known, level, coderThreads, q1, q2);
      break;
    case 93:
      if (reuse) static_cast<QvPipeLib::QvZstdEncoder*>(compressor_.get())->Reset(known, level, coderThreads);
      else compressor_ = std::make_unique<QvPipeLib::QvZstdEncoder>(known, level, coderThreads, q1, q2);
      break;
    case 95:
      if (reuse) static_cast<QvPipeLib::QvXzEncoder*>(compressor_.get())->Reset(known, level, xzFilter, coderThreads);
      else compressor_ = std::make_unique<QvPipeLib::QvXzEncoder>(known, level, xzFilter, 0, coderThreads, q1, q2);
      break;
    case 97:
      if (reuse) static_cast<QvPipeLib::QvWavPack*>(compressor_.get())->Reset(known, false);
      else compressor_ = std::make_unique<QvPipeLib::QvWavPack>(known, false, q1, q2);
      break;
    case 98:
      if (reuse) static_cast<QvPipeLib::QvPPMdEncoder*>(compressor_.get())->Reset(level);
      else compressor_ = std::make_unique<QvPipeLib::QvPPMdEncoder>(level, q1, q2);
      break;
    case 94:
      if (reuse) static_cast<QvPipeLib::QvPackMP3*>(compressor_.get())->Reset(false, known);
      else compressor_ = std::make_unique<QvPipeLib::QvPackMP3>(false, known, q1, q2);
      break;
    case 96:
      if (reuse) static_cast<QvPipeLib::QvJzip*>(compressor_.get())->Reset(false);
      else compressor_ = std::make_unique<QvPipeLib::QvJzip>(false, q1, q2);
      break;
    default:
      throw QvLib::QvSevereError(249);
  }
  if (method != 0) {
    // Recorded once the node exists: if making a new node throws, the old node and its kind stay
    // paired and the reuse test remains valid.
    compressorKind_ = kind;
    pipe_->AddNode(*compressor_);
    ++links_;
  }
  if (method == 94 || method == 96) {
    // Before any cipher: the packed stream must decode to the source's bytes.
    if (!check_) check_ = std::make_unique<QvRecompressCheck>(q1, q2);
    check_->Reset(method, known);
    pipe_->AddNode(*check_);
    ++links_;
  }

  if (encryption == kEncTraditional) {
    // A node left from an earlier member is not enough: the last header created must be of this
    // kind too, or the data would be encrypted with a state that does not belong to the header.
    if (!std_ || lastHeaderKind_ != kEncTraditional) throw QvLib::QvFatalError(7030);
    pipe_->AddNode(*std_);
    ++links_;
  } else if (encryption == kEncAes128 || encryption == kEncAes256) {
    if (!aes_ || (lastHeaderKind_ != kEncAes128 && lastHeaderKind_ != kEncAes256)) throw QvLib::QvFatalError(7030);
    pipe_->AddNode(*aes_);
    ++links_;
  }

  if (target_) target_->Reset(&output);
  else target_ = std::make_unique<QvAddTargetNode>(&output, q1, q2);
  target_->SetUICallback(&empty_);
  pipe_->SetTargetNode(*target_);
}

// Call it after Build, which sets both flags anew, and before Run, which reads them.
void QvAddPipe::AcceptSizeChange(bool accept) {
  // A source that may grow under the coder keeps its threads: its data is not bounded by its size.
  if (accept) inline_ = here_ = false;
  if ((method_ == 8 || method_ == 9) && compressor_)
    static_cast<QvPipeLib::QvDeflate*>(compressor_.get())->SetAcceptSizeChange(accept);
}

// Starts the built pipe and returns without reporting its failure: what goes wrong inside the pipe
// is kept in error_ until WaitFor throws it.
void QvAddPipe::Run(bool waitForPermit) {
  Join();
  error_ = QvLib::QvErrorInfo();
  if (here_) {
    // A small stored member costs less than a hand-over: it runs here, holds no permit, and its target
    // fails it rather than wait for the uncork this thread would have to give.
    target_->SetMayWait(false);
    ZipRunRecordingFailure([&] { pipe_->ExecuteInline(empty_); }, error_);
    target_->SetMayWait(true);
    // Set although the work is already done, so this path looks the same to later calls; with no
    // task, Finished answers true at once.
    running_ = true;
    return;
  }
  // The local copy makes the task give its permit back to the object it was taken from, even if
  // permits_ is changed meanwhile.
  QvPipePermits* permits = permits_;
  if (permits != nullptr) {
    if (waitForPermit) permits->Take();
    else permits->TakeNow();
  }
  auto work = [this, permits] {
    ZipRunRecordingFailure([&] { inline_ ? pipe_->ExecuteInline(empty_) : pipe_->Execute(empty_); }, error_);
    if (permits != nullptr) permits->Give();
  };
  try {
    task_ = QvPipeLib::QvNodeThreadPool::Instance().Start(work);
  } catch (...) {
    // The task never started, so it cannot return the permit; without this the bound would shrink
    // by one for the rest of the run.
    if (permits != nullptr) permits->Give();
    throw QvLib::QvFatalError(7004);
  }
  running_ = true;
}

// True as well before the first run and after a join, when there is no task.
bool QvAddPipe::Finished() const { return !task_ || task_->Finished(); }

void QvAddPipe::Uncork() {
  if (target_) target_->Uncork();
}

// Ends a run and hands out its results. The counts and the CRC are filled in before a recorded
// failure is thrown, so the caller has them in that case too. The method is written for Deflate
// members and the digest when SHA-1 was asked for; otherwise both keep the caller's values.
void QvAddPipe::WaitFor(QvLib::QvDigestValue& digest, int& method, uint16_t& internalAttributes, int64_t& bytesRead,
                        int64_t& bytesWritten, uint32_t& crc) {
  Join();
  running_ = false;
  // Held bytes the uncork wrote fail the member as the node's own write would.
  if (target_ && target_->HeldWriteFailed() && error_.level == QvLib::kQvLevelNone && error_.id == 0)
    error_ = QvLib::QvErrorInfo(7008, QvLib::kQvLevelFatal);
  bytesRead = linkSource_ ? (linkIn_ ? linkIn_->BytesRead() : 0) : (fileIn_ ? fileIn_->BytesRead() : 0);
  bytesWritten = target_ ? target_->BytesWritten() : 0;
  crc = crc_->GetCrc();
  internalAttributes = static_cast<uint16_t>(crc_->InternalFileAttribute());
  // The method test matters because a stored member can follow a Deflate one, with the old coder
  // still in place and its results meaningless here.
  if ((method_ == 8 || method_ == 9) && compressor_) {
    auto* deflate = dynamic_cast<QvPipeLib::QvDeflate*>(compressor_.get());
    if (deflate == nullptr) throw QvLib::QvFatalError(7030);
    method = deflate->Method();
  }
  if (crc_->Sha1Hash()) digest = crc_->GetSha1Hash();
  if (error_.level != QvLib::kQvLevelNone || error_.id != 0) error_.ThrowException();
  // A recompressed member that does not come back counts as a file the recompressor cannot handle.
  if ((method_ == 94 || method_ == 96) && check_ && !check_->Matches(crc, bytesRead)) throw QvLib::QvSevereError(7015);
  // The coder must have compressed exactly what the source passed on.
  if (auto* deflate = dynamic_cast<QvPipeLib::QvDeflate*>(compressor_.get());
      deflate != nullptr && (method_ == 8 || method_ == 9) && deflate->BytesRead() != bytesRead) {
    // For example, 1000 bytes passed the CRC node but the coder took 900: CRC and size would then
    // describe data that the member does not hold.
    throw QvLib::QvFatalError(12);
  }
}

void QvAddPipe::UndoProgress() { crc_->UndoProgress(); }

// Ends a run whose results are not wanted; a failure recorded in error_ is not thrown. Exceptions
// are swallowed because the destructor calls this.
void QvAddPipe::TerminatePipe() {
  if (!running_) return;
  try {
    if (target_) {
      // The flag is set before the uncork, so a target woken by it already finds the order to
      // stop.
      target_->SetToTerminate();
      target_->Uncork();
    }
    Join();
  } catch (...) {
  }
  running_ = false;
}

// Prepares the AES node for the next Build and returns the size of its header, which lets the
// caller account for those bytes before the pipe runs. Other encryption values queue message 468
// and throw.
int QvAddPipe::CreateStrongEncryptionHeader(QvWorkItem& item, int encryption, const QvLib::QvString& password) {
  if (encryption != kEncAes128 && encryption != kEncAes256) {
    QvLib::QvMsg m(468, QvLib::kLibraryArchive);
    m.AddInt(encryption);
    item.AddToMessageQueue(m, QvLib::kQvLevelSevere);
    throw QvLib::QvSevereError(27);
  }
  const unsigned short bits = encryption == kEncAes128 ? 128 : 256;
  if (aes_) aes_->Reset(password, bits);
  else aes_ = std::make_unique<QvPipeLib::QvAesEncrypt>(password, bits, archive_.NoteQueue(), archive_.ErrorQueue());
  lastHeaderKind_ = encryption;
  return aes_->GetEncryptionHeaderSize();
}

// The counterpart for the traditional cipher: a new password and check value go into the existing
// node if there is one.
int QvAddPipe::CreateStandardEncryptionHeader(QvWorkItem&, const QvLib::QvString& password, uint32_t check) {
  if (std_) std_->Reset(password, check);
  else std_ = std::make_unique<QvPipeLib::QvStdEncryptor>(password, check, archive_.NoteQueue(), archive_.ErrorQueue());
  lastHeaderKind_ = kEncTraditional;
  return std_->GetEncryptionHeaderSize();
}

// Both cipher nodes can exist after members of different kinds, so the last header created decides
// which one answers. Returns false, with the vector untouched, when no header was created;
// otherwise the old content is replaced.
bool QvAddPipe::GetEncryptionHeaderData(std::vector<uint8_t>& header) {
  QvPipeLib::QvCryptoLink* node = nullptr;
  if (lastHeaderKind_ == kEncTraditional) node = std_.get();
  else if (lastHeaderKind_ == kEncAes128 || lastHeaderKind_ == kEncAes256) node = aes_.get();
  if (node == nullptr) return false;
  header.assign(static_cast<size_t>(node->GetEncryptionHeaderSize()), 0);
  return node->GetEncryptionHeaderData(header.data(), static_cast<unsigned int>(header.size()));
}

}  // namespace QvArcLib
