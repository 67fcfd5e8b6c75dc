// QvZipFile: the archive class of Zip and Zipx files. It holds the loaded central directory as one
// QvZipEntry per member in directory order (a null slot for a member a range load skipped), a name
// index (names compare as file names: letter case ignored, "/" equal to "\"), the duplicate-file
// reference indexes, the end records, the span input and buffered reader, two thread-safe message
// queues, and the mutex that serialises every call into the callback. Loading is in QvZipLoad.cpp.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "QvArcLib/Core/QvArcCallback.h"
#include "QvArcLib/Core/QvArchive.h"
#include "QvArcLib/Zip/Write/QvFilesToAdd.h"
#include "QvArcLib/Zip/Load/QvReadBuffer.h"
#include "QvArcLib/Zip/Split/QvSpanInput.h"
#include "QvArcLib/Zip/Load/QvZipEndRecords.h"
#include "QvArcLib/Zip/Records/QvZipEntry.h"
#include "QvArcLib/Zip/Records/QvZipHost.h"
#include "QvArcLib/Zip/Records/QvZipMethodIds.h"
#include "QvArcLib/Zip/Load/QvZipNameIndex.h"
#include "QvLib/QvFileInfo.h"
#include "QvLib/QvMsgQueue.h"
#include "QvLib/QvTimeStamp.h"

namespace QvArcLib {

struct QvUUIDLess {
  bool operator()(const QvLib::QvUUID& a, const QvLib::QvUUID& b) const { return a.Compare(a.Get(), b.Get()) < 0; }
};

struct QvZipEndSummary;
class QvSpanOutput;

class QvZipFile : public QvArchive, public QvZipHost {
 public:
  explicit QvZipFile(const QvLib::FidString& archiveName);
  ~QvZipFile() override;

  bool IsLoaded() const override { return loaded_; }
  bool IsFullyLoaded() const override { return loaded_ && !partiallyLoaded_; }
  bool IsEmpty() const override { return entries_.empty(); }
  long long GetNumberOfFiles() const override { return static_cast<long long>(entries_.size()); }
  int GetNumberOfParts() const override;
  bool AlreadyExists() const override { return QvArchive::AlreadyExists(); }
  bool IsReadOnly() const override { return forcedReadOnly_ || QvArchive::IsReadOnly(); }
  // The count of bytes in front of the Zip data that the load added to the offsets into part.
  long long BytesInFront(uint32_t part) const { return part == bytesInFrontPart_ ? bytesInFront_ : 0; }
  bool IsDuplicateReferenceExists() const override { return HasDuplicateReferences(); }
  bool HasDuplicateReferences() const { return !referentIndex_.empty() || !referenceIndex_.empty(); }
  QvArcType GetArchiveType() const override { return kQvArcTypeZip; }
  bool Load(long long first, long long last, const QvLib::QvString* password, QvLib::QvErrorInfo& err) override;
  void Unload() override;
  bool EncryptedFilesAreLoaded() const override { return encryptedFilesLoaded_; }
  long long NameToIndex(const QvLib::FidString& name, QvLib::QvErrorInfo& err) override;
  bool GetFileInArchive(long long index, QvFileDetails& details, QvLib::QvErrorInfo& err) override;
  bool GetArchiveComment(QvLib::QvString& comment, QvLib::QvErrorInfo& err) const override;
  bool GetFileComment(long long index, QvLib::QvString& comment, QvLib::QvErrorInfo& err) const override;
  bool GetErrorMessage(const QvLib::QvErrorInfo& err, QvLib::QvMsg& message) const override;
  std::shared_ptr<QvArcSupportInfo> SupportInfo() const override { return supportInfo_; }
  // Extract, test and password check through QvExtractor (QvZipExtract.cpp).
  bool ExtractFiles(const QvArcExtractOptions& options, QvLib::QvErrorInfo& err) override;
  bool TestFiles(const QvArcTestOptions& options, QvLib::QvErrorInfo& err) override;
  bool TestFiles(const QvArcExtTestOptions& options, QvLib::QvErrorInfo& err) override;
  bool PasswordCheck(const QvArcTestOptions& test, const QvArcExtractOptions& extract,
                     QvLib::QvErrorInfo& err) override;
  // Edits (QvZipEditEntryPoints.cpp): comments, renaming, splitting, repair, encrypting members.
  bool SetArchiveComment(const QvLib::QvString& comment, QvLib::QvErrorInfo& err) override;
  bool SetFileComment(long long index, const QvLib::QvString& comment, QvLib::QvErrorInfo& err) override;
  bool SetArchiveComment(const QvArcCommentOptions& options, QvLib::QvErrorInfo& err) override;
  bool SetFileComment(long long index, const QvArcCommentOptions& options, QvLib::QvErrorInfo& err) override;
  bool RenameFiles(const QvArcRenameOptions& options, QvLib::QvErrorInfo& err) override;
  bool SplitArchive(const QvArcSplitOptions& options, QvLib::QvErrorInfo& err) override;
  bool FixFiles(const QvArcFixOptions& options, QvLib::QvErrorInfo& err) override;
  bool EncryptArchive(const QvArcEncryptOptions& options, QvLib::QvErrorInfo& err) override;
  bool EncryptArchiveWithResults(const QvArcEncryptOptions& options, QvArcEncryptResults& results,
                                 QvLib::QvErrorInfo& err) override;

