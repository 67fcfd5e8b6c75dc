// QvArcSupportInfo: what one archive format can do. Each format hands out one immutable subclass from
// its archive's SupportInfo(); the option classes ask it before storing every option, the factory asks
// it whether the format takes passwords, and the object interface forwards the queries to the
// application. The base answers false to every query except the ten extraction queries that every
// format answers itself (pure here). The order of the queries is the order of the virtual table.
#pragma once

#include "QvArcLib/Core/QvArcTypes.h"

namespace QvArcLib {

// Turns each ability of a format into a virtual yes-or-no question, so that callers can test a
// feature through a base pointer without knowing the format. The class holds no data. The archive
// factory combines four password queries into one flag and reads SupportsAddFiles when it judges
// an extension. Nothing links a query to the operation of QvArchive that it speaks for: a format
// that answers true here without overriding the matching operation there still fails with code 2,
// so both have to change together.
class QvArcSupportInfo {
 public:
  QvArcSupportInfo() = default;
  // Virtual, so that deleting a format's object through a base pointer runs the subclass
  // destructor as well.
  virtual ~QvArcSupportInfo();

  // The factory's IsExtensionCreatable stops at false here and answers 1. With true it goes on to
  // the application attributes, which decide between 1 and 2.
  virtual bool SupportsAddFiles() const { return false; }
  virtual bool SupportsMoveFiles() const { return false; }
  virtual bool SupportsUpdateFiles() const { return false; }
  virtual bool SupportsUpdateAndMoveFiles() const { return false; }
  virtual bool SupportsFreshenFiles() const { return false; }
  virtual bool SupportsFreshenAndMoveFiles() const { return false; }
  virtual bool SupportsFilespecOptions() const { return false; }
  // Queries with a parameter are asked about one value at a time, and the base refuses them all
  // without looking at it. An override has to repeat the parameter type and the const exactly;
  // otherwise it declares a new function and calls through the base keep answering false. The
  // override keyword makes the compiler check this.
  virtual bool SupportsAddCompressionMethodOption(QvCompressionMethodOption) const { return false; }
  // The level arrives as a plain int, so an override also has to settle what it answers for
  // negative or oversized levels.
  virtual bool SupportsAddCompressionLevel(int) const { return false; }
  virtual bool SupportsAddTempPath() const { return false; }
  virtual bool SupportsAddNewArchiveName() const { return false; }
  virtual bool SupportsAddExcludeFilespecs() const { return false; }
  virtual bool SupportsAddDosify() const { return false; }
  virtual bool SupportsAddSpanning() const { return false; }
  virtual bool SupportsAddIncludeHiddenSystem() const { return false; }
  virtual bool SupportsAddClearHRSAttr() const { return false; }
  virtual bool SupportsAddArchiveAttrOnly() const { return false; }
  virtual bool SupportsAddResetArchiveAttr() const { return false; }
  virtual bool SupportsAddStoreExtendedTimes() const { return false; }
  virtual bool SupportsAddStoreUnicodeFilenames() const { return false; }
  virtual bool SupportsAddVolumeLabel() const { return false; }
  virtual bool SupportsAddTimeBefore() const { return false; }
  virtual bool SupportsAddTimeAfter() const { return false; }
  // The option type contains the values 1 and 4, which no format accepts, so an override has to
  // test the value instead of answering true for the whole type.
  virtual bool SupportsAddEncryptionMethodOption(QvEncryptionMethodOption) const { return false; }
  // One of the four queries behind passwordCapable in the factory; a single true among them is
  // enough to set the flag.
  virtual bool SupportsAddEncryptionPassword() const { return false; }
  virtual bool SupportsAddArchiveDate() const { return false; }
  virtual bool SupportsAddSplitOptions() const { return false; }
  virtual bool SupportsAddOpticalMediaOptions() const { return false; }
  virtual bool SupportsAddTouchTime() const { return false; }
  virtual bool SupportsAddMoveFilesToRecycleBin() const { return false; }
  virtual bool SupportsUpdateWithOriginalCompMethod() const { return false; }
  virtual bool SupportsAddExclusive() const { return false; }
  virtual bool SupportsAddFileListOnly() const { return false; }
  virtual bool SupportsAddEditComment() const { return false; }
  virtual bool SupportsDeleteFiles() const { return false; }
  virtual bool SupportsDeleteNewArchiveName() const { return false; }
  virtual bool SupportsDeleteTouchTime() const { return false; }
  virtual bool SupportsDeleteFilespecOptions() const { return false; }
  virtual bool SupportsDeleteExcludeFilespecs() const { return false; }
  virtual bool SupportsDeleteTempPath() const { return false; }
  virtual bool SupportsRenameFiles() const { return false; }
  virtual bool SupportsRenameNewArchiveName() const { return false; }
  virtual bool SupportsUseUtf8Names() const { return false; }
  // Pure although QvArchive::ExtractFiles has a base version: a format must state its answer, and
  // a subclass that leaves out even one of the pure queries stays abstract and cannot be created.
  virtual bool SupportsExtractFiles() const = 0;
  virtual bool SupportsExtractExcludeFilespec() const { return false; }
  virtual bool SupportsExtractStripPath() const = 0;
  virtual bool SupportsExtractLowercaseNames() const { return false; }
  virtual bool SupportsExtractNoPath() const = 0;
  virtual bool SupportsExtractOverwriteNone() const = 0;
  virtual bool SupportsExtractOverwriteAll() const = 0;
  virtual bool SupportsExtractCaseInsensitive() const = 0;
  virtual bool SupportsExtractOnlyNewer() const { return false; }
  virtual bool SupportsExtractConvertSpaces() const { return false; }
  virtual bool SupportsExtractVolumeLabels() const { return false; }
  virtual bool SupportsExtractUpdate() const { return false; }
  virtual bool SupportsExtractProcessAllFiles() const = 0;
  virtual bool SupportsExtractRestoreHRSAttr() const = 0;
  virtual bool SupportsExtractCFlag() const { return false; }
  virtual bool SupportsExtractMatchEntireFilespec() const = 0;
  virtual bool SupportsExtractUseExtendedTimes() const { return false; }
  virtual bool SupportsExtractInMemoryExtraction() const { return false; }
  virtual bool SupportsExtractTranslate() const { return false; }
  virtual bool SupportsExtractCrLfConversion() const { return false; }
  virtual bool SupportsExtractFileListOnly() const { return false; }
  virtual bool SupportsExtractJpegMetadata() const { return false; }
  // Also counts towards passwordCapable, so a format that can only read encrypted members is still
  // marked as taking passwords.
  virtual bool SupportsExtractPassword() const { return false; }
  virtual bool SupportsExtractTarget() const = 0;
  virtual bool SupportsTestArchive() const { return false; }
  // Separate from SupportsTestArchive, since a format may offer the plain test (1) but not the
  // record-by-record report (2).
  virtual bool SupportsTestArchiveOption(QvTestOption) const { return false; }
  virtual bool SupportsTestArchiveExtOptions() const { return false; }
  virtual bool SupportsFixArchive() const { return false; }
  virtual bool SupportsFixBrokenName() const { return false; }
  virtual bool SupportsFixPassword() const { return false; }
  virtual bool SupportsFixEncryptionMethodOption(QvEncryptionMethodOption) const { return false; }
  virtual bool SupportsSplitArchive() const { return false; }
  virtual bool SupportsSplitArchiveName() const { return false; }
  virtual bool SupportsSplitSplitOption() const { return false; }
  virtual bool SupportsSplitSize() const { return false; }
  virtual bool SupportsEncryptArchive() const { return false; }
  virtual bool SupportsEncryptArchiveWithResults() const { return false; }
  virtual bool SupportsEncryptArchiveTempPath() const { return false; }
  virtual bool SupportsEncryptArchivePassword() const { return false; }
  // Takes its option by const reference, unlike the other option queries, which take it by value.
  // An override written with a by-value parameter would not replace this one.
  virtual bool SupportsEncryptArchiveMethodOption(QvEncryptionMethodOption const&) const { return false; }
  virtual bool SupportsEncryptNewArchiveName() const { return false; }
  virtual bool SupportsSetArchiveComment() const { return false; }
  virtual bool SupportsGetArchiveComment() const { return false; }
  virtual bool SupportsSetFileComment() const { return false; }
  virtual bool SupportsGetFileComment() const { return false; }
  virtual bool SupportsSetFileCommentOptions() const { return false; }
  virtual bool SupportsSetFileCommentNewArchiveName() const { return false; }
  virtual bool SupportsSetArchiveCommentOptions() const { return false; }
  virtual bool SupportsSetArchiveCommentNewArchiveName() const { return false; }
  // A query inserted further up shifts the table slots of those after it, so code built against
  // the earlier order would call the wrong one.
  virtual bool SupportsDuplicateFileReferences() const { return false; }
};

}  // namespace QvArcLib
