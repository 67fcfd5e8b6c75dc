// QvZipSupportInfo: the capability answers of the Zip format. All answers are constant; none looks at
// an archive.
#pragma once

#include "QvArcLib/Core/QvArcSupportInfo.h"

namespace QvArcLib {

// Answers, for the Zip format, the yes-or-no questions that QvArcSupportInfo declares about
// adding, deleting, extracting, testing, splitting, encrypting and commenting. Callers reach these
// answers through the base interface, as the load tests do with the object
// QvZipFile::SupportInfo() returns. The class keeps no state of its own, so its queries can be
// asked in any order, before or after an archive is loaded. Only a few answers depend on their
// argument: compression method, compression level and the two encryption choices. A query that is
// not overridden here keeps the answer of the base class, so leaving one out is itself an answer.
class QvZipSupportInfo : public QvArcSupportInfo {
 public:
  bool SupportsAddFiles() const override { return true; }
  bool SupportsMoveFiles() const override { return true; }
  bool SupportsUpdateFiles() const override { return true; }
  bool SupportsUpdateAndMoveFiles() const override { return true; }
  bool SupportsFreshenFiles() const override { return true; }
  bool SupportsFreshenAndMoveFiles() const override { return true; }
  bool SupportsFilespecOptions() const override { return true; }
  // The range test relies on the numeric order of the enumerators: 0 to 12 are accepted and 13 is
  // refused. An enumerator inserted into that range is accepted at once, while one appended after
  // 12 stays refused until this bound moves.
  bool SupportsAddCompressionMethodOption(QvCompressionMethodOption o) const override { return o >= 0 && o <= 12; }
  // Both ends are included: 0 and 9 pass, -1 and 10 are refused.
  bool SupportsAddCompressionLevel(int level) const override { return level >= 0 && level <= 9; }
  bool SupportsAddTempPath() const override { return true; }
  bool SupportsAddNewArchiveName() const override { return true; }
  bool SupportsAddExcludeFilespecs() const override { return true; }
  bool SupportsAddDosify() const override { return true; }
  bool SupportsAddSpanning() const override { return true; }
  bool SupportsAddIncludeHiddenSystem() const override { return true; }
  bool SupportsAddClearHRSAttr() const override { return true; }
  bool SupportsAddArchiveAttrOnly() const override { return true; }
  bool SupportsAddResetArchiveAttr() const override { return true; }
  bool SupportsAddStoreExtendedTimes() const override { return true; }
  bool SupportsAddStoreUnicodeFilenames() const override { return true; }
  bool SupportsAddVolumeLabel() const override { return true; }
  bool SupportsAddTimeBefore() const override { return true; }
  bool SupportsAddTimeAfter() const override { return true; }
  // Choices are listed one by one instead of as a range, because the enumeration also has unused
  // values that must be refused. A new encryption option is therefore refused until it is named
  // here. "None" counts as a valid choice, since members can be added without encryption.
  bool SupportsAddEncryptionMethodOption(QvEncryptionMethodOption o) const override {
    return o == kQvEncOptZip20 || o == kQvEncOptNone || o == kQvEncOptAes128 || o == kQvEncOptAes256;
  }
  bool SupportsAddEncryptionPassword() const override { return true; }
  bool SupportsAddArchiveDate() const override { return true; }
  bool SupportsAddSplitOptions() const override { return true; }
  bool SupportsAddOpticalMediaOptions() const override { return true; }
  bool SupportsAddTouchTime() const override { return true; }
  bool SupportsAddMoveFilesToRecycleBin() const override { return true; }
  bool SupportsUpdateWithOriginalCompMethod() const override { return true; }
  bool SupportsAddExclusive() const override { return true; }
  bool SupportsAddFileListOnly() const override { return true; }
  bool SupportsAddEditComment() const override { return true; }
  bool SupportsDeleteFiles() const override { return true; }
  bool SupportsDeleteNewArchiveName() const override { return true; }
  bool SupportsDeleteTouchTime() const override { return true; }
  bool SupportsDeleteFilespecOptions() const override { return true; }
  bool SupportsDeleteExcludeFilespecs() const override { return true; }
  bool SupportsRenameFiles() const override { return true; }
  bool SupportsRenameNewArchiveName() const override { return true; }
  bool SupportsUseUtf8Names() const override { return true; }
  bool SupportsExtractFiles() const override { return true; }
  bool SupportsExtractExcludeFilespec() const override { return true; }
  bool SupportsExtractStripPath() const override { return true; }
  bool SupportsExtractLowercaseNames() const override { return true; }
  bool SupportsExtractNoPath() const override { return true; }
  bool SupportsExtractOverwriteNone() const override { return true; }
  bool SupportsExtractOverwriteAll() const override { return true; }
  bool SupportsExtractCaseInsensitive() const override { return true; }
  bool SupportsExtractOnlyNewer() const override { return true; }
  bool SupportsExtractConvertSpaces() const override { return true; }
  bool SupportsExtractVolumeLabels() const override { return true; }
  bool SupportsExtractUpdate() const override { return true; }
  bool SupportsExtractProcessAllFiles() const override { return true; }
  bool SupportsExtractRestoreHRSAttr() const override { return true; }
  bool SupportsExtractCFlag() const override { return true; }
  bool SupportsExtractMatchEntireFilespec() const override { return true; }
  bool SupportsExtractUseExtendedTimes() const override { return true; }
  bool SupportsExtractInMemoryExtraction() const override { return true; }
  bool SupportsExtractTranslate() const override { return true; }
  bool SupportsExtractFileListOnly() const override { return true; }
  bool SupportsExtractJpegMetadata() const override { return true; }
  bool SupportsExtractPassword() const override { return true; }
  bool SupportsExtractTarget() const override { return true; }
  bool SupportsTestArchive() const override { return true; }
  // The option is ignored, so even a value outside the enumeration is answered with true; a caller
  // cannot use this query to validate an option.
  bool SupportsTestArchiveOption(QvTestOption) const override { return true; }
  bool SupportsTestArchiveExtOptions() const override { return true; }
  bool SupportsFixArchive() const override { return true; }
  bool SupportsFixBrokenName() const override { return true; }
  bool SupportsFixPassword() const override { return true; }
  // Unlike the add and encrypt queries, this one does not look at the method: "none" and the
  // unused enumerators also get true.
  bool SupportsFixEncryptionMethodOption(QvEncryptionMethodOption) const override { return true; }
  bool SupportsSplitArchive() const override { return true; }
  bool SupportsSplitArchiveName() const override { return true; }
  bool SupportsSplitSplitOption() const override { return true; }
  bool SupportsSplitSize() const override { return true; }
  bool SupportsEncryptArchive() const override { return true; }
  bool SupportsEncryptArchiveWithResults() const override { return true; }
  bool SupportsEncryptArchiveTempPath() const override { return true; }
  bool SupportsEncryptArchivePassword() const override { return true; }
  // Differs from the add query in one value: kQvEncOptNone is refused here, because encrypting an
  // existing archive with no encryption is not an operation. The two lists are separate, so a new
  // method has to be entered in both. The parameter is a const reference, unlike the by-value one
  // of the add query; override makes the compiler reject a signature that differs from the base
  // class.
  bool SupportsEncryptArchiveMethodOption(QvEncryptionMethodOption const& o) const override {
    return o == kQvEncOptZip20 || o == kQvEncOptAes128 || o == kQvEncOptAes256;
  }
  bool SupportsEncryptNewArchiveName() const override { return true; }
  bool SupportsSetArchiveComment() const override { return true; }
  bool SupportsGetArchiveComment() const override { return true; }
  bool SupportsSetFileComment() const override { return true; }
  bool SupportsGetFileComment() const override { return true; }
  bool SupportsSetFileCommentOptions() const override { return true; }
  bool SupportsSetFileCommentNewArchiveName() const override { return true; }
  bool SupportsSetArchiveCommentOptions() const override { return true; }
  bool SupportsSetArchiveCommentNewArchiveName() const override { return true; }
  // This covers members that stand for another member's data; the loader links each such reference
  // to its referent by index.
  bool SupportsDuplicateFileReferences() const override { return true; }
};

}  // namespace QvArcLib
