// QvCopyItem: the work item that carries one unchanged member into the new archive. The prepare stage
// builds and starts its copy pipe, corked. The process stage, one item at a time and in queue order,
// positions the old archive's input, writes the local header (copied byte for byte, or written anew
// when a touch time is set, Zip64 fields must be dropped or added, the version words or the name
// changed, or the member takes over its deleted referent's data), uncorks the pipe with the
// compressed size, waits for it and checks that exactly that many bytes were copied (a short copy is a
// read error, 12), then copies or rewrites the data descriptor. The old local header's own name and
// extra lengths locate the data, never the central ones.
//
// Only one item at a time copies, so a pipe buys nothing for a small member but two threads: members
// up to kDirectLimit bytes are copied on the process stage's thread through the item's own buffer,
// with the same checks, progress and abort polling. Unchanged members that lie back to back in the old
// archive and are copied byte for byte can travel as one run in one item (AddToRun): their records
// are copied as one block and each member's new offset is its old one shifted by the same amount.
// The status line ("Preserving ...") names the member being copied: a run copied as one block shows
// its first member, a run that falls back to member-by-member copies shows each member in turn.
#pragma once

#include <cstdint>
#include <memory>

#include <vector>

#include "QvArcLib/Zip/Write/QvAddCallbacks.h"
#include "QvArcLib/Zip/Sequence/QvItemPool.h"
#include "QvArcLib/Zip/Sequence/QvWorkItem.h"
#include "QvArcLib/Zip/Write/QvZip64Settings.h"
#include "QvLib/QvTimeStamp.h"

namespace QvLib {
class QvFileIO;
class QvProgress;
}  // namespace QvLib

namespace QvArcLib {

class QvCopyPipe;
class QvSpanOutput;
class QvZipEntry;

class QvCopyItem : public QvWorkItem {
 public:
  QvCopyItem(QvZipFile& archive, QvLib::QvProgress& progress, QvItemPool<QvCopyItem>& pool,
             QvZipAddFiles* orchestrator = nullptr);
  ~QvCopyItem() override;

  // takeoverDataOffset: for a reference that takes over its deleted referent's data, where that data
  // starts in the old archive; -1 otherwise.
  void SetContext(QvZipEntry* entry, const QvLib::QvTimeStamp& touch, const QvZip64Settings& settings,
                  bool duplicateReferences, QvLib::QvFileIO* input, std::shared_ptr<QvSpanOutput> output,
                  int64_t takeoverDataOffset = -1);
  // A member that follows the item's member (or the run's last) immediately in the old archive.
  void AddToRun(QvZipEntry* next) { run_.push_back(next); }
  size_t RunLength() const { return run_.size() + 1; }
  // Where the member's record ends in the old archive (local header, data, descriptor).
  static int64_t OldRecordEnd(const QvZipEntry& e);
  void Reset() override;
  void Prepare() override;
  void Process(bool& again) override;
  void CleanUp() override {}
  void WriteStatusLine() override;
  void ReturnToWorkPool() override { pool_.AddTo(this); }
  void SetWorkPoolError(bool error) override { pool_.SetError(error); }

  static constexpr int64_t kDirectLimit = 4 << 20;

  // The byte length of the name in the member's own local header.
  static int LocalFilenameLength(const QvZipEntry& entry);

 private:
  void CopyMember();
  void CopyData();
  void CopyDirect();
  void CopyRun();
  void CopyBytes(int64_t count);

  std::unique_ptr<QvCopyPipe> pipe_;
  std::shared_ptr<QvSpanOutput> output_;
  QvZipEntry* entry_ = nullptr;
  QvItemPool<QvCopyItem>& pool_;
  QvLib::QvTimeStamp touch_;
  QvZip64Settings settings_;
  QvLib::QvFileIO* input_ = nullptr;
  QvLib::QvProgress& progress_;
  bool duplicateReferences_ = false;
  int64_t takeover_ = -1;
  UIAddCallBack callback_;
  std::vector<char> buffer_;
  std::vector<QvZipEntry*> run_;
  bool piped_ = false;
  bool canDropZip64_ = false;
  bool mustAddZip64_ = false;
};

}  // namespace QvArcLib
