// QvExtractItem: the work item that extracts or tests one member. Prepare maps the stored name to a
// checked target path, takes the target name's lock, settles an existing file and creates the output
// (never through a link, never keeping setuid, setgid or sticky bits); Process checks the local
// header, reads the encryption header and starts the member's pipe; CleanUp joins the pipe, checks
// authentication, CRC-32 and size, and restores time and mode. A small stored or Deflate member
// without encryption goes whole to a decoding worker instead: its local header is read, its target
// created exclusively (O_EXCL | O_NOFOLLOW), its data decoded and its file finished there, so file
// creation runs on many threads; a target that already exists comes back to CleanUp, which asks
// about it in member order and then decodes the member as usual. Folders end in Prepare (216 made, 218
// existed); links are handed to the extractor and created after every file.
#pragma once

#include <memory>
#include <sys/stat.h>
#include <string>
#include <vector>

#include "QvArcLib/Zip/Sequence/QvItemPool.h"
#include "QvArcLib/Zip/Sequence/QvWorkItem.h"
#include "QvLib/FidString.h"
#include "QvLib/QvDigestValue.h"

namespace QvArcLib {

class QvExtractor;
class QvZipEntry;
class QvZipExtractPipe;
class QvEncryptionHeader;

class QvExtractItem : public QvWorkItem {
 public:
  QvExtractItem(QvZipFile& archive, QvItemPool<QvExtractItem>& pool, QvExtractor& extractor);
  ~QvExtractItem() override;

  void SetContext(bool lastMember, long long index, QvZipEntry* entry);
  void Reset() override;
  void Prepare() override;
  void Process(bool& again) override;
  void CleanUp() override;
  void WriteStatusLine() override;
  void ReturnToWorkPool() override { pool_.AddTo(this); }
  void SetWorkPoolError(bool error) override;
  bool ProcessMessageQueue() override;
  bool ContinueWithNext(QvLib::QvErrorInfo error) override;

 private:
  void Queue(int id, QvLib::QvErrorLevel level, const std::wstring& p1 = std::wstring());
  void QueueCannotCreate(int error);
  bool DotDotAllowed();
  // An existing target: replace, skip, or rename (the user's new name, checked in its turn).
  void CheckExisting();
  void Rename(const QvLib::FidString& renamed);
  void CheckProtected(const struct stat& st);
  void OpenOutput();
  void CloseOutput(bool remove);
  void AskForPermissionToDestroy();
  void FinishFile();
  void WaitForPipe();
  // A member handed whole to a worker (header, create, decode and finish there).
  bool WholeOnWorker() const;
  // Nothing goes to disk: testing, in-memory or console output.
  bool NoDisk() const;
  // The JPEG metadata option applies to this member (method 96): its data is cut short on purpose.
  bool MetadataOnly() const;
  void SettleWorkerOutcome();
  void TakeWorkerFile();
  void ReleasePipe();
  bool ReadLocalHeader(const QvZipEntry& member, int64_t& dataStart) const;
  [[noreturn]] void MapPipeFailure(const QvLib::QvError& e);

  QvItemPool<QvExtractItem>& pool_;
  QvExtractor& extractor_;
  std::unique_ptr<QvZipExtractPipe> pipe_;
  std::unique_ptr<QvEncryptionHeader> header_;
  QvZipEntry* entry_ = nullptr;
  // The member whose stored bytes are decoded: the member itself, or a duplicate-file reference's
  // referent; for a reference its stored SHA-1 is checked against the decoded data.
  QvZipEntry* data_ = nullptr;
  bool reference_ = false;
  QvLib::QvDigestValue storedSha1_;
  long long index_ = -1;
  bool last_ = false;
  bool link_ = false;
  bool nameLocked_ = false;
  bool pipeStarted_ = false;
  bool created_ = false;  // this item created the output file of the current member
  bool whole_ = false;    // the current member went whole to a worker
  bool holdsPipe_ = false;  // a pipe permit of the extractor is held for the current member
  int fd_ = -1;
  std::string target_;
  std::vector<std::string> components_;
  QvLib::FidString lockedName_;
};

}  // namespace QvArcLib
