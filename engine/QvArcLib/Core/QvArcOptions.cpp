// The option objects' constructors, list operations and resets; the field setters are in the header.
#include "QvArcLib/Core/QvArcOptions.h"

#include "QvLib/QvError.h"

namespace QvArcLib {

// The single place where this file refuses an option, so every refusal carries the same code.
void QvArcOptionBase::Refuse() { throw QvLib::QvFatalError(kQvArcOptionNotSupported); }

// Has to run before any use of support_, which may be null when the caller passed a null pointer
// or the object was moved from.
void QvArcOptionBase::RequireSupport() const {
  if (!support_) Refuse();
}

void QvArcOptionBase::Require(Query q) const {
  RequireSupport();
  // shared_ptr has no ->* operator, so the object is dereferenced first and the member pointer
  // applied with .* to it.
  if (!((*support_).*q)()) Refuse();
}

// The second query is asked only when the first answers false; one granted capability is enough.
void QvArcOptionBase::RequireAny(Query a, Query b) const {
  RequireSupport();
  if (!((*support_).*a)() && !((*support_).*b)()) Refuse();
}

namespace {

// With three entries, index 2 copies the last one, while 3 and -1 answer false and leave out
// untouched. The sign is tested before the cast, because -1 as size_t would be a huge number.
template <class T>
bool GetEntry(const std::vector<T>& list, int index, T& out) {
  if (index < 0 || static_cast<size_t>(index) >= list.size()) return false;
  out = list[static_cast<size_t>(index)];
  return true;
}

// Reserves capacity only, so the list stays empty and its count 0 whatever hint was given. Zero
// and negative hints are ignored; a negative one cast to size_t would ask for an enormous block.
template <class T>
void Reserve(std::vector<T>& list, int n) {
  if (n > 0) list.reserve(static_cast<size_t>(n));
}

}  // namespace

// ---- add ----

QvArcAddOptions::QvArcAddOptions(const std::shared_ptr<QvArcSupportInfo>& support, int includes, int excludes)
    : QvArcOptionBase(support) {
  // The base constructor stores the pointer without looking at it, so the null check must precede
  // the four queries below.
  RequireSupport();
  if (!support_->SupportsAddFiles() && !support_->SupportsMoveFiles() && !support_->SupportsUpdateFiles() &&
      !support_->SupportsFreshenFiles())
    Refuse();
  Reserve(includes_, includes);
  Reserve(excludes_, excludes);
}

// The fields first take their defaults, then the assignment overwrites them. The operation check
// of the main constructor is not repeated.
QvArcAddOptions::QvArcAddOptions(const QvArcAddOptions& o) : QvArcOptionBase(o.support_) { *this = o; }

// Written out by hand because the unique_ptr in split_ rules out a generated copy. Every option
// field declared in the header has to be listed here: a field left out would be lost in copies and
// would also survive Reset(), which works through Swap() and this operator.
QvArcAddOptions& QvArcAddOptions::operator=(const QvArcAddOptions& o) {
  if (this == &o) return *this;
  support_ = o.support_;
  CompressionMethod_ = o.CompressionMethod_;
  CompressionLevel_ = o.CompressionLevel_;
  TempPath_ = o.TempPath_;
  NewArchiveName_ = o.NewArchiveName_;
  DosNames_ = o.DosNames_;
  Spanning_ = o.Spanning_;
  IncludeHiddenSystem_ = o.IncludeHiddenSystem_;
  ClearHRSAttr_ = o.ClearHRSAttr_;
  ArchiveAttrOnly_ = o.ArchiveAttrOnly_;
  ResetArchiveAttr_ = o.ResetArchiveAttr_;
  StoreExtendedTimes_ = o.StoreExtendedTimes_;
  StoreUnicodeFilenames_ = o.StoreUnicodeFilenames_;
  MoveFilesToRecycleBin_ = o.MoveFilesToRecycleBin_;
  UseOriginalCompressionMethod_ = o.UseOriginalCompressionMethod_;
  Exclusive_ = o.Exclusive_;
  FileListOnly_ = o.FileListOnly_;
  EditComment_ = o.EditComment_;
  DuplicateReferences_ = o.DuplicateReferences_;
  VolumeLabelDrive_ = o.VolumeLabelDrive_;
  TimeBefore_ = o.TimeBefore_;
  TimeAfter_ = o.TimeAfter_;
  EncryptionMethodOption_ = o.EncryptionMethodOption_;
  EncryptionPassword_ = o.EncryptionPassword_;
  ArchiveDateOption_ = o.ArchiveDateOption_;
  TouchTime_ = o.TouchTime_;
  includes_ = o.includes_;
  excludes_ = o.excludes_;
  // Makes a deep copy, so the two objects never share split settings; a source without any clears
  // the old ones. The copy constructor used here asks the split object's own capability object
  // again.
  split_.reset(o.split_ ? new QvAddSplitOptions(*o.split_) : nullptr);
  return *this;
}

// Costs three full copies, since the declared copy operations suppress the implicit moves that the
// other option classes swap with.
void QvArcAddOptions::Swap(QvArcAddOptions& other) {
  QvArcAddOptions a(*this);
  *this = other;
  other = a;
}

// The fresh object goes through the constructor's capability check first, so a refusal throws
// before anything here has changed. The old values end up in fresh and are destroyed on return.
void QvArcAddOptions::Reset() {
  QvArcAddOptions fresh(support_);
  Swap(fresh);
}

void QvArcAddOptions::CheckFilespec(const QvArcFilespec& spec) const {
  RequireSupport();
  if (!support_->SupportsFilespecOptions() && !spec.IsPlain()) Refuse();
}

void QvArcAddOptions::AddIncludeFilespec(const QvArcFilespec& spec) {
  CheckFilespec(spec);
  includes_.push_back(spec);
}

// Both checks run before the push, so a refused filespec leaves the list as it was. An exclude
// must pass the plain-filespec rule too, even when the format supports excludes.
void QvArcAddOptions::AddExcludeFilespec(const QvArcFilespec& spec) {
  Require(&QvArcSupportInfo::SupportsAddExcludeFilespecs);
  CheckFilespec(spec);
  excludes_.push_back(spec);
}

bool QvArcAddOptions::GetIncludeFilespec(int i, QvArcFilespec& out) const { return GetEntry(includes_, i, out); }
bool QvArcAddOptions::GetExcludeFilespec(int i, QvArcFilespec& out) const { return GetEntry(excludes_, i, out); }

// Two checks apply: this object's format must support splitting, and the copy then asks the
// capability object inside split, which may be a different one. The copy is complete before
// reset() frees the old settings, so a throw keeps them.
void QvArcAddOptions::SetSplitOptions(const QvAddSplitOptions& split) {
  Require(&QvArcSupportInfo::SupportsAddSplitOptions);
  split_.reset(new QvAddSplitOptions(split));
}

// QvAddSplitOptions has no default constructor, so the caller passes one already built on a
// capability object; success replaces that object's capability pointer as well.
bool QvArcAddOptions::GetSplitOptions(QvAddSplitOptions& out) const {
  if (!split_) return false;
  out = *split_;
  return true;
}

// ---- delete ----

QvArcDeleteOptions::QvArcDeleteOptions(const std::shared_ptr<QvArcSupportInfo>& support, int includes, int excludes)
    : QvArcOptionBase(support) {
  Require(&QvArcSupportInfo::SupportsDeleteFiles);
  Reserve(includes_, includes);
  Reserve(excludes_, excludes);
}

// The temporary is built, and checked, before the assignment starts, so a refusal leaves the lists
// and fields alone. The Reset() methods below that assign a new object work the same way.
void QvArcDeleteOptions::Reset() { *this = QvArcDeleteOptions(support_); }

void QvArcDeleteOptions::CheckFilespec(const QvArcFilespec& spec) const {
  RequireSupport();
  // Deleting has its own query here, so a format may accept recursive filespecs for an add and
  // refuse them for a delete.
  if (!support_->SupportsDeleteFilespecOptions() && !spec.IsPlain()) Refuse();
}

void QvArcDeleteOptions::AddIncludeFilespec(const QvArcFilespec& spec) {
  CheckFilespec(spec);
  includes_.push_back(spec);
}

void QvArcDeleteOptions::AddExcludeFilespec(const QvArcFilespec& spec) {
  Require(&QvArcSupportInfo::SupportsDeleteExcludeFilespecs);
  CheckFilespec(spec);
  excludes_.push_back(spec);
}

bool QvArcDeleteOptions::GetIncludeFilespec(int i, QvArcFilespec& out) const { return GetEntry(includes_, i, out); }
bool QvArcDeleteOptions::GetExcludeFilespec(int i, QvArcFilespec& out) const { return GetEntry(excludes_, i, out); }

// ---- rename ----

QvArcRenameOptions::QvArcRenameOptions(const std::shared_ptr<QvArcSupportInfo>& support, int items)
    : QvArcOptionBase(support) {
  Require(&QvArcSupportInfo::SupportsRenameFiles);
  Reserve(items_, items);
}

void QvArcRenameOptions::Reset() { *this = QvArcRenameOptions(support_); }

// The constructor has already required SupportsRenameFiles, so only the pointer is tested. The
// names are not examined: empty or repeated pairs are appended in call order.
void QvArcRenameOptions::AddRenameItem(const QvRenameItem& item) {
  RequireSupport();
  items_.push_back(item);
}

bool QvArcRenameOptions::GetRenameItem(int i, QvRenameItem& out) const { return GetEntry(items_, i, out); }

// ---- extract and extended test ----

QvArcExtractOptions::QvArcExtractOptions(const std::shared_ptr<QvArcSupportInfo>& support, int includes, int excludes)
    : QvArcOptionBase(support) {
  Require(&QvArcSupportInfo::SupportsExtractFiles);
  Reserve(includes_, includes);
  Reserve(excludes_, excludes);
}

void QvArcExtractOptions::Reset() { *this = QvArcExtractOptions(support_); }

// A strip count of 0 always passes; any other value, 4 or -1 alike, needs
// SupportsExtractStripPath. The wildcard flag plays no part in the check.
void QvArcExtractOptions::AddIncludeFile(const QvExtractFile& file) {
  RequireSupport();
  if (file.stripCount != 0 && !support_->SupportsExtractStripPath()) Refuse();
  includes_.push_back(file);
}

void QvArcExtractOptions::AddExcludeFile(const QvLib::FidString& name) {
  Require(&QvArcSupportInfo::SupportsExtractExcludeFilespec);
  excludes_.push_back(name);
}

bool QvArcExtractOptions::GetIncludeFile(int i, QvExtractFile& out) const { return GetEntry(includes_, i, out); }
bool QvArcExtractOptions::GetExcludeFile(int i, QvLib::FidString& out) const { return GetEntry(excludes_, i, out); }

QvArcTestOptions::QvArcTestOptions(const std::shared_ptr<QvArcSupportInfo>& support) : QvArcOptionBase(support) {
  Require(&QvArcSupportInfo::SupportsTestArchive);
}

void QvArcTestOptions::Reset() { *this = QvArcTestOptions(support_); }

QvArcExtTestOptions::QvArcExtTestOptions(const std::shared_ptr<QvArcSupportInfo>& support, int includes, int excludes)
    : QvArcOptionBase(support) {
  // Extraction support is not asked for here, although the include and exclude methods below use
  // the extract queries for strip counts and excludes.
  Require(&QvArcSupportInfo::SupportsTestArchive);
  Reserve(includes_, includes);
  Reserve(excludes_, excludes);
}

void QvArcExtTestOptions::Reset() { *this = QvArcExtTestOptions(support_); }

void QvArcExtTestOptions::AddIncludeFile(const QvExtractFile& file) {
  RequireSupport();
  if (file.stripCount != 0 && !support_->SupportsExtractStripPath()) Refuse();
  includes_.push_back(file);
}

void QvArcExtTestOptions::AddExcludeFile(const QvLib::FidString& name) {
  Require(&QvArcSupportInfo::SupportsExtractExcludeFilespec);
  excludes_.push_back(name);
}

bool QvArcExtTestOptions::GetIncludeFile(int i, QvExtractFile& out) const { return GetEntry(includes_, i, out); }
bool QvArcExtTestOptions::GetExcludeFile(int i, QvLib::FidString& out) const { return GetEntry(excludes_, i, out); }

// ---- fix, split, encrypt, comment, results ----

QvArcFixOptions::QvArcFixOptions(const std::shared_ptr<QvArcSupportInfo>& support) : QvArcOptionBase(support) {
  Require(&QvArcSupportInfo::SupportsFixArchive);
}
void QvArcFixOptions::Reset() { *this = QvArcFixOptions(support_); }

QvArcSplitOptions::QvArcSplitOptions(const std::shared_ptr<QvArcSupportInfo>& support) : QvArcOptionBase(support) {
  Require(&QvArcSupportInfo::SupportsSplitArchive);
}
void QvArcSplitOptions::Reset() { *this = QvArcSplitOptions(support_); }

QvArcEncryptOptions::QvArcEncryptOptions(const std::shared_ptr<QvArcSupportInfo>& support)
    : QvArcOptionBase(support) {
  Require(&QvArcSupportInfo::SupportsEncryptArchive);
}
void QvArcEncryptOptions::Reset() { *this = QvArcEncryptOptions(support_); }

QvArcCommentOptions::QvArcCommentOptions(const std::shared_ptr<QvArcSupportInfo>& support)
    : QvArcOptionBase(support) {
  // Either capability is enough to build the object, and the same pair guards both setters, so the
  // object does not tell file comments from archive comments.
  RequireAny(&QvArcSupportInfo::SupportsSetFileCommentOptions, &QvArcSupportInfo::SupportsSetArchiveCommentOptions);
}
void QvArcCommentOptions::Reset() { *this = QvArcCommentOptions(support_); }

void QvArcCommentOptions::SetComment(const QvLib::QvString& v) {
  RequireAny(&QvArcSupportInfo::SupportsSetFileCommentOptions, &QvArcSupportInfo::SupportsSetArchiveCommentOptions);
  comment_ = v;
}

void QvArcCommentOptions::SetNewArchiveName(const QvLib::FidString& v) {
  RequireAny(&QvArcSupportInfo::SupportsSetFileCommentOptions, &QvArcSupportInfo::SupportsSetArchiveCommentOptions);
  new_archive_name_ = v;
}

QvArcEncryptResults::QvArcEncryptResults(const std::shared_ptr<QvArcSupportInfo>& support)
    : QvArcOptionBase(support) {
  Require(&QvArcSupportInfo::SupportsEncryptArchiveWithResults);
}
// Zeroes the counters in place instead of assigning a new object. The query comes first, so a
// refused reset keeps the old counts.
void QvArcEncryptResults::Reset() {
  Require(&QvArcSupportInfo::SupportsEncryptArchiveWithResults);
  NumberEncrypted_ = 0;
  NumberNotEncrypted_ = 0;
}

}  // namespace QvArcLib
