// QvExtractor: member list, the owner's side of the thread sequence, deferred links and folder stamps,
// and the run's outcome.
#include "QvArcLib/Zip/Extract/QvExtractor.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <new>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "QvArcLib/Core/QvArcCallback.h"
#include "QvArcLib/Core/ShrNames.h"
#include "QvArcLib/Zip/Extract/QvExtractItem.h"
#include "QvArcLib/Zip/Extract/QvExtractSpin.h"
#include "QvArcLib/Zip/Extract/QvExtractWorkers.h"
#include "QvArcLib/Zip/Sequence/QvThreadSequence.h"
#include "QvArcLib/Zip/Records/QvZipEntry.h"
#include "QvArcLib/Zip/Extract/QvZipExtractPipe.h"
#include "QvArcLib/Zip/Load/QvZipFile.h"
#include "QvArcLib/Zip/Repair/QvZipArchiveReport.h"
#include "QvArcLib/Zip/Extract/QvZipTargetPath.h"
#include "QvLib/QvLocalZone.h"
#include "QvLib/QvMsg.h"
#include "QvLib/QvUsableCpus.h"
#include "QvPipeLib/Pipe/QvUICallBack.h"

namespace QvArcLib {
namespace {

// Ties a pipe's callback interface to the run: each call passes progress on and answers false once
// the run is to stop. The message queue handed in is not used. It keeps only a reference to the
// extractor that creates and holds it.
class QvExtractBufferCheck final : public QvPipeLib::QvUICallBack {
 public:
  explicit QvExtractBufferCheck(QvExtractor& run) : run_(run) {}
  bool operator()(QvLib::QvThreadedMsgQueue&) override {
    run_.ReportPercent();
    return !run_.StopRequested();
  }

