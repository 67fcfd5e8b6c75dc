// QvExtractor: the state of one extract or test run over a loaded Zip archive. It lists the members to
// handle, fills a pool of extract items, feeds them one member at a time through a QvThreadSequence,
// keeps the remembered prompt answers, the prompt slot, the lock of target names and the worst failure,
// and creates the archive's symbolic links last, after every file and folder is written, so that no
// member is ever written through a link the archive made. The run answers false with the worst failure
// when any member failed or was skipped with a warning. Many items are in flight at once (small members
// need no pipe of their own); pipe permits bound the members decoded through pipes, and stopping the
// run cancels the permits and the name locks so that no stage waits for them. A member decoded through
// a pipe reports the run's percentage and asks whether to stop after every buffer it decodes, so a large
// member shows its progress and a Cancel reaches it within one buffer, whatever its method.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <vector>

#include "QvArcLib/Zip/Split/QvArchiveParts.h"
#include "QvArcLib/Zip/Write/QvDuplicateRefs.h"
#include "QvArcLib/Zip/Sequence/QvResourceDelegate.h"
#include "QvArcLib/Zip/Sequence/QvValueLock.h"
#include "QvArcLib/Zip/Extract/QvZipSelection.h"
#include "QvArcLib/Zip/Extract/QvZipTargetPath.h"
#include "QvLib/FidString.h"
#include "QvLib/QvError.h"
#include "QvLib/QvProgress.h"
#include "QvLib/QvString.h"

namespace QvPipeLib {
class QvUICallBack;
}

namespace QvArcLib {

class QvZipFile;
class QvZipEntry;
class QvExtractWorkers;

struct QvExtractSettings {
  std::string targetFolder;  // UTF-8; required unless testing
  QvLib::QvString password;
  bool testing = false;
  // Data goes to the callback's in-memory hooks (one member at a time) or its console hook; nothing
  // is written to disk.
  bool inMemory = false;
  bool console = false;
  bool noPath = false;
  bool overwriteAll = false;
  bool overwriteNone = false;
  bool singleThreaded = false;
  // Members in flight at once; 0: at least 128 (twice the processor count when that is more). Small
  // members need no pipe of their own, so many are in flight while only maxPipes members (0: twice
  // the processor count) are decoded through pipes at once.
  int maxItems = 0;
  int maxPipes = 0;
  // Test option 2: the record report (end records, then each member's records) goes with the test.
  bool details = false;
  // Only hand the selected names, in archive order, to the callback's file-list hook.
  bool fileListOnly = false;
  // Existing targets: onlyNewer writes only members whose target exists and is older; update skips a
  // member whose target is as new or newer (347).
  bool onlyNewer = false;
  bool update = false;
  // Names: lowercase for members of hosts with upper-case names; blanks become "_".
  bool lowercaseNames = false;
  bool convertSpaces = false;
  // The member's extended times (modification, access, creation) instead of its DOS time.
  bool useExtendedTimes = false;
  // Data is not checked against its CRC-32, size or AES code (the JPEG recompressor's metadata path).
  bool jpegMetadata = false;
  bool volumeLabels = false;
  // Members to handle (QvZipSelection).
  QvZipSelectionRules select;
};

struct QvDeferredLink {
  std::string path;    // full target path of the link
  std::string target;  // link text as stored
  std::wstring member;
  std::vector<std::string> components;  // the link's own path under the target folder
};

struct QvFolderStamp {
  std::string path;
  mode_t mode;
  long time;
};

class QvExtractor {
 public:
  QvExtractor(QvZipFile& zip, QvExtractSettings settings);
  ~QvExtractor();

  bool Run(QvLib::QvErrorInfo& error);

  // Shared with the items; each under the extractor's mutex.
  bool IsAborted();
  void SetAbort();
  bool OverwriteAll();
  bool OverwriteNone();
  void SetOverwriteAll(bool v);
  void SetOverwriteNone(bool v);
  int DotDotAnswer();  // 0 ask, 1 allow all, 2 skip all
  void SetDotDotAnswer(int v);
  // The attribute prompt's remembered answer for read-only, hidden or system targets: 0 ask,
  // 1 overwrite all, 2 skip all.
  int AttributesAnswer();
  void SetAttributesAnswer(int v);
  void RecordFailure(const QvLib::QvErrorInfo& error);
  void CountBadPassword();
  void CountUnsupported();
  void AddLink(QvDeferredLink link);
  // A folder member: its mode and time are set after everything inside it is written.
  void AddFolder(const std::string& path, mode_t mode, const QvZipEntry& entry, bool made);
  // The member's modification time as time_t: the extended time when stored, else the DOS time.
  long MemberTime(const QvZipEntry& entry) const;
  // The access time a written file gets: the extended access time with useExtendedTimes, else the
  // modification time.
  long AccessTime(const QvZipEntry& entry) const;
  QvLib::QvString Password();
  void SetPassword(const QvLib::QvString& password);
  bool ContinueWithNextFile(uint64_t size, bool ask);
  // Whether the run is to stop: aborted here, or asked by the user (which aborts it here). Any thread.
  bool StopRequested();
  // Tells the callback the run's percentage when it has changed since it was last told. Any thread.
  void ReportPercent();
  // The check a member's pipe runs after each buffer: it reports the percentage and answers false
  // (the pipe then stops with 7002) once the run is to stop.
  QvPipeLib::QvUICallBack& BufferCheck();
  // Whether another member's stored bytes overlap this one's (a bomb that reuses one stream).
  bool Overlaps(long long index) const;
  // The index of the member holding the data of a duplicate-file reference (method 92 and a UUID),
  // or -1 when there is none (or the member is no reference).
  long long ReferentOf(const QvZipEntry& entry) const;

