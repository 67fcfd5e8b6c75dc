// QvAddItem: the work item that turns one file, folder or symbolic link into a new member of the
// archive being written.
//
// Use (the orchestrator's thread): take an item from the pool, give it the shared output once
// (SetOutput: the std::shared_ptr<QvSpanOutput> every item of the run writes), then per member
// SetContext (entry, Zip64 settings, options, new spanned, split, replacement, seekable, keep method,
// method) and Preliminary, which reads the source's facts, opens it and picks the method; then queue
// the item in the thread sequence. The prepare stage fills the entry and starts the item's add pipe
// corked, so reading and compressing begin while nothing is written; the process stage, one item at a
// time in queue order, writes the local header, uncorks the pipe, waits for it and completes the
// headers (rewritten in place when the output allows it, else a data descriptor); the clean-up stage
// closes the source and hands the entry back to the orchestrator.
//
// The process stage runs a member again (after cutting the output back to where it began) to store
// data that did not compress under the best-method option, to turn it into a duplicate-file
// reference, or to fall back from an MP3, JPEG or WavPack recompression the file does not support.
//
// A source whose size differs from what was read is never stored with a header that does not match
// its data: message 448 and QvFatalError 12 (only a warning when the source had to be opened without
// a lock and the data still matches the rewritten header).
//
// The orchestrator answers through QvAddItemOwner: the duplicate-reference queries and the hand-back
// of finished members (AddMoveToTrashItem).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "QvArcLib/Core/QvArcOptions.h"
#include "QvArcLib/Zip/Sequence/QvItemPool.h"
#include "QvArcLib/Zip/Sequence/QvWorkItem.h"
#include "QvArcLib/Zip/Write/QvZip64Settings.h"
#include "QvArcLib/Zip/Write/QvZipHeaderWriter.h"
#include "QvLib/FidString.h"
#include "QvLib/QvDigestValue.h"
#include "QvLib/QvFileIO.h"
#include "QvLib/QvTimeStamp.h"
#include "QvLib/QvUUID.h"
#include "QvPipeLib/LinkNodes/Xz/QvXzFltOpt.h"

namespace QvLib {
class QvThreadedProgress;
}

namespace QvArcLib {

class QvAddPipe;
class QvPipePermits;
class QvSpanOutput;
class QvZipEntry;

// What an add item needs of the orchestrator of its run.
class QvAddItemOwner {
 public:
  virtual ~QvAddItemOwner() = default;
  // The member whose data equals the fresh member's (its UUID, if it has one, in uuidOut), or null.
  virtual QvZipEntry* DuplicateFileExists(QvZipEntry& fresh, QvLib::QvUUID& uuidOut) = 0;
  // True when in use; otherwise the UUID is taken and the answer is false.
  virtual bool UuidIsAlreadyUsed(const QvLib::QvUUID& id) = 0;
  // The member is done (clean-up stage); a move records its source.
  virtual void AddMoveToTrashItem(QvZipEntry& entry) = 0;
};

class QvAddItem : public QvWorkItem {
 public:
  QvAddItem(QvZipFile* archive, QvLib::QvThreadedProgress& progress, const QvLib::FidString& outputName,
            std::vector<QvLib::FidString>* movedSources, QvItemPool<QvAddItem>* pool, QvAddItemOwner* owner);
  ~QvAddItem() override;

  void SetOutput(std::shared_ptr<QvSpanOutput> output) { output_ = std::move(output); }
  // The running-pipe permits of the change (null: no bound).
  void SetPipePermits(QvPipePermits* permits);
  // Reset, then store. The options must outlive the member.
  void SetContext(QvZipEntry* entry, const QvZip64Settings& zip64, const QvArcAddOptions& options, bool newSpanned,
                  bool split, bool replacement, bool seekable, bool keepMethod, int method);
  void Reset() override;
  virtual void Preliminary();
  void Prepare() override;
  void Process(bool& again) override;
  void CleanUp() override;
  void WriteStatusLine() override;
  void ReturnToWorkPool() override {
    if (pool_) pool_->AddTo(this);
  }
  void SetWorkPoolError(bool error) override {
    if (pool_) pool_->SetError(error);
  }
  // Compressor threads of the pipe (the processor count by default).
  void SetProcessorCount(int n) { processors_ = n < 1 ? 1 : n; }

  int Method() const { return method_; }
  int Level() const { return level_; }
  int64_t SourceSize() const { return sourceSize_; }
  int64_t BytesRead() const { return bytesRead_; }
  bool OpenedShared() const { return openedShared_; }
  QvZipEntry* Entry() const { return entry_; }

 protected:
  // Opens the source for reading, first with a lock that keeps writers out; see the Algorithms.
  virtual void OpenAndCheckForSharingIssues();
  bool openedShared_ = false;

 private:
  void Queue(int id, QvLib::QvErrorLevel level, const std::wstring& p1 = std::wstring());
  void QueueFallback(int method);
  bool FallBackFromRecompression();
  void SetZipEntryTimeStamps();
  void PrimeThePipe();
  void StartCorkedPipe();
  void LetThePipeFlow(bool& again);
  void FinishMember();
  bool Rewritable() const;
  bool Encrypting() const;
  bool IsAes() const { return encOption_ == 3 || encOption_ == 5; }
  uint32_t SourceCrc();
  void Rewind();
  bool SourceChanged();
  bool SizeChangeTolerated() const;
  void QueueSizeChange(QvLib::QvErrorLevel level);
  std::wstring SourcePath() const;

  QvLib::QvFileIO source_;
  std::unique_ptr<QvAddPipe> pipe_;
  QvLib::QvThreadedProgress& progress_;
  std::shared_ptr<QvSpanOutput> output_;
  QvZipEntry* entry_ = nullptr;
  QvItemPool<QvAddItem>* pool_;
  QvAddItemOwner* owner_;
  QvZip64Settings zip64_;
  QvZipWriteState writeState_;
  const QvArcAddOptions* options_ = nullptr;
  QvLib::FidString outputName_;
  int method_ = 256;
  int level_ = 0;
  QvPipeLib::QvXzFltOpt xzFilter_;
  bool isFolder_ = false;
  bool isLink_ = false;
  uint32_t attributes_ = 0;
  int64_t sourceSize_ = -2;
  QvLib::QvTimeStamp modified_, accessed_, changed_;
  long unixTimes_[3] = {0, 0, 0};
  bool seekable_ = true;
  int64_t posBefore_ = -1;
  int64_t posAfter_ = -1;
  uint16_t compressorBits_ = 0;
  int64_t bytesRead_ = 0;
  int64_t bytesWritten_ = 0;
  uint32_t crc_ = 0;
  uint32_t encHeaderSize_ = 0;
  uint16_t internalAttributes_ = 0xFFFF;
  bool crcKnown_ = false;
  uint32_t precomputedCrc_ = 0;
  std::vector<uint8_t> encHeader_;
  bool newSpanned_ = false;
  bool split_ = false;
  bool replacement_ = false;
  bool duplicateRefs_ = false;
  QvLib::QvDigestValue digest_;
  bool skipStatusLine_ = false;
  bool rerun_ = false;
  bool ae2_ = false;
  int encOption_ = 2;
  int encMethod_ = 6;
  int processors_;
  std::vector<QvLib::FidString>* movedSources_;
  bool keepMethod_ = false;
  int givenMethod_ = 256;
  bool pipeBuilt_ = false;
  const QvExtraType* localAes_ = nullptr;
  const QvExtraType* centralAes_ = nullptr;
};

}  // namespace QvArcLib