 private:
  QvExtractor& run_;
};

}  // namespace

// The body reads settings_, because the parameter has already been moved from. The buffer check
// gets a reference to an object still under construction, which holds as its constructor only
// stores it. If localtime_r fails, zoneOffset_ keeps its default.
QvExtractor::QvExtractor(QvZipFile& zip, QvExtractSettings settings)
    : zip_(zip), settings_(std::move(settings)), bufferCheck_(std::make_unique<QvExtractBufferCheck>(*this)) {
  overwriteAll_ = settings_.overwriteAll;
  overwriteNone_ = settings_.overwriteNone;
  password_ = settings_.password;
  time_t now = std::time(nullptr);
  struct tm local = {};
  if (localtime_r(&now, &local) != nullptr) zoneOffset_ = local.tm_gmtoff;
}

QvExtractor::~QvExtractor() = default;

// Position of the local header counted over all parts: a part that starts at 1000 and an offset of
// 50 give 1050. A negative part start or offset gives -1, which callers must test before use;
// FindOverlaps skips such members.
int64_t QvExtractor::MemberStart(const QvZipEntry& entry) const {
  const int64_t start = parts_.Start(entry.partNumber);
  if (start < 0 || entry.localHeaderOffset < 0) return -1;
  return start + entry.localHeaderOffset;
}

bool QvExtractor::IsAborted() {
  std::lock_guard<std::mutex> l(mutex_);
  return abort_;
}
void QvExtractor::SetAbort() {
  std::lock_guard<std::mutex> l(mutex_);
  abort_ = true;
}
// Turns the user's abort into the lasting abort_ flag, so once it has been seen later calls answer
// true without asking zip_ again. mutex_ is not held around AbortByUser, and SetAbort takes it
// itself, so callers must not hold it.
bool QvExtractor::StopRequested() {
  if (IsAborted()) return true;
  if (!zip_.AbortByUser()) return false;
  SetAbort();
  return true;
}

void QvExtractor::ReportPercent() {
  // Only a higher figure is told, so that threads finishing buffers out of order never move it back.
  const int percent = progress_.GetPercentComplete();
  // A failed exchange reloads told, so the loop checks again against the newer figure. With 40
  // told and 42 at hand, another thread storing 43 makes the exchange fail, and 42 > 43 then ends
  // the loop without a report.
  int told = lastPercent_.load(std::memory_order_relaxed);
  while (percent > told) {
    if (lastPercent_.compare_exchange_weak(told, percent)) {
      zip_.PercentComplete(percent);
      return;
    }
  }
}

QvPipeLib::QvUICallBack& QvExtractor::BufferCheck() { return *bufferCheck_; }

bool QvExtractor::OverwriteAll() {
  std::lock_guard<std::mutex> l(mutex_);
  return overwriteAll_;
}
bool QvExtractor::OverwriteNone() {
  std::lock_guard<std::mutex> l(mutex_);
  return overwriteNone_;
}
// Switching this on clears the opposite answer under the same lock, so no thread can find both set
// through these setters. Switching it off leaves the other answer as it is.
void QvExtractor::SetOverwriteAll(bool v) {
  std::lock_guard<std::mutex> l(mutex_);
  overwriteAll_ = v;
  if (v) overwriteNone_ = false;
}
void QvExtractor::SetOverwriteNone(bool v) {
  std::lock_guard<std::mutex> l(mutex_);
  overwriteNone_ = v;
  if (v) overwriteAll_ = false;
}
int QvExtractor::DotDotAnswer() {
  std::lock_guard<std::mutex> l(mutex_);
  return dotDot_;
}
void QvExtractor::SetDotDotAnswer(int v) {
  std::lock_guard<std::mutex> l(mutex_);
  dotDot_ = v;
}
int QvExtractor::AttributesAnswer() {
  std::lock_guard<std::mutex> l(mutex_);
  return attributes_;
}
void QvExtractor::SetAttributesAnswer(int v) {
  std::lock_guard<std::mutex> l(mutex_);
  attributes_ = v;
}
// Keeps the first error of the highest level: the comparison is strict, so a second warning does
// not replace the first, while a severe error does. Anything below a warning is dropped.
void QvExtractor::RecordFailure(const QvLib::QvErrorInfo& error) {
  std::lock_guard<std::mutex> l(mutex_);
  if (error.level >= QvLib::kQvLevelWarning && error.level > worst_.level) worst_ = error;
}
void QvExtractor::CountBadPassword() {
  std::lock_guard<std::mutex> l(mutex_);
  ++badPasswords_;
}
void QvExtractor::CountUnsupported() {
  std::lock_guard<std::mutex> l(mutex_);
  ++unsupported_;
}
void QvExtractor::AddLink(QvDeferredLink link) {
  std::lock_guard<std::mutex> l(mutex_);
  links_.push_back(std::move(link));
}
// Only a folder reported as made is remembered, so the stamping at the end of Run leaves folders
// that already existed alone. The order of this list matters there, since Run walks it backwards.
void QvExtractor::AddFolder(const std::string& path, mode_t mode, const QvZipEntry& entry, bool made) {
  std::lock_guard<std::mutex> l(mutex_);
  if (made) folders_.push_back(QvFolderStamp{path, mode, MemberTime(entry)});
}
QvLib::QvString QvExtractor::Password() {
  std::lock_guard<std::mutex> l(mutex_);
  return password_;
}
void QvExtractor::SetPassword(const QvLib::QvString& password) {
  std::lock_guard<std::mutex> l(mutex_);
  password_ = password;
}
// Frees threads blocked on a name lock or a pipe permit. Without it such a thread could stay
// blocked and keep Run from getting past WaitForThreadsToStop. Both the pool group and the catch
// block in Run call it.
void QvExtractor::StopWaiters() {
  names_.UnlockAll();
  pipes_.Cancel();
}

namespace {
// The clean-up stage stops the pool through this group; the waiters for names and pipes stop too.
class QvExtractPoolGroup : public QvWorkPoolGroup {
 public:
  QvExtractPoolGroup(QvItemPool<QvExtractItem>& pool, QvExtractor& extractor) : pool_(pool), extractor_(extractor) {}
  void SetWorkPoolError(bool error) override {
    pool_.SetError(error);
    if (error) extractor_.StopWaiters();
  }

