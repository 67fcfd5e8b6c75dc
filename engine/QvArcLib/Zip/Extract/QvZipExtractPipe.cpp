// QvZipExtractPipe: node choice by method and the pipe thread.
#include "QvArcLib/Zip/Extract/QvZipExtractPipe.h"

#include "QvArcLib/Zip/Split/QvArchiveParts.h"
#include "QvArcLib/Zip/Extract/QvExtractSpin.h"
#include "QvArcLib/Zip/Extract/QvExtractWorkers.h"
#include "QvArcLib/Zip/Sequence/QvPipeFailure.h"
#include "QvLib/QvCrc32.h"
#include "QvPipeLib/LinkNodes/Deflate/QvInflateCore.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

#include "QvPipeLib/LinkNodes/AESCrypt/QvCryptoLink.h"
#include "QvPipeLib/LinkNodes/Bzip2/QvBunzip2.h"
#include "QvPipeLib/LinkNodes/Check/QvCrcProgress.h"
#include "QvPipeLib/LinkNodes/Deflate/QvInflate.h"
#include "QvPipeLib/LinkNodes/Jzip/QvJunzip.h"
#include "QvPipeLib/LinkNodes/Legacy/QvExplode.h"
#include "QvPipeLib/LinkNodes/Legacy/QvUnreduce.h"
#include "QvPipeLib/LinkNodes/Legacy/QvUnshrink.h"
#include "QvPipeLib/LinkNodes/Lzma/QvLzmaDecoder.h"
#include "QvPipeLib/LinkNodes/PPMd/QvPPMdDecoder.h"
#include "QvPipeLib/LinkNodes/PackMP3/QvUnpackMP3.h"
#include "QvPipeLib/LinkNodes/WavPack/QvWavUnpack.h"
#include "QvPipeLib/LinkNodes/Xz/QvXzDecoder.h"
#include "QvPipeLib/LinkNodes/Zstd/QvZstdDecoder.h"
#include "QvPipeLib/Pipe/QvDataStream.h"
#include "QvPipeLib/Pipe/QvPipe.h"
#include "QvPipeLib/Pipe/QvPipeBuffer.h"

