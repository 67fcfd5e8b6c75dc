// QvZipExtractPipe: node choice by method and the pipe thread.
#include "QvArcLib/Zip/QvZipExtractPipe.h"

#include <cerrno>
#include <new>
#include <unistd.h>

#include "QvPipeLib/LinkNodes/AESCrypt/QvCryptoLink.h"
#include "QvPipeLib/LinkNodes/Bzip2/QvBunzip2.h"
#include "QvPipeLib/LinkNodes/Check/QvCrcProgress.h"
#include "QvPipeLib/LinkNodes/Deflate/QvInflate.h"
#include "QvPipeLib/LinkNodes/Legacy/QvExplode.h"
#include "QvPipeLib/LinkNodes/Legacy/QvUnreduce.h"
#include "QvPipeLib/LinkNodes/Legacy/QvUnshrink.h"
#include "QvPipeLib/LinkNodes/Lzma/QvLzmaDecoder.h"
#include "QvPipeLib/LinkNodes/PPMd/QvPPMdDecoder.h"
#include "QvPipeLib/LinkNodes/WavPack/QvWavUnpack.h"
#include "QvPipeLib/LinkNodes/Xz/QvXzDecoder.h"
#include "QvPipeLib/LinkNodes/Zstd/QvZstdDecoder.h"
#include "QvPipeLib/Pipe/QvDataStream.h"
#include "QvPipeLib/Pipe/QvPipe.h"
#include "QvPipeLib/Pipe/QvPipeBuffer.h"

