// The capability object of the object interface: each query forwards to the format's capability object.
#include "qvengine/QvArcSupportInfo.h"

#include <utility>

#include "QvArcLib/Core/QvArcSupportInfo.h"

// Answers what an archive format can do by asking the engine's capability object, which it holds
// through a shared pointer. Each query follows the same path: a null check on core_, then one
// engine call whose result is returned as it is. Nothing is cached, so each question reaches the
// engine again. An object built on a null pointer is valid and answers false throughout, which
// callers cannot tell from a format that lacks the feature. The constructor takes its pointer by
// value and moves it in, avoiding a second reference count change.
QvArcSupportInfo::QvArcSupportInfo(std::shared_ptr<QvArcLib::QvArcSupportInfo> core) : core_(std::move(core)) {}
// Releases one share of the engine object, which lives on while another holder keeps it.
QvArcSupportInfo::~QvArcSupportInfo() = default;

// The null check must stay on the left: && stops there, so core_ is not dereferenced when it is
// empty. The queries below rely on the same order.
bool QvArcSupportInfo::supportsAddFiles() const { return core_ != nullptr && core_->SupportsAddFiles(); }
bool QvArcSupportInfo::supportsMoveFiles() const { return core_ != nullptr && core_->SupportsMoveFiles(); }
bool QvArcSupportInfo::supportsUpdateFiles() const { return core_ != nullptr && core_->SupportsUpdateFiles(); }
bool QvArcSupportInfo::supportsFreshenFiles() const { return core_ != nullptr && core_->SupportsFreshenFiles(); }
bool QvArcSupportInfo::supportsFilespecOptions() const { return core_ != nullptr && core_->SupportsFilespecOptions(); }
bool QvArcSupportInfo::supportsAddCompressionMethodOption(int value) const {
  // The caller's int is cast to the engine's enum with no range check, so a number that names no
  // enumerator is passed on and the engine decides the answer.
  return core_ != nullptr &&
         core_->SupportsAddCompressionMethodOption(static_cast<QvArcLib::QvCompressionMethodOption>(value));
}
bool QvArcSupportInfo::supportsAddCompressionLevel(int value) const {
  // The level goes through as a plain int, with no enum in between. The answer is for this one
  // value, so finding the usable levels means asking once for each.
  return core_ != nullptr && core_->SupportsAddCompressionLevel(value);
}
bool QvArcSupportInfo::supportsAddTempPath() const { return core_ != nullptr && core_->SupportsAddTempPath(); }
bool QvArcSupportInfo::supportsAddExcludeFilespecs() const {
  return core_ != nullptr && core_->SupportsAddExcludeFilespecs();
}
bool QvArcSupportInfo::supportsAddSpanning() const { return core_ != nullptr && core_->SupportsAddSpanning(); }
bool QvArcSupportInfo::supportsAddIncludeHiddenSystem() const {
  return core_ != nullptr && core_->SupportsAddIncludeHiddenSystem();
}
bool QvArcSupportInfo::supportsAddArchiveAttrOnly() const {
  return core_ != nullptr && core_->SupportsAddArchiveAttrOnly();
}
bool QvArcSupportInfo::supportsAddResetArchiveAttr() const {
  return core_ != nullptr && core_->SupportsAddResetArchiveAttr();
}
bool QvArcSupportInfo::supportsAddStoreExtendedTimes() const {
  return core_ != nullptr && core_->SupportsAddStoreExtendedTimes();
}
bool QvArcSupportInfo::supportsAddStoreUnicodeFilenames() const {
  return core_ != nullptr && core_->SupportsAddStoreUnicodeFilenames();
}
bool QvArcSupportInfo::supportsAddVolumeLabel() const { return core_ != nullptr && core_->SupportsAddVolumeLabel(); }
bool QvArcSupportInfo::supportsAddTimeBefore() const { return core_ != nullptr && core_->SupportsAddTimeBefore(); }
bool QvArcSupportInfo::supportsAddTimeAfter() const { return core_ != nullptr && core_->SupportsAddTimeAfter(); }
bool QvArcSupportInfo::supportsAddEncryptionMethodOption(int value) const {
  // The answer is about adding files with this method; encrypting an existing archive has its own
  // query, supportsEncryptArchiveMethodOption, and the two go to different engine calls.
  return core_ != nullptr &&
         core_->SupportsAddEncryptionMethodOption(static_cast<QvArcLib::QvEncryptionMethodOption>(value));
}
bool QvArcSupportInfo::supportsAddEncryptionPassword() const {
  return core_ != nullptr && core_->SupportsAddEncryptionPassword();
}
bool QvArcSupportInfo::supportsAddArchiveDate() const { return core_ != nullptr && core_->SupportsAddArchiveDate(); }
bool QvArcSupportInfo::supportsAddSplitOptions() const { return core_ != nullptr && core_->SupportsAddSplitOptions(); }
bool QvArcSupportInfo::supportsAddTouchTime() const { return core_ != nullptr && core_->SupportsAddTouchTime(); }
bool QvArcSupportInfo::supportsDeleteFiles() const { return core_ != nullptr && core_->SupportsDeleteFiles(); }
// Deleting has its own filespec, exclude and temporary path queries, so an answer from the add
// group must not be reused for it.
bool QvArcSupportInfo::supportsDeleteFilespecOptions() const {
  return core_ != nullptr && core_->SupportsDeleteFilespecOptions();
}
bool QvArcSupportInfo::supportsDeleteExcludeFilespecs() const {
  return core_ != nullptr && core_->SupportsDeleteExcludeFilespecs();
}
bool QvArcSupportInfo::supportsDeleteTempPath() const { return core_ != nullptr && core_->SupportsDeleteTempPath(); }
bool QvArcSupportInfo::supportsRenameFiles() const { return core_ != nullptr && core_->SupportsRenameFiles(); }
bool QvArcSupportInfo::supportsUseUtf8Names() const { return core_ != nullptr && core_->SupportsUseUtf8Names(); }
bool QvArcSupportInfo::supportsExtractFiles() const { return core_ != nullptr && core_->SupportsExtractFiles(); }
// Singular here and in the engine call, while the add and delete counterparts end in "Filespecs".
bool QvArcSupportInfo::supportsExtractExcludeFilespec() const {
  return core_ != nullptr && core_->SupportsExtractExcludeFilespec();
}
// Overwriting none and overwriting all are two independent questions; a false here does not imply
// a true from the next one.
bool QvArcSupportInfo::supportsExtractOverwriteNone() const {
  return core_ != nullptr && core_->SupportsExtractOverwriteNone();
}
bool QvArcSupportInfo::supportsExtractOverwriteAll() const {
  return core_ != nullptr && core_->SupportsExtractOverwriteAll();
}
bool QvArcSupportInfo::supportsExtractCaseInsensitive() const {
  return core_ != nullptr && core_->SupportsExtractCaseInsensitive();
}
bool QvArcSupportInfo::supportsExtractOnlyNewer() const {
  return core_ != nullptr && core_->SupportsExtractOnlyNewer();
}
bool QvArcSupportInfo::supportsExtractConvertSpaces() const {
  return core_ != nullptr && core_->SupportsExtractConvertSpaces();
}
bool QvArcSupportInfo::supportsExtractVolumeLabels() const {
  return core_ != nullptr && core_->SupportsExtractVolumeLabels();
}
bool QvArcSupportInfo::supportsExtractUpdate() const { return core_ != nullptr && core_->SupportsExtractUpdate(); }
bool QvArcSupportInfo::supportsExtractProcessAllFiles() const {
  return core_ != nullptr && core_->SupportsExtractProcessAllFiles();
}
bool QvArcSupportInfo::supportsExtractMatchEntireFilespec() const {
  return core_ != nullptr && core_->SupportsExtractMatchEntireFilespec();
}
bool QvArcSupportInfo::supportsExtractUseExtendedTimes() const {
  return core_ != nullptr && core_->SupportsExtractUseExtendedTimes();
}
bool QvArcSupportInfo::supportsExtractInMemoryExtraction() const {
  return core_ != nullptr && core_->SupportsExtractInMemoryExtraction();
}
bool QvArcSupportInfo::supportsExtractPassword() const { return core_ != nullptr && core_->SupportsExtractPassword(); }
bool QvArcSupportInfo::supportsExtractTarget() const { return core_ != nullptr && core_->SupportsExtractTarget(); }
bool QvArcSupportInfo::supportsSplitArchive() const { return core_ != nullptr && core_->SupportsSplitArchive(); }
// Asked of the engine separately from supportsSplitArchive; this class does not combine the two
// answers.
bool QvArcSupportInfo::supportsSplitArchiveName() const {
  return core_ != nullptr && core_->SupportsSplitArchiveName();
}
bool QvArcSupportInfo::supportsSplitSplitOption() const {
  return core_ != nullptr && core_->SupportsSplitSplitOption();
}
bool QvArcSupportInfo::supportsEncryptArchive() const { return core_ != nullptr && core_->SupportsEncryptArchive(); }
bool QvArcSupportInfo::supportsEncryptArchiveTempPath() const {
  return core_ != nullptr && core_->SupportsEncryptArchiveTempPath();
}
bool QvArcSupportInfo::supportsEncryptArchivePassword() const {
  return core_ != nullptr && core_->SupportsEncryptArchivePassword();
}
bool QvArcSupportInfo::supportsEncryptArchiveMethodOption(int value) const {
  // The cast touches only the argument, so it can come before the null check on core_.
  const auto v = static_cast<QvArcLib::QvEncryptionMethodOption>(value);
  return core_ != nullptr && core_->SupportsEncryptArchiveMethodOption(v);
}
bool QvArcSupportInfo::supportsAddArchiveComment() const {
  // The engine calls this Set, not Add: the public name and the engine name differ here, so a
  // search for SupportsAddArchiveComment finds nothing in this class.
  return core_ != nullptr && core_->SupportsSetArchiveComment();
}
bool QvArcSupportInfo::supportsGetArchiveComment() const {
  return core_ != nullptr && core_->SupportsGetArchiveComment();
}
// Forwards to the engine's Set query in the same way as the archive comment. Reading a comment is
// a separate question, so a format may answer true to one and false to the other.
bool QvArcSupportInfo::supportsAddFileComment() const { return core_ != nullptr && core_->SupportsSetFileComment(); }
bool QvArcSupportInfo::supportsGetFileComment() const { return core_ != nullptr && core_->SupportsGetFileComment(); }
