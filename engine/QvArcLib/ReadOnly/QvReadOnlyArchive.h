// QvReadOnlyArchive: what the read-only formats (gzip, bzip2, xz, compress, tar) share. It keeps the
// member list (one owned record per slot, null for a member outside the loaded range), the loaded
// flags, the callback mutex, the two message queues the pipe nodes post into and the progress of an
// extraction. Callback hooks go through small forwarders that hold the mutex for the call; a message
// announced with FatalErrorMessage ends the operation with code 8 when the user refuses to go on.
// Pipe failure codes map to the format's band through BandCode; GetErrorMessage maps the band to its
// message rows through OwnMessageId and leaves every other code to the base mapping.
#pragma once
#include <memory>
#include <mutex>
#include <string>
#include <vector>
#include "QvArcLib/Core/QvArchive.h"
#include "QvArcLib/Core/QvArcCallback.h"
#include "QvLib/QvFileIO.h"
#include "QvLib/QvMsgQueue.h"
#include "QvLib/QvProgress.h"
#include "QvPipeLib/Pipe/QvUICallBack.h"

namespace QvArcLib {

class QvReadOnlyArchive : public QvArchive {
 public:
  QvReadOnlyArchive(const QvLib::FidString& archiveName, std::shared_ptr<QvArcSupportInfo> support);
  ~QvReadOnlyArchive() override;

  bool IsLoaded() const override { return loaded_; }
  bool IsFullyLoaded() const override { return loaded_ && !partial_; }
  bool IsEmpty() const override { return entries_.empty(); }
  long long GetNumberOfFiles() const override { return static_cast<long long>(entries_.size()); }
  bool AlreadyExists() const override;
  bool IsReadOnly() const override { return true; }
  bool IsDuplicateReferenceExists() const override { return false; }
  bool EncryptedFilesAreLoaded() const override { return false; }
  void Unload() override;
  long long NameToIndex(const QvLib::FidString& name, QvLib::QvErrorInfo& err) override;
  bool GetFileInArchive(long long index, QvFileDetails& details, QvLib::QvErrorInfo& err) override;
  bool GetErrorMessage(const QvLib::QvErrorInfo& err, QvLib::QvMsg& message) const override;
  std::shared_ptr<QvArcSupportInfo> SupportInfo() const override { return support_; }

  // Run by the pipe's target between buffers: drains the queues, reports the percentage, and answers
  // false (stop) when the user asked to abort.
  bool OnPipeBuffer();
  // Maps a pipe failure code to this format's code (0, 4, 8, 24, the band, else 5).
  int TranslatePipeLibError(int pipeCode) const;

 protected:
  // The format's code for the pipe codes 7003..7010, 7015, 7016; 0 for none.
  virtual int BandCode(int pipeCode) const = 0;
  // The message row of an own error code, or -1 when the code is not the format's.
  virtual int OwnMessageId(int code) const = 0;

  // Callback forwarders (each under the callback mutex).
  bool ProcessMessage(QvLib::QvErrorLevel level, const QvLib::QvMsg& msg);
  bool AbortByUser();
  void PercentComplete(int percent);
  void SetStatusText(const QvLib::QvMsg& msg);
  void SetViewLastText(const QvLib::QvMsg& msg);
  bool PostExtractNotification(const QvLib::FidString& path);
  bool FilenamePrompt(const QvLib::FidString& suggested, QvLib::FidString& answer);
  // Asks for the folder of a missing volume (the answer starts as `folder`); false without a callback
  // or when the user cancels.
  bool LocateVolumePrompt(const std::wstring& folder, const std::wstring& file, int part, std::wstring& chosen);
  // Sends the message at level 40; throws QvFatalError 8 when the answer is "do not go on".
  void FatalErrorMessage(const QvLib::QvMsg& msg);
  // Hands every queued message, oldest first, to the callback (without the mutex).
  void ProcessMessageQueues();
  // Process-all, or the first include entry that matches (strip receives its strip count).
  bool FilenameIsIncluded(const QvArcExtractOptions& options, const QvLib::FidString& name, unsigned long& strip) const;
  // A message of the archive library with the archive name (or another text) as its parameter.
  QvLib::QvMsg NameMsg(int id) const;
  static QvLib::QvMsg TextMsg(int id, const QvLib::FidString& text);
  // Records a caught failure (QvError, bad_alloc, anything else) in err.
  static void RecordFailure(QvLib::QvErrorInfo& err);
  // Runs an operation on the archive file io: true when op returns; false, with what it threw recorded
  // in err, when it fails. io is closed either way.
  template <class Op>
  static bool RunOnArchiveFile(QvLib::QvFileIO& io, QvLib::QvErrorInfo& err, Op op);
  // Before an extraction: fails with kQvArcNotLoaded after the message notLoadedMsg when nothing is
  // loaded, and with kQvArcNothingToExtract after emptyMsg when there are no members.
  void CheckMembersToExtract(int notLoadedMsg, int emptyMsg);

  std::vector<std::unique_ptr<QvFileDetails>> entries_;
  std::mutex callback_mutex_;
  std::shared_ptr<QvArcSupportInfo> support_;
  QvLib::QvThreadedMsgQueue queue1_;
  QvLib::QvThreadedMsgQueue queue2_;
  QvLib::QvThreadedProgress progress_;
  bool loaded_ = false;
  bool partial_ = false;
};

template <class Op>
bool QvReadOnlyArchive::RunOnArchiveFile(QvLib::QvFileIO& io, QvLib::QvErrorInfo& err, Op op) {
  err = QvLib::QvErrorInfo();
  try {
    op();
  } catch (...) {
    RecordFailure(err);
    io.Close();
    return false;
  }
  io.Close();
  return true;
}

// The extract UI callback every read-only format hands its pipes.
class QvReadOnlyExtractCallBack : public QvPipeLib::QvUICallBack {
 public:
  explicit QvReadOnlyExtractCallBack(QvReadOnlyArchive& archive) : archive_(&archive) {}
  bool operator()(QvLib::QvThreadedMsgQueue&) override { return archive_->OnPipeBuffer(); }

 private:
  QvReadOnlyArchive* archive_;
};

// Reads exactly n bytes; false on a short read.
bool QvReadExact(QvLib::QvFileIO& io, void* buf, unsigned long n);

}  // namespace QvArcLib