 private:
  QvItemPool<QvExtractItem>& pool_;
  QvExtractor& extractor_;
};
}  // namespace

QvLib::QvErrorInfo QvExtractor::Worst() {
  std::lock_guard<std::mutex> l(mutex_);
  return worst_;
}

namespace {
long StampToTime(const QvLib::QvTimeStamp& t) {
  return QvLib::QvLocalFieldsToTime(t.GetYear(), static_cast<unsigned>(t.GetMonth()), static_cast<unsigned>(t.GetDay()),
                                    t.GetHour() * 3600LL + t.GetMinute() * 60 + t.GetSecond());
}
}  // namespace

// Without the extended-times setting, or when the member has no access time, the modification time
// stands in, so the caller gets a usable value either way.
long QvExtractor::AccessTime(const QvZipEntry& entry) const {
  if (settings_.useExtendedTimes && entry.extTimes && entry.extTimes->access.IsSet())
    return StampToTime(entry.extTimes->access);
  return MemberTime(entry);
}

long QvExtractor::MemberTime(const QvZipEntry& entry) const {
  // Extended times (UTC in the archive, kept as local fields) and DOS times (local) both go through
  // the zone's offset at their own date, so a summer time extracted in winter keeps its hour.
  if (entry.extTimes && entry.extTimes->modification.IsSet()) {
    const QvLib::QvTimeStamp& t = entry.extTimes->modification;
    return QvLib::QvLocalFieldsToTime(t.GetYear(), static_cast<unsigned>(t.GetMonth()),
                                      static_cast<unsigned>(t.GetDay()),
                                      t.GetHour() * 3600LL + t.GetMinute() * 60 + t.GetSecond());
  }
  // The DOS date packs the year since 1980 into the top seven bits, then four bits of month and
  // five of day. 0x5A21 gives 45, 1 and 1, so the year is 1980 + 45.
  long long y = ((entry.central.dosDate >> 9) & 0x7F) + 1980;
  unsigned m = (entry.central.dosDate >> 5) & 0x0F, d = entry.central.dosDate & 0x1F;
  // The fields can hold values that are no month or day. Month 0 or 13 to 15 becomes January and
  // day 0 becomes the first, so an all-zero date reads as the first day of 1980.
  if (m < 1 || m > 12) m = 1;
  if (d < 1) d = 1;
  // Seconds are stored in units of two. 0x6C2A holds 13, 33 and 10, that is 13:33:20, or 48800
  // seconds into the day.
  const long long secs = ((entry.central.dosTime >> 11) & 0x1F) * 3600 + ((entry.central.dosTime >> 5) & 0x3F) * 60 +
                         (entry.central.dosTime & 0x1F) * 2;
  return QvLib::QvLocalFieldsToTime(y, m, d, secs);
}

// The bytes are counted before anything else, so progress moves on even when the user then stops
// the run. Without ask the answer is true at once; with it only a yes continues. A user abort does
// not return but throws error 8.
bool QvExtractor::ContinueWithNextFile(uint64_t size, bool ask) {
  progress_.AddToCurrentBytes(static_cast<long long>(size));
  ReportPercent();
  if (zip_.AbortByUser()) throw QvLib::QvFatalError(8);
  if (!ask) return true;
  QvLib::QvMsg m(341, QvLib::kLibraryArchive);
  return zip_.MsgBox(m, QvLib::QvMsg(301, QvLib::kLibraryArchive), static_cast<QvMsgBoxOption>(4)) == kQvIdYes;
}

// The silent test of what can be decoded. The overload with quiet calls it last, so whatever is
// refused here is refused there too.
bool QvExtractor::FileIsSupported(const QvZipEntry& entry) {
  if (entry.central.flags & kZipFlagPatch) return false;
  const uint32_t method = QvZipFile::ZipMethod(entry);
  // A duplicate-file reference decodes its referent's data; a missing referent is reported then.
  if (method != kZipMethodReference && !QvZipExtractPipe::MethodSupported(method)) return false;
  if (entry.pkware || (entry.central.flags & kZipFlagStrong)) {
    // Strong encryption: AES data keyed by a password (bit 0 of its flags), as versions 5.1 to 6.3 write it.
    const QvPkwareEncryption* p = entry.pkware.get();
    const unsigned v = entry.VersionNeeded();
    // The strong flag alone is not enough: its record must be present, must not come together with
    // entry.aes, and must have bit 0 set. The next test ties each algorithm to one key length, so
    // 0x660E with 256 bits is refused.
    if (p == nullptr || entry.aes || !(p->flags & 1) || (v != 51 && v != 61 && v != 63)) return false;
    if (!(p->algorithm == 0x660E && p->bitLength == 128) && !(p->algorithm == 0x660F && p->bitLength == 192) &&
        !(p->algorithm == 0x6610 && p->bitLength == 256))
      return false;
  }
  // Version 6.3 is what writers put on every method they know; any method we decode is accepted.
  return entry.VersionNeeded() <= 63;
}

// Tests run from the version rules to the method and then to the decoder's own limits, and the
// first that fails chooses the message. So a member gets one message at most, and none when quiet.
bool QvExtractor::FileIsSupported(const QvZipEntry& entry, bool quiet) {
  const uint32_t method = QvZipFile::ZipMethod(entry);
  const unsigned v = entry.VersionNeeded();
  // Answers false whether or not it posts, so a caller can return its result directly.
  auto post = [&](int id, std::initializer_list<long long> numbers) {
    if (quiet) return false;
    QvLib::QvMsg m(id, QvLib::kLibraryArchive, entry.name.c_str());
    for (long long n : numbers) m.AddInt64(n);
    zip_.ProcessMessage(QvLib::kQvLevelWarning, m);
    return false;
  };
  // The version is shown as two digits: 45 becomes 4 and 5, set against the limit 4 and 2.
  if (entry.HostNeeded() == 2 && v > 42) return post(334, {v / 10, v % 10, 4, 2});
  if (v > 20) {
    if (v > 63 || (entry.central.flags & kZipFlagPatch)) return post(335, {v, method});
    // Version 21 is accepted here only with method 9, and 45 with any method. For the other
    // versions a pkware record, if present, decides alone; the strong flag and entry.aes count
    // only when there is none.
    bool known = (v == 21 && method == 9) || v == 45;
    if (!known && entry.pkware) {
      const QvPkwareEncryption& p = *entry.pkware;
      known = (p.algorithm == 0x660E || p.algorithm == 0x660F || p.algorithm == 0x6610) && (p.flags & 1) &&
              (v == 51 || v == 61 || v == 63);
    } else if (!known) {
      known = (entry.central.flags & kZipFlagStrong) || entry.aes;
    }
    // Version 6.3 is what writers (ours too) put on every method they know, xz and Zstandard
    // included; the method check below decides those.
    const bool bzip2 = method == 12 && (v == 46 || (v == 50 && !(entry.central.flags & kZipFlagStrong)));
    if (!known && v != 63 && !bzip2) return post(335, {v, method});
  }
  if (method != kZipMethodReference && !QvZipExtractPipe::MethodSupported(method)) {
    if (quiet) return false;
    if (entry.unsupportedEncryption) {
      QvLib::QvMsg m(329, QvLib::kLibraryArchive, entry.name.c_str());
      // The message takes strings, so each single character is put in front of a terminating zero.
      const wchar_t c1[2] = {static_cast<wchar_t>(entry.unsupportedEncryption->c1), 0};
      const wchar_t c2[2] = {static_cast<wchar_t>(entry.unsupportedEncryption->c2), 0};
      m.AddStringParameter(c1);
      m.AddStringParameter(c2);
      m.AddInt64(entry.unsupportedEncryption->version);
      zip_.ProcessMessage(QvLib::kQvLevelWarning, m);
      return false;
    }
    return post(331, {method});
  }
  // Beyond the format's rules, what this engine decodes: strong encryption only keyed by a password.
  if (!FileIsSupported(entry)) return post(335, {v, method});
  return true;
}

// Goes from the member number to the include pattern that selected it, and from there to that
// pattern's strip count. A member selected without a pattern holds -1 and gets 0, as does an index
// out of range; a negative count is raised to 0.
int QvExtractor::StripCountOf(long long index) const {
  if (index < 0 || static_cast<size_t>(index) >= includeIndex_.size()) return 0;
  const int k = includeIndex_[static_cast<size_t>(index)];
  if (k < 0 || static_cast<size_t>(k) >= settings_.select.includes.size()) return 0;
  return std::max(0, settings_.select.includes[static_cast<size_t>(k)].stripCount);
}

bool QvExtractor::Overlaps(long long index) const {
  return index >= 0 && static_cast<size_t>(index) < overlapping_.size() && overlapping_[static_cast<size_t>(index)];
}

// Covers all members of the archive, not only the selected ones, so a reference finds its data
// even when the referent itself is not extracted. References are left out, so one reference never
// leads to another.
void QvExtractor::FindReferents() {
  referents_.clear();
  for (long long i = 0; i < zip_.GetNumberOfFiles(); ++i) {
    const QvZipEntry* e = zip_.Entry(i);
    if (e == nullptr || e->uuid.IsNil() || QvZipFile::ZipMethod(*e) == kZipMethodReference) continue;
    referents_.emplace(ZipUuidKey(e->uuid), i);
  }
}

// Gives -1 both for a member that is no reference and for a reference whose referent is not in the
// archive; a caller that must tell them apart has to look at the method.
long long QvExtractor::ReferentOf(const QvZipEntry& entry) const {
  if (entry.uuid.IsNil() || QvZipFile::ZipMethod(entry) != kZipMethodReference) return -1;
  auto it = referents_.find(ZipUuidKey(entry.uuid));
  return it == referents_.end() ? -1 : it->second;
}

unsigned QvExtractor::DecoderCount(const std::vector<long long>& list, unsigned cpus) const {
  size_t direct = 0;
  for (long long i : list) {
    const QvZipEntry* e = zip_.Entry(i);
    if (e != nullptr && QvZipExtractPipe::DirectFits(QvZipFile::ZipMethod(*e), e->compressedSize, e->uncompressedSize))
      ++direct;
  }
  if (direct == 0) return 1;
  // Three processors are left out of the count, and the result is held between 2 and 8: 4
  // processors give 2, 8 give 5 and 16 give 8. There are never more threads than direct members,
  // so 8 processors and 3 such members give 3.
  const unsigned cores = std::clamp(cpus > 3 ? cpus - 3 : 2u, 2u, 8u);
  return static_cast<unsigned>(std::min<size_t>(cores, direct));
}

void QvExtractor::FindOverlaps() {
  struct Span {
    int64_t begin, end;
    size_t index;
  };
  std::vector<Span> spans;
  const long long n = zip_.GetNumberOfFiles();
  overlapping_.assign(static_cast<size_t>(n), false);
  for (long long i = 0; i < n; ++i) {
    QvZipEntry* e = zip_.Entry(i);
    const int64_t begin = e == nullptr ? -1 : MemberStart(*e);
    if (begin < 0) continue;
    // 30 bytes is the fixed part of a ZIP local header. The name and extra field after it are not
    // counted, so the span is a lower bound: a member at 0 with 100 compressed bytes ends at 130.
    // A negative size counts as 0.
    int64_t end = begin + 30 + std::max<int64_t>(e->compressedSize, 0);
    spans.push_back(Span{begin, end, static_cast<size_t>(i)});
  }
  std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.begin < b.begin; });
  for (size_t k = 1; k < spans.size(); ++k) {
    // A member whose header starts inside the previous member's bytes shares them.
    if (spans[k].begin < spans[k - 1].end) {
      overlapping_[spans[k].index] = true;
      overlapping_[spans[k - 1].index] = true;
    }
  }
}