namespace QvArcLib {

// A buffer is still held here only if the run ended between acquiring it and passing it on, for
// example through a failed read.
QvZipMemberIn::~QvZipMemberIn() { delete held_; }

void QvZipMemberIn::Reset(const QvArchiveParts* archive, int64_t offset, int64_t length) {
  QvSourceNode::Reset();
  archive_ = archive;
  offset_ = offset;
  length_ = length;
  read_ = 0;
}

void QvZipMemberIn::operator()() {
  QvPipeLib::QvDataStream* out = GetDataStream();
  // Each round asks for what is left or one buffer's capacity, whichever is smaller, so a read
  // never runs past the member into the bytes that follow it. With length_ 100 and a capacity of
  // 64, full reads give 64 and then 36. A member of length 0 skips the loop and only closes the
  // stream.
  while (read_ < length_) {
    if (held_ == nullptr) held_ = out->AcquireEmptyBuffer();
    int64_t want = std::min<int64_t>(length_ - read_, static_cast<int64_t>(held_->Capacity()));
    ssize_t got = archive_->Pread(held_->Start(), static_cast<size_t>(want), offset_ + read_);
    // An interrupted read is tried again with the same buffer, since held_ is still set and read_
    // has not moved.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throw QvLib::QvFatalError(7007);
    if (got == 0) throw QvLib::QvSevereError(7006);
    held_->SetSize(static_cast<unsigned long>(got));
    out->WriteDataBuffer(held_);
    // The buffer now belongs to the stream. Clearing the pointer keeps the destructor from
    // deleting it and makes the next round acquire another.
    held_ = nullptr;
    read_ += got;
  }
  out->WriteClose(&held_);
  out->SetNoMoreData();
}

QvZipFdTarget::~QvZipFdTarget() { delete own_; }

void QvZipFdTarget::Reset(int fd, int64_t limit, Sink sink) {
  QvTargetNode::Reset();
  sink_ = std::move(sink);
  fd_ = fd;
  limit_ = limit;
  written_ = 0;
}

// Runs until the stream has no more data. Each buffer goes to the sink if there is one, otherwise
// to the descriptor, otherwise it is only counted, so written_ is right in all three cases.
void QvZipFdTarget::operator()() {
  QvPipeLib::QvDataStream* in = GetSourceDataStream();
  for (;;) {
    QvPipeLib::QvPipeBuffer* data = nullptr;
    // Hands back the buffer used in the last round and receives the next full one in a single
    // call. On the first round of a fresh target own_ is null, as there is nothing to give back
    // yet.
    if (!in->SwapEmptyBufferForNextDataBuffer(own_, data)) break;
    own_ = data;
    const unsigned char* p = data->m_pReadPos;
    int64_t n = static_cast<int64_t>(data->Unread());
    // More data than the member declares: a lying header or a bomb; stop before writing it.
    if (written_ + n > limit_) throw QvLib::QvSevereError(7010);
    if (sink_) {
      if (n > 0 && !sink_(reinterpret_cast<const char*>(p), static_cast<unsigned int>(n))) throw QvLib::QvFatalError(7002);
      written_ += n;
      // With nothing left to write, the descriptor loop below is skipped, so a sink takes
      // precedence over an open descriptor.
      n = 0;
    }
    // write may take only part of the data, so the loop moves on by what was accepted. A call
    // interrupted before it wrote anything is repeated.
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
// Passed to the pipe's Execute, which needs a callback object; it lets the run go on each time.
// The caller's own per-buffer callback is attached to the CRC node in Run.
class QvNoCallback : public QvPipeLib::QvUICallBack {
 public:
  bool operator()(QvLib::QvThreadedMsgQueue&) override { return true; }
};
}  // namespace

QvZipExtractPipe::QvZipExtractPipe(QvLib::QvThreadedProgress& progress, QvLib::QvThreadedMsgQueue& q1,
                                   QvLib::QvThreadedMsgQueue& q2)
    : q1_(q1), q2_(q2), source_(q1, q2), target_(q1, q2),
      crc_(std::make_unique<QvPipeLib::QvCrcProgress>(progress, q1, q2)), progress_(progress) {}

QvZipExtractPipe::~QvZipExtractPipe() { Terminate(); }

// Must agree with the switch in Build, which has no default branch: a method accepted here without
// a case there would pass through with whatever decoder_ held before.
bool QvZipExtractPipe::MethodSupported(uint32_t method) {
  switch (method) {
    case 0: case 1: case 2: case 3: case 4: case 5: case 6: case 8: case 9: case 12: case 14: case 93:
    case 94: case 95: case 96: case 97: case 98:
      return true;
    default:
      return false;
  }
}

// Wires the nodes for one member without starting them; Run does that. The source keeps a pointer
// to `archive` and the pipe uses the decryptor by reference, so both must outlive the run, and no
// earlier run may still be active when this is called.
void QvZipExtractPipe::Build(uint32_t method, uint16_t flags, int64_t dataOffset, int64_t dataLength,
                             int64_t uncompressedSize, const QvArchiveParts& archive,
                             QvPipeLib::QvCryptoLink* decryptor, int outFd, bool sha1, QvZipFdTarget::Sink sink) {
  if (!MethodSupported(method)) throw QvLib::QvSevereError(249);
  source_.Reset(&archive, dataOffset, dataLength);
  // A negative size counts as 0. The target's limit then is 0 too, so the first byte that arrives
  // ends the run with 7010.
  const int64_t size = uncompressedSize < 0 ? 0 : uncompressedSize;
  // Decoders are reused member after member when the method stays the same.
  const bool reuse = decoder_ && decoderKind_ == method;
  decoderKind_ = method;
  switch (method) {
    // Stored data needs no decoder; with decoder_ empty, the source or the decryptor feeds the CRC
    // node directly.
    case 0: decoder_.reset(); break;
    case 1: decoder_ = std::make_unique<QvPipeLib::QvUnshrink>(q1_, q2_); break;
    case 2: case 3: case 4: case 5:
      // Methods 2 to 5 become reduction factors 1 to 4.
      decoder_ = std::make_unique<QvPipeLib::QvUnreduce>(static_cast<int>(method - 1), size, q1_, q2_);
      break;
    case 6:
      // Bits 1 and 2 of the general purpose flags are moved down to form a value from 0 to 3.
      // Flags of 0x0004 give 2, and 0x0006 gives 3.
      decoder_ = std::make_unique<QvPipeLib::QvExplode>(
          static_cast<QvPipeLib::ImplodeType>(((flags >> 1) & 1) | ((flags >> 1) & 2)), size, q1_, q2_);
      break;
    case 8: case 9: {
      auto type = method == 9 ? QvPipeLib::kDeflate64 : QvPipeLib::kDeflate;
      if (reuse) static_cast<QvPipeLib::QvInflate*>(decoder_.get())->Reset(type);
      else decoder_ = std::make_unique<QvPipeLib::QvInflate>(type, q1_, q2_);
      break;
    }
    case 12:
      if (reuse) static_cast<QvPipeLib::QvBunzip2*>(decoder_.get())->Reset();
      else decoder_ = std::make_unique<QvPipeLib::QvBunzip2>(q1_, q2_);
      break;
    case 14: {
      // Flag bit 1 of an LZMA member says that the stream carries an end marker. The size is then
      // passed as -1 so that the decoder stops at the marker instead of at a byte count.
      long long lsize = (flags & 0x0002) ? -1 : size;
      if (reuse) static_cast<QvPipeLib::QvLzmaDecoder*>(decoder_.get())->Reset(lsize);
      else decoder_ = std::make_unique<QvPipeLib::QvLzmaDecoder>(lsize, q1_, q2_);
      break;
    }
    case 93:
      if (reuse) static_cast<QvPipeLib::QvZstdDecoder*>(decoder_.get())->Reset();
      else decoder_ = std::make_unique<QvPipeLib::QvZstdDecoder>(q1_, q2_);
      break;
    case 94:
      // The member's size bounds what a damaged stream can make the decoder build.
      if (reuse) static_cast<QvPipeLib::QvUnpackMP3*>(decoder_.get())->Reset(size);
      else decoder_ = std::make_unique<QvPipeLib::QvUnpackMP3>(q1_, q2_, size);
      break;
    case 96:
      if (reuse) static_cast<QvPipeLib::QvJunzip*>(decoder_.get())->Reset(jpegMetadataOnly_);
      else decoder_ = std::make_unique<QvPipeLib::QvJunzip>(jpegMetadataOnly_, q1_, q2_);
      break;
    case 95:
      if (reuse) static_cast<QvPipeLib::QvXzDecoder*>(decoder_.get())->Reset();
      else decoder_ = std::make_unique<QvPipeLib::QvXzDecoder>(q1_, q2_);
      break;
    // This decoder is given the stored length, not the unpacked size, and is made anew for each
    // member.
    case 97: decoder_ = std::make_unique<QvPipeLib::QvWavUnpack>(dataLength, q1_, q2_); break;
    case 98:
      if (reuse) static_cast<QvPipeLib::QvPPMdDecoder*>(decoder_.get())->Reset();
      else decoder_ = std::make_unique<QvPipeLib::QvPPMdDecoder>(q1_, q2_);
      break;
  }
  // The CRC node lives as long as this object, so the checksum of the previous member has to be
  // cleared before the next run.
  crc_->ResetCrc();
  crc_->SetSha1Hash(sha1);
  // Bytes beyond the declared size never reach the disk.
  target_.Reset(outFd, size, std::move(sink));
  pipe_ = std::make_unique<QvPipeLib::QvPipe>(q1_, q2_, source_);
  // The order of adding is the order of the data: decrypt, decompress, then checksum. The CRC
  // therefore covers the unpacked bytes, which is what the archive's stored CRC is compared with.
  if (decryptor != nullptr) pipe_->AddNode(*decryptor);
  if (decoder_) pipe_->AddNode(*decoder_);
  pipe_->AddNode(*crc_);
  pipe_->SetTargetNode(target_);
}

void QvZipExtractPipe::Build(uint32_t method, uint16_t flags, int64_t dataOffset, int64_t dataLength,
                             int64_t uncompressedSize, int archiveFd, QvPipeLib::QvCryptoLink* decryptor, int outFd,
                             bool sha1) {
  // The source keeps a pointer to the parts object while the pipe runs, so it is a member here and
  // not a local variable.
  if (!borrowed_) borrowed_ = std::make_unique<QvArchiveParts>();
  if (!borrowed_->Borrow(archiveFd)) throw QvLib::QvFatalError(7007);
  Build(method, flags, dataOffset, dataLength, uncompressedSize, *borrowed_, decryptor, outFd, sha1);
}

// The direct path holds the stored data in memory as a whole, hence the limits: up to 4 MiB stored
// and 16 MiB unpacked, both included. Negative sizes do not fit.
bool QvZipExtractPipe::DirectFits(uint32_t method, int64_t dataLength, int64_t uncompressedSize) {
  return (method == 0 || method == 8 || method == 9) && dataLength >= 0 && dataLength <= (1 << 22) &&
         uncompressedSize >= 0 && uncompressedSize <= (1 << 24);
}

// Returns as soon as the job is queued; WaitFor must be called before results are read. The
// caller's descriptor and archive must stay valid until then. On false nothing has started and the
// caller has to use Build and Run.
bool QvZipExtractPipe::RunDirect(QvExtractWorkers& workers, uint32_t method, int64_t dataOffset, int64_t dataLength,
                                 int64_t uncompressedSize, const QvArchiveParts& archive, int outFd, bool finish, mode_t mode,
                                 long mtime) {
  direct_ = false;
  // Cleared before the size check, so that even after a refusal the accessors do not report what
  // an earlier member left behind.
  directClosed_ = directCloseFailed_ = directTimeFailed_ = directCreated_ = false;
  directFinish_ = finish && outFd >= 0;
  directMode_ = mode;
  directTime_ = mtime;
  if (!DirectFits(method, dataLength, uncompressedSize)) return false;
  direct_ = true;
  memberMode_ = false;
  outcome_ = QvDirectOutcome::kDecoded;
  directMethod_ = method;
  directOffset_ = dataOffset;
  directLength_ = dataLength;
  directLimit_ = uncompressedSize;
  directIn_ = &archive;
  directOut_ = outFd;
  directWritten_ = directRead_ = directCounted_ = 0;
  directCrc_ = 0;
  Submit(workers);
  return true;
}

bool QvZipExtractPipe::RunMember(QvExtractWorkers& workers, const QvDirectMember& member) {
  direct_ = false;
  directClosed_ = directCloseFailed_ = directTimeFailed_ = directCreated_ = false;
  if (!DirectFits(member.method, member.compressedSize, member.uncompressedSize)) return false;
  direct_ = true;
  memberMode_ = true;
  // Copies the struct, but createPath and archive are plain pointers: what they point to must live
  // until WaitFor returns.
  member_ = member;
  outcome_ = QvDirectOutcome::kDecoded;
  directFinish_ = member.createPath != nullptr;
  directMode_ = member.mode;
  directTime_ = member.mtime;
  directMethod_ = member.method;
  // The data start is not known yet; ReadMember sets it from the local header.
  directOffset_ = 0;
  directLength_ = member.compressedSize;
  directLimit_ = member.uncompressedSize;
  directIn_ = member.archive;
  directOut_ = -1;
  directWritten_ = directRead_ = directCounted_ = 0;
  directCrc_ = 0;
  Submit(workers);
  return true;
}

// Hands over a descriptor only for a member whose target the worker created and did not close.
// Clearing directOut_ makes a second call return -1, so the descriptor cannot be closed twice. For
// RunDirect the descriptor was the caller's from the start, so the answer is -1.
int QvZipExtractPipe::TakeDirectFd() {
  if (!direct_ || !memberMode_ || directClosed_ || directOut_ < 0) return -1;
  const int fd = directOut_;
  directOut_ = -1;
  return fd;
}

// Marks the job as open before queuing it; otherwise WaitFor could return on the finished state of
// the previous job.
void QvZipExtractPipe::Submit(QvExtractWorkers& workers) {
  error_ = QvLib::QvErrorInfo();
  {
    std::lock_guard<std::mutex> l(directMutex_);
    directDone_ = false;
    doneFlag_.store(false, std::memory_order_release);
  }
  workers.Submit([this] {
    // Failures are recorded in error_ rather than leaving the worker. This happens before the done
    // state is set, so a waiter that sees directDone_ also sees the final error_.
    ZipRunRecordingFailure([&] { Direct(); }, error_);
    std::lock_guard<std::mutex> l(directMutex_);
    directDone_ = true;
    doneFlag_.store(true, std::memory_order_release);
    // Notifying while the mutex is held keeps a waiter from returning, and perhaps destroying this
    // object, before the condition variable has been used.
    directCond_.notify_all();
  });
}

namespace {
// Receives the unpacked bytes on the direct path: checks the limit, updates the CRC, then writes.
// The count and the CRC are references to the pipe object's fields, so they stay readable after
// this object is gone.
class QvDirectOut : public QvPipeLib::QvInflateOutput {
 public:
  QvDirectOut(int fd, int64_t limit, int64_t& written, uint32_t& crc) : fd_(fd), limit_(limit), written_(written), crc_(crc) {}
  void Write(const uint8_t* data, size_t size) override {
    // The whole block is checked before any of it is written. With a limit of 100 and 90 bytes
    // written, a block of 20 is refused outright.
    if (written_ + static_cast<int64_t>(size) > limit_) throw QvLib::QvSevereError(7010);
    crc_ = QvLib::QvCrc32Update(crc_, data, size);
    while (fd_ >= 0 && size > 0) {
      ssize_t w = ::write(fd_, data, size);
      if (w < 0 && errno == EINTR) continue;
      if (w < 0) throw QvLib::QvFatalError(errno == ENOSPC ? 7017 : 7008);
      data += w;
      size -= static_cast<size_t>(w);
      written_ += w;
    }
    // Counts the data when there is no descriptor. After a real write, size has reached 0 and this
    // adds nothing.
    written_ += static_cast<int64_t>(size);
  }

 private:
  int fd_;
  int64_t limit_;
  int64_t& written_;
  uint32_t& crc_;
};
// Offers the member's whole data as one block; the second call answers false, which ends the
// input.
class QvDirectIn : public QvPipeLib::QvInflateInput {
 public:
  QvDirectIn(const uint8_t* p, size_t n) : p_(p), n_(n) {}
  bool Next(const uint8_t*& begin, const uint8_t*& end) override {
    if (given_) return false;
    given_ = true;
    begin = p_;
    end = p_ + n_;
    return true;
  }

 private:
  const uint8_t* p_;
  size_t n_;
  bool given_ = false;
};
}  // namespace

// Reads the local header and the data in one call when the header is no longer than expected; checks
// the signature and the data range. Null with outcome_ set when the member cannot be decoded.
const uint8_t* QvZipExtractPipe::ReadMember(size_t& length) {
  const QvDirectMember& m = member_;
  // Reads until `want` bytes are in or the archive ends, and returns the number read. A short
  // result is not a failure here, since the first read may reach past the end; the callers below
  // decide.
  auto readAt = [&](size_t at, size_t want, int64_t offset) -> size_t {
    size_t done = 0;
    while (done < want) {
      ssize_t got = directIn_->Pread(directBuffer_.data() + at + done, want - done, offset + static_cast<int64_t>(done));
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) throw QvLib::QvFatalError(7007);
      if (got == 0) break;
      done += static_cast<size_t>(got);
    }
    return done;
  };
  // Keeps room from being negative in the subtraction below.
  if (m.headerOffset < 0 || m.headerOffset > m.archiveSize) {
    outcome_ = QvDirectOutcome::kBadLocalHeader;
    return nullptr;
  }
  const int64_t room = m.archiveSize - m.headerOffset;
  // The first read covers the expected header plus the data, cut off at the end of the archive. At
  // least the 30 fixed header bytes are allowed for, even with a smaller guess.
  size_t first = static_cast<size_t>(std::min<int64_t>(std::max<int64_t>(m.headerGuess, 30) + m.compressedSize, room));
  directBuffer_.resize(first);
  size_t got = readAt(0, first, m.headerOffset);
  const uint8_t* h = directBuffer_.data();
  if (got < 30 || h[0] != 'P' || h[1] != 'K' || h[2] != 3 || h[3] != 4) {
    outcome_ = QvDirectOutcome::kBadLocalHeader;
    return nullptr;
  }
  // The fixed part plus the name length at byte 26 and the extra field length at byte 28, both
  // little-endian. A name of 12 and an extra field of 28 bytes give 70.
  const int64_t header = 30 + static_cast<int64_t>(h[26] | (h[27] << 8)) + static_cast<int64_t>(h[28] | (h[29] << 8));
  // The data must lie inside the archive.
  if (header > room || m.compressedSize > room - header) {
    outcome_ = QvDirectOutcome::kBadRange;
    return nullptr;
  }
  directOffset_ = m.headerOffset + header;
  const size_t end = static_cast<size_t>(header + m.compressedSize);
  // The header was longer than guessed or the read came up short, so the missing tail is fetched.
  // With a guess of 40 and 100 bytes of data, 140 were read; a real header of 70 puts the end at
  // 170, and 30 more follow.
  if (end > got) {
    // Growing the vector may move its storage, so h must not be used from here on; the return
    // takes the address afresh.
    directBuffer_.resize(end);
    got += readAt(got, end - got, m.headerOffset + static_cast<int64_t>(got));
    if (got < end) throw QvLib::QvSevereError(7006);
  }
  directRead_ = m.compressedSize;
  length = static_cast<size_t>(m.compressedSize);
  return directBuffer_.data() + header;
}

void QvZipExtractPipe::Direct() {
  const uint8_t* data = nullptr;
  size_t length = 0;
  if (memberMode_) {
    // Reading and checking come before the create, so a bad header or range leaves no empty file
    // behind. A null result has already set outcome_ and is not raised as an error.
    data = ReadMember(length);
    if (data == nullptr) return;
    if (member_.createPath != nullptr) {
      // Created here, never through a link or over something already there.
      directOut_ = ::open(member_.createPath, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
      if (directOut_ < 0) {
        // Saved at once, because later system calls may change errno.
        createErrno_ = errno;
        outcome_ = createErrno_ == EEXIST ? QvDirectOutcome::kTargetExists : QvDirectOutcome::kCreateFailed;
        return;
      }
      // From here the file exists, even if decoding fails. TakeDirectCreated passes this on so
      // that the owner can deal with the file.
      directCreated_ = true;
    }
  } else {
    directBuffer_.resize(static_cast<size_t>(directLength_));
    // A member without data skips the loop. Otherwise reads continue until the full length is
    // there, and an archive that ends early raises 7006.
    while (directRead_ < directLength_) {
      ssize_t got = directIn_->Pread(directBuffer_.data() + directRead_,
                            static_cast<size_t>(directLength_ - directRead_), directOffset_ + directRead_);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) throw QvLib::QvFatalError(7007);
      if (got == 0) throw QvLib::QvSevereError(7006);
      directRead_ += got;
    }
    data = directBuffer_.data();
    length = directBuffer_.size();
  }
  QvDirectOut out(directOut_, directLimit_, directWritten_, directCrc_);
  if (directMethod_ == 0) {
    out.Write(data, length);
  } else {
    auto type = directMethod_ == 9 ? QvPipeLib::kDeflate64 : QvPipeLib::kDeflate;
    // The inflater is made on first use and then reset for later members.
    if (!inflater_) inflater_ = std::make_unique<QvPipeLib::QvInflateCore>(type);
    else inflater_->Reset(type);
    QvDirectIn in(data, length);
    inflater_->Run(in, out);
  }
  // Progress is added once, after the whole member has been decoded. If decoding throws,
  // directCounted_ is still 0 and UndoProgress takes nothing back.
  progress_.AddToCurrentBytes(directWritten_);
  directCounted_ = directWritten_;
  if (directFinish_) {
    ::fchmod(directOut_, directMode_);
    // The time is set after the last write, since writing would change it again. Access and
    // modification time get the same value in whole seconds.
    struct timespec times[2] = {{directTime_, 0}, {directTime_, 0}};
    directTimeFailed_ = ::futimens(directOut_, times) != 0;
    directCloseFailed_ = ::close(directOut_) != 0;
    directClosed_ = true;  // the descriptor is released either way
  }
  // Swapping with an empty vector really frees the memory, which clear would not. Buffers up to 1
  // MiB are kept for the next member.
  if (directBuffer_.capacity() > (1u << 20)) std::vector<uint8_t>().swap(directBuffer_);
}

// Needs a finished Build. An earlier run must have been joined through WaitFor or Terminate,
// because assigning to a std::thread that is still joinable ends the process.
void QvZipExtractPipe::Run(QvPipeLib::QvUICallBack* perBuffer) {
  direct_ = false;
  error_ = QvLib::QvErrorInfo();
  crc_->SetUICallback(perBuffer);
  thread_ = std::thread([this] {
    QvNoCallback callback;
    ZipRunRecordingFailure([&] { pipe_->Execute(callback); }, error_);
  });
}

// Serves both ways of running. After a pipe run directDone_ is already true and the join does the
// waiting; after a direct run there is no thread to join.
void QvZipExtractPipe::WaitFor() {
  QvSpinBriefly([this] { return doneFlag_.load(std::memory_order_acquire); });
  {
    std::unique_lock<std::mutex> l(directMutex_);
    // Waits on the flag guarded by the mutex even if the spin has seen the job finish, so the
    // worker has left its locked section before this goes on.
    directCond_.wait(l, [this] { return directDone_; });
  }
  if (thread_.joinable()) thread_.join();
  if (error_.id != 0) error_.ThrowException();
}

// Does not cancel anything: it waits for the job or thread to end by itself. Unlike WaitFor it
// leaves a recorded failure in error_ without raising it, which lets the destructor call it.
void QvZipExtractPipe::Terminate() {
  {
    std::unique_lock<std::mutex> l(directMutex_);
    directCond_.wait(l, [this] { return directDone_; });
  }
  if (thread_.joinable()) thread_.join();
}

// Only meaningful once WaitFor has returned, because the running thread still updates both
// sources.
uint32_t QvZipExtractPipe::Crc() const { return direct_ ? directCrc_ : crc_->GetCrc(); }
QvLib::QvDigestValue QvZipExtractPipe::Sha1() const { return crc_->GetSha1Hash(); }
void QvZipExtractPipe::UndoProgress() {
  if (direct_) {
    progress_.AddToCurrentBytes(-directCounted_);
    // Set to 0 so that a second call does not subtract the same bytes again.
    directCounted_ = 0;
  } else {
    crc_->UndoProgress();
  }
}

}  // namespace QvArcLib