  // Changing the member list (QvZipChange.cpp): every change writes a complete new archive and puts
  // it in the old one's place by one rename.
  bool AddFiles(const QvArcAddOptions& options, QvLib::QvErrorInfo& err) override;
  bool MoveFiles(const QvArcAddOptions& options, QvLib::QvErrorInfo& err) override;
  bool UpdateFiles(const QvArcAddOptions& options, QvLib::QvErrorInfo& err) override;
  bool UpdateAndMoveFiles(const QvArcAddOptions& options, QvLib::QvErrorInfo& err) override;
  bool FreshenFiles(const QvArcAddOptions& options, QvLib::QvErrorInfo& err) override;
  bool FreshenAndMoveFiles(const QvArcAddOptions& options, QvLib::QvErrorInfo& err) override;
  bool DeleteFiles(const QvArcDeleteOptions& options, QvLib::QvErrorInfo& err) override;
  bool ChangeZipFile(QvChangeType type, const QvArcAddOptions& options, QvLib::QvErrorInfo& err,
                     std::vector<QvLib::FidString>* moved);
  bool AndMoveFiles(QvChangeType type, const QvArcAddOptions& options, QvLib::QvErrorInfo& err);
  bool MoveToTrash(const QvArcAddOptions& options, std::vector<QvLib::FidString>& list, QvLib::QvErrorInfo& err);
  static void ConvertDeleteToAddOptions(const QvArcDeleteOptions& del, QvArcAddOptions& add);
  // Steps every rewrite shares: a full and current directory (377), end records that agree with the
  // members (409, code 25), and the pass that reads every member's real local header.
  void EnsureCDirIsFullyLoaded();
  void CheckEndOfZipHeadersForInconsistencies();
  void ProcessLocalZipFileHeaders();
  void ErrorCleanup(const QvLib::QvErrorInfo& err);
  // After a change that only copied and removed members: the end records just written become the
  // archive's, every member's local-header information is dropped and the maps are rebuilt, so the
  // object describes the new file without reading it again.
  void TakeWrittenArchive(const QvZipEndSummary& written);
  const QvLib::FidString& TempFileName() const { return tempFileName_; }
  void SetTempFileName(const QvLib::FidString& name) { tempFileName_ = name; }
  bool ArchiveExisted() const { return archiveExisted_; }
  const QvLib::_fileinfo_QvTimeStamp& ArchiveFileInfo() const { return archiveFileInfo_; }
  // Tests: called at each stage of a change (1 output created, 2 inside a member's data, 3 before
  // the central directory, 4 before the rename, 5 after it).
  std::function<void(int)> changeStageHook;
  void ChangeStage(int stage) {
    if (changeStageHook) changeStageHook(stage);
  }
  // Tests: given the new archive's output once it is open (to make its writes fail, say).
  std::function<void(QvSpanOutput&)> changeOutputHook;

  // Member access for the operations built on the loaded directory.
  QvZipEntry* Entry(long long index) const;
  QvZipEntry* LastZipEntry() const { return entries_.back().get(); }
  const QvEndOfCDir& EndOfCDir() const { return endOfCDir_; }
  const QvNewEndOfCDir& NewEndOfCDir() const { return newEndOfCDir_; }
  const QvNewEndOfCDirLocator& NewEndLocator() const { return newEndLocator_; }
  long long TotalCompressedSize() const;
  long long TotalUncompressedSize() const;
  bool IsUpToDate() const;
  void UpdateLoadedTimeStamp();
  uint64_t ArchiveFileSize() const { return archiveFileSize_; }
  bool NamesChangedWhileLoading() const { return namesChanged_; }

  // Span files and the reader.
  bool OpenSpannedInputFile();
  void CloseSpannedInputFile();
  void CreateReadBuf(int size = 1 << 20);
  // For reading members of a loaded archive: opens the span input, tells it the last part from the
  // end records and makes a reader of the given size. False (message 370) when the file cannot be opened.
  bool OpenMembersForReading(int readerSize);
  std::shared_ptr<QvSpanInput> SpanInput() const { return spanInput_; }
  QvReadBuffer* ReadBuf() const { return readBuffer_.get(); }