// Run calls this after its threads have stopped, so links_ is read without the lock. Making links
// only now means that no member's file can be written through a link from the same archive.
void QvExtractor::CreateLinks() {
  for (const QvDeferredLink& link : links_) {
    const bool leaves = ZipLinkLeavesTarget(link.components, link.target);
    bool allowed = !leaves;
    if (leaves) {
      // The remembered value is 0 while nothing is settled, 1 to allow every such link and 2 to
      // refuse them. The prompt counts differently: 0 allows this link, 1 refuses it, 2 and 3 do
      // the same for all, and 4 or more ends the run. Without callbacks the link is refused.
      int remembered = DotDotAnswer();
      if (remembered == 1) {
        allowed = true;
      } else if (remembered == 0) {
        QvArcCallback* cb = zip_.Callbacks();
        int answer = cb ? cb->DotDotPrompt(QvLib::FidString(link.path.c_str())) : 1;
        if (answer == 0 || answer == 2) allowed = true;
        if (answer == 2) SetDotDotAnswer(1);
        if (answer == 3) SetDotDotAnswer(2);
        if (answer >= 4) {
          zip_.ProcessMessage(QvLib::kQvLevelSevere,
                              QvLib::QvMsg(353, QvLib::kLibraryArchive, QvLib::FidString(link.member).c_str()));
          SetAbort();
          RecordFailure(QvLib::QvErrorInfo(8, QvLib::kQvLevelFatal));
          return;
        }
      }
    }
    if (!allowed) {
      zip_.ProcessMessage(QvLib::kQvLevelWarning,
                          QvLib::QvMsg(353, QvLib::kLibraryArchive, QvLib::FidString(link.path.c_str()).c_str()));
      RecordFailure(QvLib::QvErrorInfo(220, QvLib::kQvLevelWarning));
      continue;
    }
    try {
      // The last component is the link's own name, so only the folders above it are checked. This
      // happens for each link in turn, because a link made earlier in this loop may now stand in
      // the path. The component list must not be empty, as size() - 1 would wrap.
      ZipCheckFolders(settings_.targetFolder, link.components, link.components.size() - 1);
    } catch (const QvLib::QvError& e) {
      RecordFailure(QvLib::QvErrorInfo(e));
      continue;
    }
    struct stat st;
    // lstat looks at the name itself and does not follow a link already there. A folder is never
    // replaced, and anything else only under overwrite-all. The old name has to go first, because
    // symlink fails on an existing one.
    if (::lstat(link.path.c_str(), &st) == 0) {
      if (S_ISDIR(st.st_mode) || !OverwriteAll()) {
        RecordFailure(QvLib::QvErrorInfo(220, QvLib::kQvLevelWarning));
        continue;
      }
      ::unlink(link.path.c_str());
    }
    if (::symlink(link.target.c_str(), link.path.c_str()) != 0)
      RecordFailure(QvLib::QvErrorInfo(31, QvLib::kQvLevelSevere));
  }
}