  QvZipFile& Zip() { return zip_; }
  const QvExtractSettings& Settings() const { return settings_; }
  QvLib::QvResourceDelegate& PromptSlot() { return slot_; }
  // A permit for a member decoded through a pipe of its own; false once the run stopped.
  bool AcquirePipe() { return pipes_.Acquire(); }
  void ReleasePipe() { pipes_.Release(); }
  // The run stops: frees the waiters for target names and pipe permits.
  void StopWaiters();
  QvLib::QvValueLock<QvLib::FidString>& TargetNames() { return names_; }
  QvLib::QvThreadedProgress& Progress() { return progress_; }
  QvExtractWorkers& Workers() { return *workers_; }
  QvCheckedDirList& CheckedDirs() { return checked_; }
  // The archive's bytes, its split parts joined.
  const QvArchiveParts& Archive() const { return parts_; }
  // Where a member's local header begins in the joined parts; -1 when its part is not there.
  int64_t MemberStart(const QvZipEntry& entry) const;
  int64_t ArchiveSize() const { return archiveSize_; }
  QvLib::QvErrorInfo Worst();
  // Whether a member's method and version are ones this engine extracts.
  static bool FileIsSupported(const QvZipEntry& entry);
  // The same, posting the member's skip message (329, 331, 334 or 335) when it is not supported.
  bool FileIsSupported(const QvZipEntry& entry, bool quiet);
  // Leading characters of the stored name to drop: the strip count of the include entry that chose
  // the member; 0 when none did.
  int StripCountOf(long long index) const;

 private:
  bool Prologue(QvLib::QvErrorInfo& error);
  // The selected members in archive order (part, then offset); answers the unsupported ones.
  long long BuildList(std::vector<long long>& list);
  void IssueSummary(long long total, long long unsupported, QvLib::QvErrorInfo& worst);
  void ReportRecords(const std::vector<long long>& list);
  void CreateLinks();
  void FindOverlaps();
  void FindReferents();
  // The decoding workers for the list: the cores less the three stages' threads (the workers also
  // create the small members' files, and the kernel's work there is most of a member's cost; more
  // workers only contend for the folders they create in); within 2 to 8, no more than the members
  // decoded on a worker, and one where there are none.
  unsigned DecoderCount(const std::vector<long long>& list, unsigned cpus) const;

  QvZipFile& zip_;
  QvExtractSettings settings_;
  std::mutex mutex_;
  bool abort_ = false;
  bool overwriteAll_ = false;
  bool overwriteNone_ = false;
  int dotDot_ = 0;
  int attributes_ = 0;
  QvLib::QvErrorInfo worst_;
  int badPasswords_ = 0;
  int unsupported_ = 0;
  QvLib::QvString password_;
  QvLib::QvResourceDelegate slot_;
  QvLib::QvResourceDelegate pipes_;
  QvLib::QvValueLock<QvLib::FidString> names_;
  QvLib::QvThreadedProgress progress_;
  std::vector<QvDeferredLink> links_;
  std::vector<QvFolderStamp> folders_;
  std::vector<bool> overlapping_;
  std::vector<int> includeIndex_;
  std::map<QvUuidKey, long long> referents_;
  QvArchiveParts parts_;
  int64_t archiveSize_ = 0;
  long zoneOffset_ = 0;
  std::unique_ptr<QvExtractWorkers> workers_;
  QvCheckedDirList checked_;
  std::atomic<int> lastPercent_{-1};
  std::unique_ptr<QvPipeLib::QvUICallBack> bufferCheck_;
};

// The prompt slot held for the scope: throws QvFatalError 8 once the run is aborted.
class QvPromptLock {
 public:
  explicit QvPromptLock(QvExtractor& extractor);
  ~QvPromptLock() { Relinquish(); }
  QvPromptLock(const QvPromptLock&) = delete;
  QvPromptLock& operator=(const QvPromptLock&) = delete;
  void Acquire();
  void Relinquish();

 private:
  bool held_ = false;
  QvExtractor& extractor_;
};

}  // namespace QvArcLib