  // Map maintenance.
  void UpdateAssociatedMaps(long long index);
  void ClearAssociatedMaps();
  void RebuildAssociatedMaps();
  void AddNewZipEntry(std::unique_ptr<QvZipEntry> entry);
  void ResizeForNewFiles(long long count);
  // Puts entry `index`'s name in the name index, when the index is built.
  void IndexName(uint32_t index);
  // Deletes the entries whose delete mark is set, keeps the order, rebuilds the maps.
  void DeleteFlaggedZipEntries();

  // Local-header readers: the reader must be positioned at the record. Failures post 384-386 at
  // level 30 and throw QvSevereError 206, 18 or 205.
  void ReadFixedLocalHeader(QvZipEntry& entry);
  int ReadLocalHeaderFilename(QvZipEntry& entry);
  void ReadLocalHeaderExtraData(QvZipEntry& entry);
  bool ReadLocalHeaderSha1Hash(QvZipEntry& entry);
  void ReadExtendedLocalHeader(QvZipEntry& entry);
  long long SkipOverCompressedFile(QvZipEntry& entry);
  // Reads exactly length bytes as the member's data descriptor (after its signature).
  void ProcessExtendedLocalHeader(int length, QvZipEntry& entry);
  // Reads a local header into a scratch entry and skips its name and extra field.
  void SkipOverNextLDirEntry(bool allowEmptyName);
  // The calling thread's buffer of 65,535 bytes for a local header's name or extra area.
  static char* LocalHeaderScratch();

  // Callback forwarding: each call holds the callback mutex for the one hook call.
  int MsgBox(const QvLib::QvMsg& message, const QvLib::QvMsg& caption, QvMsgBoxOption kind);
  // Throws QvFatalError 8 when the callback refuses the message.
  bool ProcessMessage(QvLib::QvErrorLevel level, const QvLib::QvMsg& message);
  bool AbortByUser();
  void PercentComplete(int percent);
  void SetStatusText(QvStatusWindowOption option, const QvLib::QvMsg& message);
  bool ExtractLocationPrompt(const QvLib::FidString& archive, QvLib::FidString& folder, int part,
                             QvLib::FidList& names, int& flag);
  int IncorrectPassword(const QvLib::FidString& member, QvLib::QvString& password, QvPasswordPromptOption option);
  void QvCorrectPassword(const QvLib::FidString& member, QvLib::QvString& password);
  int DiskChange(int part, const QvLib::FidString& location, const QvLib::QvMsg& prompt);
  int DiskOne(const QvLib::QvMsg& prompt);
  bool AddNewLocationPrompt(int part, const QvLib::FidString& failedFolder, int bytesNeeded, bool again, QvLib::FidString& newFolder);
  bool DualMeterCommand(QvDualMeterCommand command, unsigned long long value);
  int DenyWrite(const QvLib::FidString& file);
  void MeterSwap(QvMeterOption option);
  bool CFlagOutput(const wchar_t* member, const char* data, int length);
  int AttributePrompt(const QvLib::FidString& target);
  int DotDotPrompt(const QvLib::FidString& target);
  int ReplacePrompt(const QvOverwriteInfo& info);
  int ReplaceOrRenamePrompt(const QvOverwriteInfo& info, QvLib::FidString& newName);
  bool UseReplaceOrRenamePrompt();
  bool FileList(QvLib::FidList& names);
  bool PreAddNotification(const QvLib::FidString& file);
  bool PostExtractNotification(const QvLib::FidString& file);
  bool EditFileComment(const QvLib::FidString& member, QvLib::QvString& comment);
  int ExtractInMemoryOpen(const QvLib::FidString& member);
  int ExtractInMemoryClose();
  int ExtractInMemoryWrite(const char* data, unsigned int length);
  // Keep the current status line and put it back later; both under the callback mutex, since the
  // status line is set from the stage threads too.
  void SaveStatusText();
  void RestoreStatusText();

  // Message queues of the worker threads, drained in order on the draining thread.
  QvLib::QvThreadedMsgQueue& NoteQueue() { return noteQueue_; }
  QvLib::QvThreadedMsgQueue& ErrorQueue() { return errorQueue_; }
  void ProcessMessageQueues();
  void ProcessMessageQueue(QvLib::QvThreadedMsgQueue& queue);
  void PurgeMessageQueues();