// Each false return leaves the reason in error. The checks go from cheap to costly, and the parts
// are opened only when the directory in memory is known to match the file.
bool QvExtractor::Prologue(QvLib::QvErrorInfo& error) {
  error = QvLib::QvErrorInfo();
  if (!zip_.IsLoaded()) {
    zip_.ProcessMessage(QvLib::kQvLevelFatal, QvLib::QvMsg(405, QvLib::kLibraryArchive));
    error = QvLib::QvErrorInfo(6, QvLib::kQvLevelFatal);
    return false;
  }
  // Offsets of a directory read from an older file would point into another archive's bytes.
  if (!zip_.IsUpToDate()) {
    zip_.ProcessMessage(QvLib::kQvLevelFatal, QvLib::QvMsg(489, QvLib::kLibraryArchive));
    error = QvLib::QvErrorInfo(251, QvLib::kQvLevelFatal);
    return false;
  }
  if (zip_.GetNumberOfFiles() == 0) {
    zip_.ProcessMessage(QvLib::kQvLevelWarning, QvLib::QvMsg(406, QvLib::kLibraryArchive));
    error = QvLib::QvErrorInfo(20, QvLib::kQvLevelWarning);
    return false;
  }
  // A split archive is read across its parts, found beside the last one; a part that is not there is
  // looked for as loading does, asking the user where it is (a cancel ends the run with 8).
  QvLib::FidString name = zip_.ArchiveName();
  std::vector<std::string> parts = QvArchiveParts::SplitPartNames(name.Utf8(), zip_.GetNumberOfParts());
  bool located = false;
  for (size_t p = 0; p + 1 < parts.size(); ++p) {
    struct stat st;
    if (::stat(parts[p].c_str(), &st) == 0 && S_ISREG(st.st_mode)) continue;
    // The spanned input is opened once, at the first part that is missing, and serves any further
    // ones. The last part is not looked for in this loop, which stops one short of the end.
    if (!located && !zip_.OpenMembersForReading(16384)) {
      error = QvLib::QvErrorInfo(15, QvLib::kQvLevelFatal);
      return false;
    }
    located = true;
    // A false answer ends the search and leaves the remaining names as they were; parts_.Open
    // below then decides whether the run can go on.
    if (!zip_.SpanInput()->ChangeDiskette(static_cast<long long>(p))) break;
    parts[p] = zip_.SpanInput()->CurrentFileName().Utf8();
  }
  if (located) zip_.CloseSpannedInputFile();
  if (parts.empty() || !parts_.Open(parts)) {
    zip_.ProcessMessage(QvLib::kQvLevelFatal, QvLib::QvMsg(370, QvLib::kLibraryArchive, name.c_str()));
    error = QvLib::QvErrorInfo(15, QvLib::kQvLevelFatal);
    return false;
  }
  archiveSize_ = parts_.Size();
  return true;
}

