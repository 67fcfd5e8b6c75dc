// QvZipExtractPipe: the pipe that turns one member's stored bytes into its data: a source node reading
// the member's byte range from the archive's joined parts (positioned reads, so several members can be read
// at once, and a member's data may cross split parts),
// an optional decryptor handed over by the encryption header, the decompressor of the member's method,
// the CRC node, and a target node writing to an open file descriptor or dropping the data (testing).
// Build makes or reuses the nodes; Run starts the pipe on a thread of its own; WaitFor joins it and
// raises the failure a node recorded.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <sys/types.h>
#include <thread>
#include <vector>

#include "QvLib/QvDigestValue.h"
#include "QvLib/QvError.h"
#include "QvLib/QvMsgQueue.h"
#include "QvLib/QvProgress.h"
#include "QvPipeLib/Pipe/QvNode.h"
#include "QvPipeLib/Pipe/QvUICallBack.h"

namespace QvPipeLib {
class QvCrcProgress;
class QvCryptoLink;
class QvPipe;
}  // namespace QvPipeLib

namespace QvPipeLib {
class QvInflateCore;
}

namespace QvArcLib {

class QvArchiveParts;
class QvExtractWorkers;

// Reads [offset, offset + length) of the archive's joined parts with positioned reads; a short
// archive ends with 7006.
class QvZipMemberIn : public QvPipeLib::QvSourceNode {
 public:
  QvZipMemberIn(QvLib::QvThreadedMsgQueue& q1, QvLib::QvThreadedMsgQueue& q2) : QvSourceNode(q1, q2) {}
  ~QvZipMemberIn() override;
  void Reset(const QvArchiveParts* archive, int64_t offset, int64_t length);
  int64_t BytesRead() const { return read_; }
  void operator()() override;

 private:
  const QvArchiveParts* archive_ = nullptr;
  int64_t offset_ = 0;
  int64_t length_ = 0;
  int64_t read_ = 0;
  QvPipeLib::QvPipeBuffer* held_ = nullptr;
};

// Writes every buffer to a descriptor (write failures end with 7008, a full disk with 7017), hands it to
// a sink (in-memory and console output; a sink answering false ends the run with 7002), or drops the
// data when the descriptor is -1. Stops with 7010 once more than `limit` bytes arrive.
class QvZipFdTarget : public QvPipeLib::QvTargetNode {
 public:
  QvZipFdTarget(QvLib::QvThreadedMsgQueue& q1, QvLib::QvThreadedMsgQueue& q2) : QvTargetNode(q1, q2) {}
  ~QvZipFdTarget() override;
  using Sink = std::function<bool(const char* data, unsigned int length)>;
  void Reset(int fd, int64_t limit, Sink sink = Sink());
  int64_t BytesWritten() const { return written_; }
  void operator()() override;

 private:
  Sink sink_;
  int fd_ = -1;
  int64_t limit_ = 0;
  int64_t written_ = 0;
  QvPipeLib::QvPipeBuffer* own_ = nullptr;
};

// One small member handed whole to a worker: its local header is read and checked there, the data
// range checked against the archive's size, and (unless testing) the target created there.
struct QvDirectMember {
  uint32_t method = 0;
  int64_t headerOffset = 0;
  int64_t headerGuess = 0;  // bytes of local header expected before the data (read in the same call)
  int64_t compressedSize = 0;
  int64_t uncompressedSize = 0;
  const QvArchiveParts* archive = nullptr;
  int64_t archiveSize = 0;
  const char* createPath = nullptr;  // null when testing
  mode_t mode = 0;
  long mtime = 0;
};

// What a whole-member job found before decoding (decode failures are raised by WaitFor).
enum class QvDirectOutcome { kDecoded, kBadLocalHeader, kBadRange, kTargetExists, kCreateFailed };

class QvZipExtractPipe {
 public:
  QvZipExtractPipe(QvLib::QvThreadedProgress& progress, QvLib::QvThreadedMsgQueue& q1,
                   QvLib::QvThreadedMsgQueue& q2);
  ~QvZipExtractPipe();

