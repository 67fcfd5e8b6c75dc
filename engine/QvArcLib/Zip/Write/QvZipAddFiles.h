// QvZipAddFiles: the orchestrator of one add, update, freshen, move or delete. It owns the new
// archive's output (a temporary beside the archive, or beside the new archive name, that replaces it
// by one rename at the end: QvZipRewrite), the old archive's input, the two item pools (copy items
// for unchanged members, add items for new and replaced ones), the three-stage thread sequence and
// the duplicate-reference bookkeeping of the run.
//
// The caller's thread feeds the sequence: first every old member in archive order (copied, replaced or
// left out), then the new files in found-list order, then a terminal item; members reach the output in
// exactly that order because only the process stage, one item at a time, uncorks a pipe. After the
// sequence it writes the central directory and the end records and puts the new archive in place.
// Until that rename the old archive is untouched; a failure anywhere deletes the temporary.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "QvArcLib/Core/QvArcOptions.h"
#include "QvArcLib/Zip/Write/QvAddItem.h"
#include "QvArcLib/Zip/Write/QvDuplicateRefs.h"
#include "QvArcLib/Zip/Write/QvFilesToAdd.h"
#include "QvArcLib/Zip/Sequence/QvItemPool.h"
#include "QvArcLib/Zip/Write/QvPipePermits.h"
#include "QvArcLib/Zip/Sequence/QvThreadSequence.h"
#include "QvArcLib/Zip/Write/QvZip64Settings.h"
#include "QvLib/FidString.h"
#include "QvLib/QvFileIO.h"
#include "QvLib/QvProgress.h"
#include "QvLib/QvTimeStamp.h"

namespace QvArcLib {

class QvAddItem;
class QvCopyItem;
class QvSpanOutput;
class QvZipEntry;
class QvZipFile;
class QvZipRewrite;
struct QvZipEndSummary;

class QvZipAddFiles : public QvAddItemOwner {
 public:
  explicit QvZipAddFiles(QvZipFile& archive);
  ~QvZipAddFiles() override;
  QvZipAddFiles(const QvZipAddFiles&) = delete;
  QvZipAddFiles& operator=(const QvZipAddFiles&) = delete;

  void SetOptions(QvChangeType type, const QvArcAddOptions& options);
  void OpenFiles();
  void AddFiles(const std::vector<QvFoundFile>& files, std::vector<QvLib::FidString>* moved);
  void CloseNewZipFile();
  void UpdateZipFileTimestamp();

  // For the work items.
  void ZipUp(QvZipEntry& entry, bool keepMethod, uint32_t method, bool replacement);
  void ZipCopy(QvZipEntry& entry);
  void AddMoveToTrashItem(QvZipEntry& entry) override;
  QvZipEntry* DuplicateFileExists(QvZipEntry& fresh, QvLib::QvUUID& uuidOut) override;
  bool UuidIsAlreadyUsed(const QvLib::QvUUID& id) override;

  // (cpus * 3) / 2, at least 2.
  static int MaxPipes(unsigned cpus);
  // Add items in flight for each pipe that may run: enough small members behind a large one that
  // the cores stay busy until it is written (an item waiting with its bytes holds no encoder; what
  // they hold together is bounded by QvAddTargetNode::kHoldBudget).
  static constexpr int kAddItemsPerPipe = 64;

  bool NewName() const { return newName_; }
  // What the central directory and end records of the new archive hold; whether a member was compressed.
  const QvZipEndSummary& Written() const { return *written_; }
  bool Compressed() const { return compressed_; }
  const QvLib::FidString& OutputName() const { return outputName_; }

 private:
  class PoolGroup;

  void UpdateMarkedFiles(std::vector<QvLib::FidString>* moved);
  void AddFoundFiles(const std::vector<QvFoundFile>& files);
  void QueueTerminalItem();
  // Unchanged members back to back in the old archive go to the output as one run of one copy item.
  bool Runnable(const QvZipEntry& e) const;
  // Compressed data of a member for the duplicate comparison: a registered old member not copied yet
  // is read from the old archive, every other one from the new archive written so far.
  bool ReadMemberData(const QvZipEntry& m, int64_t offset, void* buf, size_t n);
  void FlushRun();
  void WriteTheCentralDirectory();
  void CleanupFileAttributes();
  void CleanupFilesToTrash(std::vector<QvLib::FidString>* moved);
  void EditComment(QvZipEntry& entry);
  std::vector<QvZipEntry*> Members() const;
  void Post(int id, QvLib::QvErrorLevel level, const std::wstring& text = std::wstring());

  QvZipFile& archive_;
  QvZip64Settings zip64_;
  QvChangeType type_ = kQvChangeAdd;
  const QvArcAddOptions* options_ = nullptr;
  int64_t totalBytes_ = 0;
  bool newSpanned_ = false;
  bool split_ = false;
  bool seekable_ = true;
  bool newName_ = false;
  unsigned savedMode_ = 0;
  bool haveSavedMode_ = false;
  int64_t splitPartSize_ = 0;
  QvLib::QvThreadedProgress progress_;
  long oldArchiveTime_ = 0;
  bool haveOldTime_ = false;
  QvLib::QvTimeStamp touch_;
  QvLib::FidString tempFolder_;
  QvLib::FidString outputName_;
  QvLib::FidString target_;  // the file the new archive becomes
  // Declared before the pools and the sequence: the items refer to them until the sequence is gone.
  std::unique_ptr<QvZipRewrite> rewrite_;
  std::shared_ptr<QvSpanOutput> output_;
  QvLib::QvFileIO input_;
  int inputFd_ = -1;
  int outputFd_ = -1;
  std::unique_ptr<QvZipDuplicateRefs> duplicates_;
  std::vector<std::pair<QvZipEntry*, QvZipEntry*>> takeovers_;
  std::vector<QvLib::FidString> archived_;  // sources of the members that reached the output
  // Outlives the items: their pipes give permits back as they end.
  std::unique_ptr<QvPipePermits> permits_;
  std::unique_ptr<QvItemPool<QvCopyItem>> copyPool_;
  std::unique_ptr<QvItemPool<QvAddItem>> addPool_;
  bool collectMoved_ = false;
  std::unique_ptr<PoolGroup> poolGroup_;
  std::unique_ptr<QvThreadSequence> sequence_;
  std::string comment_;
  std::vector<QvZipEntry*> run_;
  std::unique_ptr<QvZipEndSummary> written_;
  bool compressed_ = false;
  bool splitClosed_ = false;
  int64_t runBytes_ = 0;
};

}  // namespace QvArcLib