// Fills list with member numbers and returns how many selected members cannot be decoded; each of
// those has had its message. includeIndex_ goes by member number and not by place in the list, so
// the sort does not disturb it.
long long QvExtractor::BuildList(std::vector<long long>& list) {
  const QvZipSelection selection(settings_.select);
  long long unsupported = 0;
  const long long n = zip_.GetNumberOfFiles();
  includeIndex_.assign(static_cast<size_t>(n), -1);
  for (long long i = 0; i < n; ++i) {
    if (i % 1000 == 0 && zip_.AbortByUser()) throw QvLib::QvFatalError(8);
    QvZipEntry* e = zip_.Entry(i);
    int include = -1;
    if (e == nullptr || !selection.Selects(*e, include)) continue;
    if (!FileIsSupported(*e, false)) {
      ++unsupported;
      continue;
    }
    includeIndex_[static_cast<size_t>(i)] = include;
    list.push_back(i);
  }
  // Archive order, so the parts and the file are read forward once.
  std::stable_sort(list.begin(), list.end(), [this](long long a, long long b) {
    const QvZipEntry* x = zip_.Entry(a);
    const QvZipEntry* y = zip_.Entry(b);
    if (x->partNumber != y->partNumber) return x->partNumber < y->partNumber;
    // The unsigned comparison puts a negative offset behind all valid ones, since -1 becomes the
    // largest value.
    return static_cast<uint64_t>(x->localHeaderOffset) < static_cast<uint64_t>(y->localHeaderOffset);
  });
  return unsupported;
}

void QvExtractor::ReportRecords(const std::vector<long long>& list) {
  QvZipReportEndRecords(zip_);
  for (long long i : list) QvZipReportMember(zip_, i);
}

