// QvAddPipe: the pipe that turns one file (or one symbolic link's target text) into one member's data:
// source, CRC node (CRC-32, text check, optional SHA-1, progress and the add callback), the
// compressor of the member's method, for MP3 and JPEG members the check that their packed data decodes
// to the source's bytes (QvRecompressCheck; WaitFor fails a mismatch with 7015), the encryptor, and
// the corked target writing to the shared output.
//
// Build makes or reuses the nodes (both Deflate methods share one node); Run starts the pipe on a
// thread of the node thread pool (no thread is created per member once the pool is warm), where
// reading and compressing begin at once while the target holds or waits to be uncorked; WaitFor waits
// for the run and raises the failure a node recorded, after filling in what the pipe counted (so a
// caller can still compare the bytes read with the size the header claimed). A small stored or Deflate
// member runs all its nodes one after the other on that one thread (kInlineLimit); a small stored one
// without a cipher runs them on the caller's thread within Run, which then returns with the data held.
// TerminatePipe stops a pipe whose target was never uncorked without writing anything.
//
// The encryptors are made by the create-header calls before Build; the item writes their header bytes
// in front of the member's data. The recompressors of methods 94 (MP3), 96 (JPEG) and 97 (WavPack) fail
// a file they cannot handle with 7015 or 7016, which the item turns into its fallback method.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "QvArcLib/Zip/Write/QvAddCallbacks.h"
#include "QvLib/QvDigestValue.h"
#include "QvLib/QvError.h"
#include "QvLib/QvString.h"

namespace QvLib {
class QvFileIO;
class QvThreadedProgress;
}  // namespace QvLib

namespace QvPipeLib {
class QvAesEncrypt;
class QvCrcProgress;
class QvFileIn;
class QvLinkIn;
class QvLinkNode;
class QvNodeTask;
class QvPipe;
class QvStdEncryptor;
struct QvXzFltOpt;
}  // namespace QvPipeLib

namespace QvArcLib {

class QvAddTargetNode;
class QvPipePermits;
class QvRecompressCheck;
class QvSpanOutput;
class QvWorkItem;
class QvZipFile;

class QvAddPipe {
 public:
  // Encryption method values of Build and the create-header calls.
  static constexpr int kEncNone = 0, kEncAes128 = 1, kEncAes256 = 3, kEncTraditional = 4;
  // Stored and Deflate members up to this size run their nodes one after the other on the pipe's one
  // thread (QvPipe::ExecuteInline): a small member's data fits in the streams, and four threads
  // handing one buffer along cost more than its compression.
  static constexpr int64_t kInlineLimit = 256 << 10;

  QvAddPipe(QvZipFile& archive, QvLib::QvThreadedProgress& progress);
  virtual ~QvAddPipe();
  QvAddPipe(const QvAddPipe&) = delete;
  QvAddPipe& operator=(const QvAddPipe&) = delete;

  // gpBits receives the compressor's general-purpose bits (Deflate's level bits). link: the source
  // names a symbolic link, whose target text is the data. size: the source's size (the compressors
  // that want one are told it).
  void Build(int method, int encryption, int level, bool sha1, bool singleCoder, int coderThreads,
             const QvPipeLib::QvXzFltOpt& xzFilter, uint16_t& gpBits, QvLib::QvFileIO& source, bool link,
             int64_t size, QvSpanOutput& output);
  // After Build: a Deflate coder accepts a source whose size differs from the one it was told (the
  // caller then writes the header from the counts WaitFor answers).
  void AcceptSizeChange(bool accept);
  // With permits set, Run takes one first (waiting for it, or at once when waitForPermit is false) and
  // the run gives it back when its nodes have returned; a run on the caller's thread takes none.
  void SetPermits(QvPipePermits* permits) { permits_ = permits; }
  void Run(bool waitForPermit = true);
  void Uncork();
  // Joins the pipe. method: for 8 or 9 the method the Deflate node used (0 when it stored the data).
  // internalAttributes: 1 text, 0 binary. Every out value is filled in before a failure is raised.
  void WaitFor(QvLib::QvDigestValue& digest, int& method, uint16_t& internalAttributes, int64_t& bytesRead,
               int64_t& bytesWritten, uint32_t& crc);
  void UndoProgress();
  void TerminatePipe();
  bool Running() const { return running_; }
  // The last Build runs on one thread; on the thread that calls Run (a small stored member).
  bool RunsInline() const { return inline_; }
  bool RunsOnCaller() const { return here_; }
  // The last run's nodes have all returned (a corked small member's pipe ends before its uncork).
  bool Finished() const;

  // AES (methods 1 and 3): the encryptor keyed with a fresh salt; answers its header size. Any other
  // method queues message 468 on the item and throws QvSevereError 27.
  int CreateStrongEncryptionHeader(QvWorkItem& item, int encryption, const QvLib::QvString& password);
  // Traditional: the check value's top byte is the header's check byte; answers the header size.
  int CreateStandardEncryptionHeader(QvWorkItem& item, const QvLib::QvString& password, uint32_t check);
  // The header bytes of the encryptor the last create-header call made.
  bool GetEncryptionHeaderData(std::vector<uint8_t>& header);

  // Introspection for tests: the nodes between source and target of the last Build.
  int LinkNodeCount() const { return links_; }

 private:
  // Waits for the last run's task to end.
  void Join();

  QvZipFile& archive_;
  std::unique_ptr<QvPipeLib::QvCrcProgress> crc_;
  UIEmptyCallBack empty_;
  std::unique_ptr<QvPipeLib::QvLinkIn> linkIn_;
  std::unique_ptr<QvPipeLib::QvFileIn> fileIn_;
  std::unique_ptr<QvAddTargetNode> target_;
  std::unique_ptr<QvPipeLib::QvLinkNode> compressor_;
  std::unique_ptr<QvRecompressCheck> check_;
  int compressorKind_ = 256;
  std::unique_ptr<QvPipeLib::QvPipe> pipe_;
  std::unique_ptr<UIAddCallBack> addCallback_;
  std::unique_ptr<QvPipeLib::QvAesEncrypt> aes_;
  std::unique_ptr<QvPipeLib::QvStdEncryptor> std_;
  int lastHeaderKind_ = kEncNone;
  std::shared_ptr<QvPipeLib::QvNodeTask> task_;
  QvPipePermits* permits_ = nullptr;
  bool running_ = false;
  bool linkSource_ = false;
  bool inline_ = false;
  bool here_ = false;
  int method_ = 0;
  int links_ = 0;
  QvLib::QvErrorInfo error_;
};

}  // namespace QvArcLib
