// The option objects of the archive operations. Each is built for one format: it keeps that format's
// capability object and asks it in its constructor and in every setter; a refused operation or option
// throws QvLib::QvFatalError with code 1 ("Attempt to set an option not supported by the archive.") and
// leaves the field as it was. Getters are named like the setters without "Set". List getters copy one
// entry into an out-argument and answer false for an index outside the list. Reset() makes the object
// equal to a new one on the same capability object.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "QvArcLib/Core/QvArcOptionItems.h"
#include "QvArcLib/Core/QvArcSupportInfo.h"
#include "QvArcLib/Core/QvArcTypes.h"
#include "QvLib/FidString.h"
#include "QvLib/QvString.h"
#include "QvLib/QvTimeStamp.h"

namespace QvArcLib {

// The capability pointer and the checks shared by every option class.
class QvArcOptionBase {
 public:
  // The reference follows this object: an assignment or swap changes what it refers to. Copy the
  // shared_ptr to hold on to the present capability object.
  const std::shared_ptr<QvArcSupportInfo>& SupportInfo() const { return support_; }

 protected:
  // Stores the pointer unchecked. Each derived constructor has to call Require, RequireAny or
  // RequireSupport itself, since only it knows which operation it stands for.
  explicit QvArcOptionBase(const std::shared_ptr<QvArcSupportInfo>& support) : support_(support) {}
  using Query = bool (QvArcSupportInfo::*)() const;
  // Throws QvFatalError 1 when the pointer is null or the query answers false.
  void Require(Query q) const;
  // Throws like Require, but only when the pointer is null or both queries answer false.
  void RequireAny(Query a, Query b) const;
  void RequireSupport() const;  // a capability object must be present
  // Static and marked noreturn, so a check can end in Refuse() and the code after it may count on
  // the capability.
  [[noreturn]] static void Refuse();