// Errors thrown before the member loop, such as an abort in BuildList, leave this method. Errors
// thrown inside the loop are caught, so that the threads are stopped and joined before the outcome
// is worked out.
bool QvExtractor::Run(QvLib::QvErrorInfo& error) {
  if (!Prologue(error)) return false;
  // The order counts: in-memory and console runs first give up testing, and the next line then
  // drops the details for every run that is not a test.
  if (settings_.inMemory || settings_.console) settings_.testing = false;
  if (!settings_.testing) settings_.details = false;
  // One member at a time: the in-memory hooks see one open, its writes and its close; console output
  // comes in member order.
  if (settings_.inMemory || settings_.console) settings_.singleThreaded = true;
  std::vector<long long> list;
  const long long unsupported = BuildList(list);
  unsupported_ = static_cast<int>(unsupported);
  // Also reached when members were selected but none can be decoded. No summary follows in that
  // case.
  if (list.empty()) {
    zip_.ProcessMessage(QvLib::kQvLevelWarning, QvLib::QvMsg(settings_.testing ? 505 : 407, QvLib::kLibraryArchive));
    error = QvLib::QvErrorInfo(settings_.testing ? 21 : 20, QvLib::kQvLevelWarning);
    return false;
  }
  if (settings_.fileListOnly && !settings_.testing) {
    QvLib::FidList names;
    for (long long i : list) names.AddToBack(zip_.Entry(i)->name);
    if (!zip_.FileList(names)) throw QvLib::QvFatalError(8);
    return true;
  }
  if (settings_.details) ReportRecords(list);
  if (!settings_.testing && !settings_.inMemory && !settings_.console) {
    if (settings_.targetFolder.empty()) settings_.targetFolder.push_back('.');
    ::mkdir(settings_.targetFolder.c_str(), 0777);  // less the umask
  }
  long long total = 0;
  // A negative size counts as 0, so that it cannot lower the total the percentage is taken from.
  for (long long i : list) total += std::max<int64_t>(zip_.Entry(i)->uncompressedSize, 0);
  progress_.SetTotalBytes(total);
  // Both tables must be complete before the threads start, because ReferentOf and Overlaps read
  // them without a lock.
  FindReferents();
  FindOverlaps();

  const unsigned cpus = QvLib::QvUsableCpus();
  int items = settings_.singleThreaded ? 1 : settings_.maxItems;
  if (items <= 0) items = std::max(128, static_cast<int>(cpus) * 2);
  int pipes = settings_.maxPipes > 0 ? settings_.maxPipes : static_cast<int>(cpus) * 2;
  // A permit beyond the number of items could never be used. With 8 processors and default
  // settings there are 128 items and 16 permits; a single-threaded run has one item and so one
  // permit.
  pipes_.SetPermits(std::max(1, std::min(pipes, items)));
  workers_ = std::make_unique<QvExtractWorkers>(settings_.singleThreaded ? 1 : DecoderCount(list, cpus));
  QvItemPool<QvExtractItem> pool;
  for (int i = 0; i < items; ++i) pool.AddTo(new QvExtractItem(zip_, pool, *this));
  QvExtractPoolGroup group(pool, *this);
  QvLib::QvErrorInfo own;
  {
    // The sequence lives in an inner block, so it is destroyed before the group it points to and
    // the pool its items return to.
    QvThreadSequence seq;
    seq.SetPoolGroup(&group);
    seq.StartThreads();
    try {
      // Runs one round more than there are members: three members take four rounds, the last of
      // which sends the terminal item through the stages behind all the others.
      for (size_t k = 0; k <= list.size(); ++k) {
        // Each member handed out reports how far the run is and stops it once it is to stop.
        if (k > 0) ReportPercent();
        if (k < list.size() && StopRequested()) throw QvLib::QvFatalError(8);
        // A free item usually comes back within microseconds: poll before blocking in the pool.
        int polls = 0;
        // Looks at the pool only on every 32nd poll, which makes 32 looks in the 1024 turns of the
        // spin. The result is ignored, because GetFrom deals with a pool that is still empty.
        QvSpinBriefly([&pool, &polls] { return (++polls & 31) == 0 && (pool.Size() != 0 || pool.Error()); });
        QvExtractItem* item = pool.GetFrom();
        // 266 says only that the pool stopped handing out items. The real cause is with the item
        // that failed, which is why 266 gives way to it further down.
        if (item == nullptr) throw QvLib::QvFatalError(266);
        if (k < list.size()) {
          item->SetContext(k + 1 == list.size(), list[k], zip_.Entry(list[k]));
        } else {
          item->SetContext(false, -1, nullptr);
          item->SetTerminal(true);
        }
        seq.EnqueueForSequence(item);
        pool.RemoveFront();
      }
    } catch (const QvLib::QvError& e) {
      own = QvLib::QvErrorInfo(e);
      // The error is set on the pool directly and not through the group, so the threads waiting
      // for names and permits have to be released separately. All this must come before the wait
      // below.
      seq.SetError(true);
      pool.SetError(true);
      StopWaiters();
    }
    seq.WaitForThreadsToStop();
    if (own.id == 0 || own.id == 266) {
      QvWorkQueue& parked = seq.FailedItems();
      if (parked.Size() > 0) {
        parked.SetError(false);
        // An item that stopped only because the run was ending (267) gives way to the one that ended it.
        while (parked.Size() > 1 && parked.Front()->ErrorInfo().id == 267) {
          // At least one item is always left, so there is still an error to report when every
          // parked item carries 267. Items dropped here are not returned to the pool and so are
          // deleted.
          QvWorkItem* ending = parked.Front();
          parked.RemoveFront();
          delete ending;
        }
        QvWorkItem* failed = parked.Front();
        try {
          // The qualified call runs the base class version and bypasses the override in
          // QvExtractItem. An error it throws is dropped, because the item's own error is taken
          // right after.
          failed->QvWorkItem::ProcessMessageQueue();
        } catch (const QvLib::QvError&) {
        }
        own = failed->ErrorInfo();
        RecordFailure(own);
      }
    }
  }
  if (!settings_.testing && !settings_.inMemory && !settings_.console && own.level < QvLib::kQvLevelFatal) {
    CreateLinks();
    // Stamps come after the links, since making an entry changes its folder's time. Going
    // backwards reaches folders made later first, so a parent's mode, which might bar the way in,
    // is set after those below it.
    for (auto it = folders_.rbegin(); it != folders_.rend(); ++it) {
      ::chmod(it->path.c_str(), it->mode);
      struct timespec times[2] = {{it->time, 0}, {it->time, 0}};
      ::utimensat(AT_FDCWD, it->path.c_str(), times, AT_SYMLINK_NOFOLLOW);
    }
  }
  // Delivers the messages still queued, so that the summary comes after them.
  zip_.ProcessMessageQueues();
  QvLib::QvErrorInfo worst = Worst();
  if (own.id != 0 && own.id != 266 && own.level > worst.level) worst = own;
  // A run that a failure stopped ends with that failure and no summary.
  if (own.level <= QvLib::kQvLevelWarning)
    IssueSummary(static_cast<long long>(list.size()) + unsupported, unsupported, worst);
  error = worst;
  return worst.level == QvLib::kQvLevelNone && worst.id == 0;
}