  // QvZipHost.
  QvLib::FidString ZipArchiveName() const override { return ArchiveName(); }
  void PostZipMessage(QvLib::QvErrorLevel level, const QvLib::QvMsg& message) override { ProcessMessage(level, message); }
  bool ZipLocationPrompt(const QvLib::FidString& archive, QvLib::FidString& folder, int part, QvLib::FidList& names,
                         int& choice) override {
    return ExtractLocationPrompt(archive, folder, part, names, choice);
  }
  int ZipMsgBox(const QvLib::QvMsg& m, const QvLib::QvMsg& c, QvMsgBoxOption k) override { return MsgBox(m, c, k); }
  void ZipNamesChanged() override { namesChanged_ = true; }
  bool ZipNewPartLocation(int part, const QvLib::FidString& folder, int bytesNeeded, bool again,
                          QvLib::FidString& newFolder) override {
    return AddNewLocationPrompt(part, folder, bytesNeeded, again, newFolder);
  }
  void ZipStatusLine(const QvLib::QvMsg& message) override { SetStatusText(kQvStatusLine, message); }

  // Conversions between Zip numbers and the format-neutral detail values.
  static ZipCompressionMethod ConvertToZipMethod(QvCompressionMethod method);
  static QvCompressionMethod ConvertToArchiveMethod(ZipCompressionMethod method);
  static ZipEncryptionMethod ConvertToZipMethod(QvEncryptionMethod method);
  static QvEncryptionMethod ConvertToArchiveMethod(ZipEncryptionMethod method);
  static int GetCharsetConversionPolicy() { return 0; }
  static bool GetForceAE2Policy() { return false; }
  // The method a member reports: the AES record's real method for AES members.
  static ZipCompressionMethod ZipMethod(const QvZipEntry& entry);

 private:
  void OpenZipfileForReading();
  void ProcessZipFileCentralDirectory(long long first, long long last);
  void FindBytesInFront();
  std::unique_ptr<QvZipEntry> ReadCentralRecord(long long i, char* scratch);
  void SkipCentralRecord(long long i, char* scratch);
  bool GetFixedCDirInfo(long long i, QvZipEntry& entry);
  bool SpannedRecordRetryNeeded();
  [[noreturn]] void HandleProcessCDirError(long long i, int code);
  [[noreturn]] void HandleProcessLDirError(const QvZipEntry& entry, int code);
  void CheckForOrphanedFileReferences();
  void FillDetails(const QvZipEntry& entry, QvFileDetails& details) const;
  // The member at index of a loaded archive; null, with err set, when there is none.
  const QvZipEntry* LoadedEntry(long long index, QvLib::QvErrorInfo& err) const;

  std::vector<std::unique_ptr<QvZipEntry>> entries_;
  // Built on the first lookup from the members in order (a listing never pays for it), then kept up
  // to date by UpdateAssociatedMaps.
  mutable QvZipNameIndex nameIndex_;
  mutable bool nameIndexBuilt_ = false;
  void BuildNameIndex() const;
  std::map<QvLib::QvUUID, uint32_t, QvUUIDLess> referentIndex_;
  std::multimap<QvLib::QvUUID, uint32_t, QvUUIDLess> referenceIndex_;
  QvEndOfCDir endOfCDir_;
  QvNewEndOfCDir newEndOfCDir_;
  QvNewEndOfCDirLocator newEndLocator_;
  std::shared_ptr<QvSpanInput> spanInput_;
  std::unique_ptr<QvReadBuffer> readBuffer_;
  QvLib::QvThreadedMsgQueue noteQueue_;
  QvLib::QvThreadedMsgQueue errorQueue_;
  mutable std::mutex callbackMutex_;
  std::shared_ptr<QvArcSupportInfo> supportInfo_;
  QvLib::_fileinfo_QvTimeStamp archiveFileInfo_;
  bool partiallyLoaded_ = true;
  bool loaded_ = false;
  bool encryptedFilesLoaded_ = false;
  bool forcedReadOnly_ = false;
  // Bytes in front of the Zip data in the part that holds the end records, added to every offset
  // into that part; 0 for none.
  long long bytesInFront_ = 0;
  uint32_t bytesInFrontPart_ = 0;
  bool namesChanged_ = false;
  QvLib::QvTimeStamp loadedTimeStamp_;
  QvLib::FidString tempFileName_;
  bool archiveExisted_ = false;
  uint64_t archiveFileSize_ = 0;
  QvLib::QvMsg statusText_;
  QvLib::QvMsg savedStatusText_;
};

// The factory's creator for archive type 14, and its registration.
QvArchive* QvCreateZipArchive(const QvLib::FidString& archiveName);
void QvRegisterZipFormat();

}  // namespace QvArcLib