  // Throws QvSevereError 249 (unknown methods are not supported). With sha1 set the
  // CRC node also hashes the data (a duplicate-file reference checks its stored SHA-1).
  void Build(uint32_t method, uint16_t flags, int64_t dataOffset, int64_t dataLength, int64_t uncompressedSize,
             const QvArchiveParts& archive, QvPipeLib::QvCryptoLink* decryptor, int outFd, bool sha1 = false,
             QvZipFdTarget::Sink sink = QvZipFdTarget::Sink());
  // The same over one open archive descriptor.
  void Build(uint32_t method, uint16_t flags, int64_t dataOffset, int64_t dataLength, int64_t uncompressedSize,
             int archiveFd, QvPipeLib::QvCryptoLink* decryptor, int outFd, bool sha1 = false);
  // For the Builds that follow: a method 96 member gives only its bytes through the first SOS segment.
  void SetJpegMetadataOnly(bool on) { jpegMetadataOnly_ = on; }
  // Starts the pipe; `perBuffer` (when given) runs after every buffer the member decodes, and a false
  // answer stops the pipe with 7002.
  void Run(QvPipeLib::QvUICallBack* perBuffer = nullptr);
  // Small stored or Deflate members without encryption are decoded in one piece on a worker thread
  // instead of a pipe; true when the member was handed over that way.
  // With finish set, a member decoded without failure also gets its mode and time and its output is
  // closed on the worker; DirectClosed then tells the owner that the descriptor is gone.
  bool RunDirect(QvExtractWorkers& workers, uint32_t method, int64_t dataOffset, int64_t dataLength,
                 int64_t uncompressedSize, const QvArchiveParts& archive, int outFd, bool finish = false, mode_t mode = 0,
                 long mtime = 0);
  // The whole member on a worker (QvDirectMember): the target is created with O_CREAT | O_EXCL |
  // O_NOFOLLOW, so an existing name (kTargetExists) or a link at it is never opened; nothing is
  // created when the local header or the data range is bad. The owner settles kTargetExists itself
  // and then calls RunDirect with DirectDataStart. True when the member fits (DirectFits).
  bool RunMember(QvExtractWorkers& workers, const QvDirectMember& member);
  QvDirectOutcome DirectOutcome() const { return outcome_; }
  // The system's error number of a kCreateFailed outcome.
  int DirectCreateErrno() const { return createErrno_; }
  int64_t DirectDataStart() const { return directOffset_; }
  // Whether the worker created the target, and the descriptor it left open when it did not finish
  // the file (a failure after the create); the caller takes both over (-1 once taken or closed).
  // Answers once per created file, so the file passes to its owner exactly once.
  bool TakeDirectCreated() {
    const bool created = directCreated_;
    directCreated_ = false;
    return created;
  }
  int TakeDirectFd();
  bool DirectClosed() const { return direct_ && directClosed_; }
  bool DirectCloseFailed() const { return directCloseFailed_; }
  bool DirectTimeFailed() const { return directTimeFailed_; }
  static bool DirectFits(uint32_t method, int64_t dataLength, int64_t uncompressedSize);
  // Joins the pipe thread; raises the recorded failure.
  void WaitFor();
  void Terminate();
  uint32_t Crc() const;
  // The SHA-1 of the data of the last pipe built with sha1 set.
  QvLib::QvDigestValue Sha1() const;
  int64_t BytesWritten() const { return direct_ ? directWritten_ : target_.BytesWritten(); }
  int64_t BytesRead() const { return direct_ ? directRead_ : source_.BytesRead(); }
  // Takes back from the progress what the member's run added to it (once per run).
  void UndoProgress();
  static bool MethodSupported(uint32_t method);

 private:
  QvLib::QvThreadedMsgQueue& q1_;
  QvLib::QvThreadedMsgQueue& q2_;
  QvZipMemberIn source_;
  std::unique_ptr<QvArchiveParts> borrowed_;  // the descriptor of the descriptor form of Build
  QvZipFdTarget target_;
  std::unique_ptr<QvPipeLib::QvCrcProgress> crc_;
  std::unique_ptr<QvPipeLib::QvLinkNode> decoder_;
  uint32_t decoderKind_ = 0xFFFF;
  bool jpegMetadataOnly_ = false;
  std::unique_ptr<QvPipeLib::QvPipe> pipe_;
  std::thread thread_;
  QvLib::QvErrorInfo error_;

  void Direct();
  void Submit(QvExtractWorkers& workers);
  const uint8_t* ReadMember(size_t& length);
  QvLib::QvThreadedProgress& progress_;
  bool direct_ = false;
  bool directDone_ = true;
  std::atomic<bool> doneFlag_{true};  // directDone_ for the brief spin before WaitFor blocks
  std::mutex directMutex_;
  std::condition_variable directCond_;
  uint32_t directMethod_ = 0;
  int64_t directOffset_ = 0, directLength_ = 0, directLimit_ = 0, directWritten_ = 0, directRead_ = 0;
  int64_t directCounted_ = 0;  // what the direct run added to the progress
  const QvArchiveParts* directIn_ = nullptr;
  int directOut_ = -1;
  bool directFinish_ = false, directClosed_ = false, directCloseFailed_ = false, directTimeFailed_ = false;
  mode_t directMode_ = 0;
  long directTime_ = 0;
  uint32_t directCrc_ = 0;
  std::vector<uint8_t> directBuffer_;
  bool memberMode_ = false;
  QvDirectMember member_;
  QvDirectOutcome outcome_ = QvDirectOutcome::kDecoded;
  int createErrno_ = 0;
  bool directCreated_ = false;
  std::unique_ptr<QvPipeLib::QvInflateCore> inflater_;
};

}  // namespace QvArcLib