namespace QvArcLib {

// Extracts one member on its own thread through a chain of nodes: file read, optional decryption,
// optional decoding, CRC and write. Build picks and links the nodes, Run starts the thread, and
// WaitFor joins it and throws the error it recorded. The source and target nodes do the file I/O
// and are reset by Build for the next member. A new Build or Run needs the previous thread to be
// joined first.
QvZipMemberIn::~QvZipMemberIn() { delete held_; }

void QvZipMemberIn::Reset(int fd, int64_t offset, int64_t length) {
  QvSourceNode::Reset();
  fd_ = fd;
  offset_ = offset;
  length_ = length;
  read_ = 0;
}

void QvZipMemberIn::operator()() {
  QvPipeLib::QvDataStream* out = GetDataStream();
  while (read_ < length_) {
    if (held_ == nullptr) held_ = out->AcquireEmptyBuffer();
    int64_t want = std::min<int64_t>(length_ - read_, static_cast<int64_t>(held_->Capacity()));
    // pread takes its position as an argument and leaves the descriptor's own offset alone, so
    // several readers can share one archive descriptor. A short read is fine: if 100 bytes are
    // wanted and 60 arrive, read_ grows by 60 and the next round asks for the rest.
    ssize_t got = ::pread(fd_, held_->Start(), static_cast<size_t>(want), offset_ + read_);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throw QvLib::QvFatalError(7007);
    // End of file before length_ bytes were read: the archive is shorter than the member's stated
    // data.
    if (got == 0) throw QvLib::QvSevereError(7006);
    held_->SetSize(static_cast<unsigned long>(got));
    out->WriteDataBuffer(held_);
    // The buffer now belongs to the stream; a stale pointer here would be freed again by the
    // destructor.
    held_ = nullptr;
    read_ += got;
  }
  out->WriteClose(&held_);
  out->SetNoMoreData();
}

QvZipFdTarget::~QvZipFdTarget() { delete own_; }

void QvZipFdTarget::Reset(int fd, int64_t limit) {
  QvTargetNode::Reset();
  fd_ = fd;
  limit_ = limit;
  written_ = 0;
}

void QvZipFdTarget::operator()() {
  QvPipeLib::QvDataStream* in = GetSourceDataStream();
  for (;;) {
    QvPipeLib::QvPipeBuffer* data = nullptr;
    if (!in->SwapEmptyBufferForNextDataBuffer(own_, data)) break;
    own_ = data;
    const unsigned char* p = data->m_pReadPos;
    int64_t n = static_cast<int64_t>(data->Unread());
    // More data than the member declares: a lying header or a bomb; stop before writing it.
    if (written_ + n > limit_) throw QvLib::QvSevereError(7010);
    // write may take only part of the data, so p and n move on by w. With a negative fd_ nothing
    // is written and the bytes are only counted below, which keeps the limit check working without
    // an output file.
    while (fd_ >= 0 && n > 0) {
      ssize_t w = ::write(fd_, p, static_cast<size_t>(n));
      if (w < 0 && errno == EINTR) continue;
      if (w < 0) throw QvLib::QvFatalError(errno == ENOSPC ? 7017 : 7008);
      p += w;
      n -= w;
      written_ += w;
    }
    if (fd_ < 0) written_ += n;
    if (!RunUICallback()) throw QvLib::QvFatalError(7002);
  }
}

namespace {
class QvNoCallback : public QvPipeLib::QvUICallBack {
 public:
  bool operator()(QvLib::QvThreadedMsgQueue&) override { return true; }
};
}  // namespace

QvZipExtractPipe::QvZipExtractPipe(QvLib::QvThreadedProgress& progress, QvLib::QvThreadedMsgQueue& q1,
                                   QvLib::QvThreadedMsgQueue& q2)
    : q1_(q1), q2_(q2), source_(q1, q2), target_(q1, q2),
      crc_(std::make_unique<QvPipeLib::QvCrcProgress>(progress, q1, q2)) {}

QvZipExtractPipe::~QvZipExtractPipe() { Terminate(); }

bool QvZipExtractPipe::MethodSupported(uint32_t method) {
  switch (method) {
    case 0: case 1: case 2: case 3: case 4: case 5: case 6: case 8: case 9: case 12: case 14: case 93:
    case 95: case 97: case 98:
      return true;
    default:
      return false;  // 94 and 96 have no decoder here
  }
}

void QvZipExtractPipe::Build(uint32_t method, uint16_t flags, int64_t dataOffset, int64_t dataLength,
                             int64_t uncompressedSize, int archiveFd, QvPipeLib::QvCryptoLink* decryptor,
                             int outFd) {
  if (!MethodSupported(method)) throw QvLib::QvSevereError(249);
  source_.Reset(archiveFd, dataOffset, dataLength);
  // A negative size becomes 0, and the target then refuses the first byte of data.
  const int64_t size = uncompressedSize < 0 ? 0 : uncompressedSize;
  if (decoderKind_ != method) decoder_.reset();
  decoderKind_ = method;
  switch (method) {
    case 0: decoder_.reset(); break;
    case 1: decoder_ = std::make_unique<QvPipeLib::QvUnshrink>(q1_, q2_); break;
    case 2: case 3: case 4: case 5:
      decoder_ = std::make_unique<QvPipeLib::QvUnreduce>(static_cast<int>(method - 1), size, q1_, q2_);
      break;
    case 6:
      // Flag bits 1 and 2 become a value from 0 to 3: 0x0004 gives 2 and 0x0006 gives 3.
      decoder_ = std::make_unique<QvPipeLib::QvExplode>(
          static_cast<QvPipeLib::ImplodeType>(((flags >> 1) & 1) | ((flags >> 1) & 2)), size, q1_, q2_);
      break;
    case 8: case 9:
      decoder_ = std::make_unique<QvPipeLib::QvInflate>(method == 9 ? QvPipeLib::kDeflate64 : QvPipeLib::kDeflate,
                                                         q1_, q2_);
      break;
    case 12: decoder_ = std::make_unique<QvPipeLib::QvBunzip2>(q1_, q2_); break;
    case 14:
      // With bit 1 set, LZMA data ends with its own marker, so -1 is passed instead of the size.
      decoder_ = std::make_unique<QvPipeLib::QvLzmaDecoder>((flags & 0x0002) ? -1 : size, q1_, q2_);
      break;
    case 93: decoder_ = std::make_unique<QvPipeLib::QvZstdDecoder>(q1_, q2_); break;
    case 95: decoder_ = std::make_unique<QvPipeLib::QvXzDecoder>(q1_, q2_); break;
    case 97: decoder_ = std::make_unique<QvPipeLib::QvWavUnpack>(dataLength, q1_, q2_); break;
    case 98: decoder_ = std::make_unique<QvPipeLib::QvPPMdDecoder>(q1_, q2_); break;
  }
  crc_->ResetCrc();
  // Bytes beyond the declared size never reach the disk.
  target_.Reset(outFd, size);
  // The order of AddNode calls is the path of the data: decryption must precede decoding, and the
  // CRC node must see the decoded bytes. A stored member has no decoder_ and goes straight to the
  // CRC.
  pipe_ = std::make_unique<QvPipeLib::QvPipe>(q1_, q2_, source_);
  if (decryptor != nullptr) pipe_->AddNode(*decryptor);
  if (decoder_) pipe_->AddNode(*decoder_);
  pipe_->AddNode(*crc_);
  pipe_->SetTargetNode(target_);
}

void QvZipExtractPipe::Run() {
  error_ = QvLib::QvErrorInfo();
  // thread_ must have been joined before this, because assigning to a joinable std::thread ends
  // the process.
  thread_ = std::thread([this] {
    QvNoCallback callback;
    try {
      pipe_->Execute(callback);
    } catch (const std::bad_alloc&) {
      error_ = QvLib::QvErrorInfo(7001, QvLib::kQvLevelFatal);
    } catch (const QvLib::QvError& e) {
      error_ = QvLib::QvErrorInfo(e);
    } catch (...) {
      // An exception that left the thread function would end the process, so whatever is thrown
      // becomes error_ for WaitFor.
      error_ = QvLib::QvErrorInfo(7030, QvLib::kQvLevelFatal);
    }
  });
}

void QvZipExtractPipe::WaitFor() {
  if (thread_.joinable()) thread_.join();
  // Reading error_ needs no lock, since the join orders it after the thread's last write.
  if (error_.id != 0) error_.ThrowException();
}

// Joins without asking the pipe to stop, so it returns only when the pipe has ended, and a
// recorded error is not thrown. The destructor relies on this, because the thread uses the nodes
// that are about to be destroyed.
void QvZipExtractPipe::Terminate() {
  if (thread_.joinable()) thread_.join();
}

uint32_t QvZipExtractPipe::Crc() const { return crc_->GetCrc(); }
void QvZipExtractPipe::UndoProgress() { crc_->UndoProgress(); }

}  // namespace QvArcLib