  // Shared ownership keeps the capability object alive as long as any option object uses it. It
  // becomes null in a moved-from object, whose checked setters then throw instead of dereferencing
  // it.
  std::shared_ptr<QvArcSupportInfo> support_;
};

// Declares a field with its getter and a setter checked by one query without argument.
#define QV_ARC_OPTION(Type, Name, Query, Default)          \
 public:                                                   \
  Type Name() const { return Name##_; }                    \
  void Set##Name(const Type& v) {                          \
    Require(&QvArcSupportInfo::Query);                     \
    Name##_ = v;                                           \
  }                                                        \
                                                           \
 private:                                                  \
  Type Name##_ = Default;

// The same for a query that takes the new value.
#define QV_ARC_OPTION_VALUE(Type, Name, Query, Default)    \
 public:                                                   \
  Type Name() const { return Name##_; }                    \
  void Set##Name(const Type& v) {                          \
    RequireSupport();                                      \
    if (!support_->Query(v)) Refuse();                     \
    Name##_ = v;                                           \
  }                                                        \
                                                           \
 private:                                                  \
  Type Name##_ = Default;

// A field whose setter asks nothing of the format.
#define QV_ARC_OPTION_FREE(Type, Name, Default)            \
 public:                                                   \
  Type Name() const { return Name##_; }                    \
  void Set##Name(const Type& v) { Name##_ = v; }           \
                                                           \
 private:                                                  \
  Type Name##_ = Default;

// Settings for adding, moving, updating and freshening: one capability out of the four is enough,
// so a format that only freshens can still build this object. It holds the include and exclude
// lists, optional split settings and one field per option, and does no archive work itself.
class QvArcAddOptions : public QvArcOptionBase {
 public:
  // Requires one of SupportsAddFiles, SupportsMoveFiles, SupportsUpdateFiles, SupportsFreshenFiles.
  explicit QvArcAddOptions(const std::shared_ptr<QvArcSupportInfo>& support, int includes = 0, int excludes = 0);
  // Copies are deep, including the split settings, and share only the capability object.
  QvArcAddOptions(const QvArcAddOptions& other);
  QvArcAddOptions& operator=(const QvArcAddOptions& other);
  // Exchanges the capability objects as well, so afterwards each object is checked against the
  // format the other one had.
  void Swap(QvArcAddOptions& other);
  // Keeps the capability object but drops both lists and the split settings. It repeats the
  // constructor's check and can therefore throw.
  void Reset();

  // Filespec rule: without SupportsFilespecOptions only plain filespecs are accepted.
  void AddIncludeFilespec(const QvArcFilespec& spec);
  void AddExcludeFilespec(const QvArcFilespec& spec);  // also requires SupportsAddExcludeFilespecs
  // A false answer leaves out untouched, so a loop can run from index 0 until the first false.
  bool GetIncludeFilespec(int index, QvArcFilespec& out) const;
  bool GetExcludeFilespec(int index, QvArcFilespec& out) const;
  // Counts the entries added so far, not the capacity reserved through the constructor's includes
  // argument.
  int IncludeFilespecCount() const { return static_cast<int>(includes_.size()); }
  int ExcludeFilespecCount() const { return static_cast<int>(excludes_.size()); }

  void SetSplitOptions(const QvAddSplitOptions& split);  // requires SupportsAddSplitOptions
  // On success out also takes over the stored settings' capability object.
  bool GetSplitOptions(QvAddSplitOptions& out) const;     // false when none were set

  // Each line expands to a by-value getter, a checked setter and a private field.
  // CompressionLevel, for instance, gives CompressionLevel(), SetCompressionLevel(v), which asks
  // SupportsAddCompressionLevel(v), and CompressionLevel_ starting at 0. Defaults are set without
  // asking the format, so a getter can answer a value that the setter would refuse. A field added
  // here must also be added to operator= in the .cpp file.
  QV_ARC_OPTION_VALUE(QvCompressionMethodOption, CompressionMethod, SupportsAddCompressionMethodOption, kQvCompBest)
  QV_ARC_OPTION_VALUE(int, CompressionLevel, SupportsAddCompressionLevel, 0)
  QV_ARC_OPTION(QvLib::FidString, TempPath, SupportsAddTempPath, QvLib::FidString())
  QV_ARC_OPTION(QvLib::FidString, NewArchiveName, SupportsAddNewArchiveName, QvLib::FidString())
  QV_ARC_OPTION(bool, DosNames, SupportsAddDosify, false)
  QV_ARC_OPTION(bool, Spanning, SupportsAddSpanning, false)
  QV_ARC_OPTION(bool, IncludeHiddenSystem, SupportsAddIncludeHiddenSystem, false)
  QV_ARC_OPTION(bool, ClearHRSAttr, SupportsAddClearHRSAttr, false)
  QV_ARC_OPTION(bool, ArchiveAttrOnly, SupportsAddArchiveAttrOnly, false)
  QV_ARC_OPTION(bool, ResetArchiveAttr, SupportsAddResetArchiveAttr, false)
  QV_ARC_OPTION(bool, StoreExtendedTimes, SupportsAddStoreExtendedTimes, false)
  QV_ARC_OPTION(bool, StoreUnicodeFilenames, SupportsAddStoreUnicodeFilenames, false)
  QV_ARC_OPTION(bool, MoveFilesToRecycleBin, SupportsAddMoveFilesToRecycleBin, false)
  QV_ARC_OPTION(bool, UseOriginalCompressionMethod, SupportsUpdateWithOriginalCompMethod, false)
  QV_ARC_OPTION(bool, Exclusive, SupportsAddExclusive, false)
  QV_ARC_OPTION(bool, FileListOnly, SupportsAddFileListOnly, false)
  QV_ARC_OPTION(bool, EditComment, SupportsAddEditComment, false)
  QV_ARC_OPTION(bool, DuplicateReferences, SupportsDuplicateFileReferences, false)
  QV_ARC_OPTION(QvLib::FidString, VolumeLabelDrive, SupportsAddVolumeLabel, QvLib::FidString())
  QV_ARC_OPTION(QvLib::QvTimeStamp, TimeBefore, SupportsAddTimeBefore, QvLib::QvTimeStamp())
  QV_ARC_OPTION(QvLib::QvTimeStamp, TimeAfter, SupportsAddTimeAfter, QvLib::QvTimeStamp())
  QV_ARC_OPTION_VALUE(QvEncryptionMethodOption, EncryptionMethodOption, SupportsAddEncryptionMethodOption, kQvEncOptNone)
  QV_ARC_OPTION(QvLib::QvString, EncryptionPassword, SupportsAddEncryptionPassword, QvLib::QvString())
  QV_ARC_OPTION(QvArchiveDateOption, ArchiveDateOption, SupportsAddArchiveDate, QvArchiveDateOption(0))
  QV_ARC_OPTION(QvLib::QvTimeStamp, TouchTime, SupportsAddTouchTime, QvLib::QvTimeStamp())

 private:
  // Shared by both list methods, so includes and excludes follow the same plain-filespec rule.
  void CheckFilespec(const QvArcFilespec& spec) const;
  // Entries stay in the order they were added; duplicates are kept.
  std::vector<QvArcFilespec> includes_;
  std::vector<QvArcFilespec> excludes_;
  // Null until SetSplitOptions succeeds, which is how GetSplitOptions tells "not set" from
  // settings at their defaults. Being a unique_ptr, it is the reason the copy operations are
  // written by hand.
  std::unique_ptr<QvAddSplitOptions> split_;
};

// Unlike the add options, this class holds only members that copy and move by themselves, so it
// needs no hand-written copy operations, and a new field is picked up by copy, Swap and Reset
// without further work.
class QvArcDeleteOptions : public QvArcOptionBase {
 public:
  // Requires SupportsDeleteFiles.
  explicit QvArcDeleteOptions(const std::shared_ptr<QvArcSupportInfo>& support, int includes = 0, int excludes = 0);
  // The qualified std::swap moves whole objects and does not call back into this method. The
  // capability pointer travels along with the lists and fields.
  void Swap(QvArcDeleteOptions& other) { std::swap(*this, other); }
  void Reset();

  // Without that capability only a full path is accepted: "docs\*" alone passes, but the same
  // pattern with recurse set or a base path given is refused.
  void AddIncludeFilespec(const QvArcFilespec& spec);  // rule with SupportsDeleteFilespecOptions
  void AddExcludeFilespec(const QvArcFilespec& spec);  // also SupportsDeleteExcludeFilespecs
  bool GetIncludeFilespec(int index, QvArcFilespec& out) const;
  bool GetExcludeFilespec(int index, QvArcFilespec& out) const;
  int IncludeFilespecCount() const { return static_cast<int>(includes_.size()); }
  int ExcludeFilespecCount() const { return static_cast<int>(excludes_.size()); }

  // Each setter asks its own delete query, separate from the add queries for the fields of the
  // same name, so a format can grant a temp path for one operation and not for the other.
  QV_ARC_OPTION(QvLib::FidString, TempPath, SupportsDeleteTempPath, QvLib::FidString())
  QV_ARC_OPTION(QvLib::FidString, NewArchiveName, SupportsDeleteNewArchiveName, QvLib::FidString())
  QV_ARC_OPTION(QvLib::QvTimeStamp, TouchTime, SupportsDeleteTouchTime, QvLib::QvTimeStamp())

 private:
  // Throws when the filespec is refused and changes nothing, so it has to be called before the
  // entry is appended.
  void CheckFilespec(const QvArcFilespec& spec) const;
  std::vector<QvArcFilespec> includes_;
  std::vector<QvArcFilespec> excludes_;
};

// An ordered list of old and new name pairs plus the settings of the rename. Pairs are not
// compared with one another, so chains such as a to b followed by b to c are stored as given.
class QvArcRenameOptions : public QvArcOptionBase {
 public:
  // Requires SupportsRenameFiles.
  explicit QvArcRenameOptions(const std::shared_ptr<QvArcSupportInfo>& support, int items = 0);
  void Swap(QvArcRenameOptions& other) { std::swap(*this, other); }
  void Reset();

  // The pair is copied, so the caller's item can be reused for the next call.
  void AddRenameItem(const QvRenameItem& item);  // a capability object must be present
  bool GetRenameItem(int index, QvRenameItem& out) const;
  int RenameItemCount() const { return static_cast<int>(items_.size()); }

  // TempPath has no query of its own: its setter asks SupportsRenameFiles, which the constructor
  // has already required. The other two setters can still be refused on a valid object.
  QV_ARC_OPTION(bool, UseUtf8Names, SupportsUseUtf8Names, false)
  QV_ARC_OPTION(QvLib::FidString, TempPath, SupportsRenameFiles, QvLib::FidString())
  QV_ARC_OPTION(QvLib::FidString, NewArchiveName, SupportsRenameNewArchiveName, QvLib::FidString())

 private:
  std::vector<QvRenameItem> items_;
};

// Includes carry a strip count and a wildcard flag along with the name, while excludes are bare
// names. Nothing here matches names against an archive; the lists are only kept in the order of
// the calls.
class QvArcExtractOptions : public QvArcOptionBase {
 public:
  // Requires SupportsExtractFiles.
  explicit QvArcExtractOptions(const std::shared_ptr<QvArcSupportInfo>& support, int includes = 0, int excludes = 0);
  void Swap(QvArcExtractOptions& other) { std::swap(*this, other); }
  void Reset();

  // Without SupportsExtractStripPath the entry's strip count must be 0.
  void AddIncludeFile(const QvExtractFile& file);
  // The name is stored as given; no wildcard flag is computed for it as QvExtractFile does for
  // includes.
  void AddExcludeFile(const QvLib::FidString& name);  // SupportsExtractExcludeFilespec
  bool GetIncludeFile(int index, QvExtractFile& out) const;
  bool GetExcludeFile(int index, QvLib::FidString& out) const;
  int IncludeFileCount() const { return static_cast<int>(includes_.size()); }
  int ExcludeFileCount() const { return static_cast<int>(excludes_.size()); }

  // The fields are independent: no setter looks at or clears another field. OverwriteNone and
  // OverwriteAll, for example, can both be true if the format grants both queries, so code reading
  // them has to settle the order of precedence.
  QV_ARC_OPTION(bool, LowercaseNames, SupportsExtractLowercaseNames, false)
  QV_ARC_OPTION(bool, NoPath, SupportsExtractNoPath, false)
  QV_ARC_OPTION(bool, OverwriteNone, SupportsExtractOverwriteNone, false)
  QV_ARC_OPTION(bool, OverwriteAll, SupportsExtractOverwriteAll, false)
  QV_ARC_OPTION(bool, CaseInsensitive, SupportsExtractCaseInsensitive, false)
  QV_ARC_OPTION(bool, OnlyNewer, SupportsExtractOnlyNewer, false)
  QV_ARC_OPTION(bool, ConvertSpaces, SupportsExtractConvertSpaces, false)
  QV_ARC_OPTION(bool, VolumeLabels, SupportsExtractVolumeLabels, false)
  QV_ARC_OPTION(bool, Update, SupportsExtractUpdate, false)
  QV_ARC_OPTION(bool, ProcessAllFiles, SupportsExtractProcessAllFiles, false)
  QV_ARC_OPTION(bool, RestoreHRSAttr, SupportsExtractRestoreHRSAttr, false)
  QV_ARC_OPTION(bool, CFlag, SupportsExtractCFlag, false)
  QV_ARC_OPTION(bool, MatchEntireFilespec, SupportsExtractMatchEntireFilespec, false)
  QV_ARC_OPTION(bool, UseExtendedTimes, SupportsExtractUseExtendedTimes, false)
  QV_ARC_OPTION(bool, InMemoryExtraction, SupportsExtractInMemoryExtraction, false)
  QV_ARC_OPTION(bool, Translate, SupportsExtractTranslate, false)
  QV_ARC_OPTION(bool, CrLfConversion, SupportsExtractCrLfConversion, false)
  QV_ARC_OPTION(bool, JpegMetadata, SupportsExtractJpegMetadata, false)
  QV_ARC_OPTION(bool, FileListOnly, SupportsExtractFileListOnly, false)
  QV_ARC_OPTION(QvLib::QvString, EncryptionPassword, SupportsExtractPassword, QvLib::QvString())
  QV_ARC_OPTION(QvLib::FidString, ExtractTo, SupportsExtractTarget, QvLib::FidString())

 private:
  std::vector<QvExtractFile> includes_;
  std::vector<QvLib::FidString> excludes_;
};

// Testing without a choice of members; the variant with include and exclude lists is
// QvArcExtTestOptions.
class QvArcTestOptions : public QvArcOptionBase {
 public:
  // Requires SupportsTestArchive.
  explicit QvArcTestOptions(const std::shared_ptr<QvArcSupportInfo>& support);
  void Swap(QvArcTestOptions& other) { std::swap(*this, other); }
  void Reset();

  // The test option is checked by value, so a format may accept one option and refuse another. The
  // default of 1 is set without asking. The password setter makes no check and works whatever the
  // format supports.
  QV_ARC_OPTION_VALUE(QvTestOption, TestOption, SupportsTestArchiveOption, QvTestOption(1))
  QV_ARC_OPTION_FREE(QvLib::QvString, EncryptionPassword, QvLib::QvString())
};

// Repeats the two fields of QvArcTestOptions and adds member lists and matching flags. The classes
// are not related by inheritance, so a change to the shared fields has to be made in both.
class QvArcExtTestOptions : public QvArcOptionBase {
 public:
  // Requires SupportsTestArchive.
  explicit QvArcExtTestOptions(const std::shared_ptr<QvArcSupportInfo>& support, int includes = 0, int excludes = 0);
  void Swap(QvArcExtTestOptions& other) { std::swap(*this, other); }
  void Reset();

  // Entries with a strip count of 0 are accepted for every format that can be tested; only a
  // nonzero count asks for SupportsExtractStripPath.
  void AddIncludeFile(const QvExtractFile& file);     // strip-count rule of the extract options
  void AddExcludeFile(const QvLib::FidString& name);  // SupportsExtractExcludeFilespec
  bool GetIncludeFile(int index, QvExtractFile& out) const;
  bool GetExcludeFile(int index, QvLib::FidString& out) const;
  int IncludeFileCount() const { return static_cast<int>(includes_.size()); }
  int ExcludeFileCount() const { return static_cast<int>(excludes_.size()); }

  // Only TestOption can be refused. The other setters store their value without a query, while the
  // extract options check the fields of the same names.
  QV_ARC_OPTION_VALUE(QvTestOption, TestOption, SupportsTestArchiveOption, QvTestOption(1))
  QV_ARC_OPTION_FREE(QvLib::QvString, EncryptionPassword, QvLib::QvString())
  QV_ARC_OPTION_FREE(bool, ProcessAllFiles, false)
  QV_ARC_OPTION_FREE(bool, MatchEntireFilespec, false)
  QV_ARC_OPTION_FREE(bool, CaseInsensitive, false)

 private:
  std::vector<QvExtractFile> includes_;
  std::vector<QvLib::FidString> excludes_;
};

// The operation itself is checked in the constructor, and each field again in its setter, so a
// format that can fix archives may still refuse a password or an encryption method.
class QvArcFixOptions : public QvArcOptionBase {
 public:
  // Requires SupportsFixArchive.
  explicit QvArcFixOptions(const std::shared_ptr<QvArcSupportInfo>& support);
  void Swap(QvArcFixOptions& other) { std::swap(*this, other); }
  void Reset();

  QV_ARC_OPTION(QvLib::FidString, BrokenArchiveName, SupportsFixBrokenName, QvLib::FidString())
  QV_ARC_OPTION(QvLib::QvString, Password, SupportsFixPassword, QvLib::QvString())
  QV_ARC_OPTION_VALUE(QvEncryptionMethodOption, EncryptionMethod, SupportsFixEncryptionMethodOption, kQvEncOptNone)
};

// Settings for splitting an existing archive, separate from QvAddSplitOptions, which belongs to an
// add and has its own query.
class QvArcSplitOptions : public QvArcOptionBase {
 public:
  // Requires SupportsSplitArchive.
  explicit QvArcSplitOptions(const std::shared_ptr<QvArcSupportInfo>& support);
  void Swap(QvArcSplitOptions& other) { std::swap(*this, other); }
  void Reset();

  // SplitOption and SplitSize are stored separately and never compared. The size is not
  // range-checked: 0, the default, and negative values are accepted once the format grants the
  // query.
  QV_ARC_OPTION(QvLib::FidString, NewArchiveName, SupportsSplitArchiveName, QvLib::FidString())
  QV_ARC_OPTION(QvSplitOptions, SplitOption, SupportsSplitSplitOption, QvSplitOptions(0))
  QV_ARC_OPTION(long long, SplitSize, SupportsSplitSize, 0)
};

// Input of an encrypt operation; the counts of its outcome have their own class,
// QvArcEncryptResults, with its own capability.
class QvArcEncryptOptions : public QvArcOptionBase {
 public:
  // Requires SupportsEncryptArchive.
  explicit QvArcEncryptOptions(const std::shared_ptr<QvArcSupportInfo>& support);
  void Swap(QvArcEncryptOptions& other) { std::swap(*this, other); }
  void Reset();

  // EncryptionMethod passes the wanted method to its query, so the answer can differ per method;
  // the other three setters ask a plain yes or no. Setting a password does not change the method,
  // which stays kQvEncOptNone until it is set.
  QV_ARC_OPTION(QvLib::FidString, TempPath, SupportsEncryptArchiveTempPath, QvLib::FidString())
  QV_ARC_OPTION(QvLib::FidString, NewArchiveName, SupportsEncryptNewArchiveName, QvLib::FidString())
  QV_ARC_OPTION(QvLib::QvString, Password, SupportsEncryptArchivePassword, QvLib::QvString())
  QV_ARC_OPTION_VALUE(QvEncryptionMethodOption, EncryptionMethod, SupportsEncryptArchiveMethodOption, kQvEncOptNone)
};

class QvArcCommentOptions : public QvArcOptionBase {
 public:
  // Requires SupportsSetFileCommentOptions or SupportsSetArchiveCommentOptions (so do both setters).
  explicit QvArcCommentOptions(const std::shared_ptr<QvArcSupportInfo>& support);
  void Swap(QvArcCommentOptions& other) { std::swap(*this, other); }
  void Reset();

  // The accessors are written out instead of using QV_ARC_OPTION because that macro asks one
  // query, while these setters accept either of two.
  QvLib::QvString Comment() const { return comment_; }
  void SetComment(const QvLib::QvString& v);
  QvLib::FidString NewArchiveName() const { return new_archive_name_; }
  void SetNewArchiveName(const QvLib::FidString& v);

 private:
  QvLib::QvString comment_;
  QvLib::FidString new_archive_name_;
};

// Carries counts out of an operation instead of options into it, yet shares the base class and its
// capability check.
class QvArcEncryptResults : public QvArcOptionBase {
 public:
  // Requires SupportsEncryptArchiveWithResults (so does Reset).
  explicit QvArcEncryptResults(const std::shared_ptr<QvArcSupportInfo>& support);
  void Swap(QvArcEncryptResults& other) { std::swap(*this, other); }
  // Sets both counts back to 0 and keeps the capability object.
  void Reset();

  // The setters replace the count rather than add to it and ask no query; only the constructor and
  // Reset() do.
  QV_ARC_OPTION_FREE(long long, NumberEncrypted, 0)
  QV_ARC_OPTION_FREE(long long, NumberNotEncrypted, 0)
};

#undef QV_ARC_OPTION
#undef QV_ARC_OPTION_VALUE
#undef QV_ARC_OPTION_FREE

}  // namespace QvArcLib
