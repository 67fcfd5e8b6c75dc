// QvArcSupportInfo: what the format of one archive object can do. Each query answers the format's own
// capability object unchanged; the object interface's option containers are only worth filling with
// what these queries grant (an operation refuses any other option with code 1). The int arguments are
// the engine's option values: a compression method option (1 best, 2 store, 3 bzip2, 4 Deflate,
// 5 Deflate64, 7 LZMA, 8 PPMd, 10 xz, 12 Zstandard ...), a compression level (0 to 9), or an encryption
// method option (0 Zip 2.0, 2 none, 3 AES-128, 5 AES-256). Queries never fail; an object without a
// format answers false to all of them. Not locked: use it on one thread at a time.
#pragma once

#include <memory>

#include "qvengine/QvExport.h"

namespace QvArcLib {
class QvArcSupportInfo;
}

class QV_EXPORT QvArcSupportInfo {
 public:
  // Shares the format's capability object (null: every query answers false).
  explicit QvArcSupportInfo(std::shared_ptr<QvArcLib::QvArcSupportInfo> core);
  ~QvArcSupportInfo();

  bool supportsAddFiles() const;
  bool supportsMoveFiles() const;
  bool supportsUpdateFiles() const;
  bool supportsFreshenFiles() const;
  bool supportsFilespecOptions() const;
  bool supportsAddCompressionMethodOption(int value) const;
  bool supportsAddCompressionLevel(int value) const;
  bool supportsAddTempPath() const;
  bool supportsAddExcludeFilespecs() const;
  bool supportsAddSpanning() const;
  bool supportsAddIncludeHiddenSystem() const;
  bool supportsAddArchiveAttrOnly() const;
  bool supportsAddResetArchiveAttr() const;
  bool supportsAddStoreExtendedTimes() const;
  bool supportsAddStoreUnicodeFilenames() const;
  bool supportsAddVolumeLabel() const;
  bool supportsAddTimeBefore() const;
  bool supportsAddTimeAfter() const;
  bool supportsAddEncryptionMethodOption(int value) const;
  bool supportsAddEncryptionPassword() const;
  bool supportsAddArchiveDate() const;
  bool supportsAddSplitOptions() const;
  bool supportsAddTouchTime() const;
  bool supportsDeleteFiles() const;
  bool supportsDeleteFilespecOptions() const;
  bool supportsDeleteExcludeFilespecs() const;
  bool supportsDeleteTempPath() const;
  bool supportsRenameFiles() const;
  bool supportsUseUtf8Names() const;
  bool supportsExtractFiles() const;
  bool supportsExtractExcludeFilespec() const;
  bool supportsExtractOverwriteNone() const;
  bool supportsExtractOverwriteAll() const;
  bool supportsExtractCaseInsensitive() const;
  bool supportsExtractOnlyNewer() const;
  bool supportsExtractConvertSpaces() const;
  bool supportsExtractVolumeLabels() const;
  bool supportsExtractUpdate() const;
  bool supportsExtractProcessAllFiles() const;
  bool supportsExtractMatchEntireFilespec() const;
  bool supportsExtractUseExtendedTimes() const;
  bool supportsExtractInMemoryExtraction() const;
  bool supportsExtractPassword() const;
  bool supportsExtractTarget() const;
  bool supportsSplitArchive() const;
  bool supportsSplitArchiveName() const;
  bool supportsSplitSplitOption() const;
  bool supportsEncryptArchive() const;
  bool supportsEncryptArchiveTempPath() const;
  bool supportsEncryptArchivePassword() const;
  bool supportsEncryptArchiveMethodOption(int value) const;
  bool supportsAddArchiveComment() const;
  bool supportsGetArchiveComment() const;
  bool supportsAddFileComment() const;
  bool supportsGetFileComment() const;

  // Whether the format stores empty folders (false for LHA archives); kept here, not asked of the format.
  bool supportsStoringEmptyFolders() const { return storing_empty_folders_; }
  void setSupportsStoringEmptyFolders(bool value) { storing_empty_folders_ = value; }

 private:
  std::shared_ptr<QvArcLib::QvArcSupportInfo> core_;
  bool storing_empty_folders_ = true;
};