// worst goes in as the run's outcome and may come out changed. The messages belong to testing
// only, while the change of outcome at the end applies to extraction too.
void QvExtractor::IssueSummary(long long total, long long unsupported, QvLib::QvErrorInfo& worst) {
  const QvLib::FidString& arc = zip_.ArchiveName();
  const long long skipped = unsupported, passwords = badPasswords_;
  auto post = [this](QvLib::QvMsg m) { zip_.ProcessMessage(QvLib::kQvLevelWarning, m); };
  if (settings_.testing) {
    if (worst.level >= 11) {
      post(QvLib::QvMsg(507, QvLib::kLibraryArchive, arc.c_str()));
    } else if (worst.level >= 1) {
      post(QvLib::QvMsg(508, QvLib::kLibraryArchive, arc.c_str()));
    } else if (skipped + passwords == total) {
      post(QvLib::QvMsg(509, QvLib::kLibraryArchive, arc.c_str()));
    } else if (skipped + passwords == 0) {
      post(QvLib::QvMsg(510, QvLib::kLibraryArchive, arc.c_str()));
    } else {
      // Of 10 members with 2 unsupported and 1 wrong password, 7 were tested and message 511
      // carries that number. For a single one, 512 is used without a number.
      const long long tested = total - skipped - passwords;
      QvLib::QvMsg m(tested >= 2 ? 511 : 512, QvLib::kLibraryArchive, arc.c_str());
      if (tested >= 2) m.AddInt64(tested);
      post(m);
    }
    if (skipped > 0) {
      QvLib::QvMsg m(skipped == 1 ? 516 : 515, QvLib::kLibraryArchive);
      m.AddInt64(skipped);
      post(m);
    }
    if (passwords > 0) {
      QvLib::QvMsg m(passwords == 1 ? 514 : 513, QvLib::kLibraryArchive);
      m.AddInt64(passwords);
      post(m);
    }
  }
  // An outcome worse than a warning stands as it is. Below that, unsupported members or wrong
  // passwords replace it with a severe error, and unsupported members come first when both
  // occurred.
  if (worst.level > QvLib::kQvLevelWarning) return;
  if (total == 0) {
    post(QvLib::QvMsg(517, QvLib::kLibraryArchive));
    if (worst.level < QvLib::kQvLevelWarning)
      worst = QvLib::QvErrorInfo(settings_.testing ? 21 : 20, QvLib::kQvLevelWarning);
  } else if (skipped > 0) {
    worst = QvLib::QvErrorInfo(224, QvLib::kQvLevelSevere);
  } else if (passwords > 0) {
    worst = QvLib::QvErrorInfo(221, QvLib::kQvLevelSevere);
  }
}

QvPromptLock::QvPromptLock(QvExtractor& extractor) : extractor_(extractor) { Acquire(); }

void QvPromptLock::Acquire() {
  if (held_) return;
  // A run that is stopping opens no further prompt. On a throw held_ stays false; thrown from the
  // constructor, it means the lock object never comes to exist.
  if (extractor_.IsAborted() || !extractor_.PromptSlot().Acquire()) throw QvLib::QvFatalError(8);
  held_ = true;
}

// May be called more than once, since only the first call releases the slot. After it, Acquire can
// take the slot again.
void QvPromptLock::Relinquish() {
  if (!held_) return;
  extractor_.PromptSlot().Release();
  held_ = false;
}

}  // namespace QvArcLib
