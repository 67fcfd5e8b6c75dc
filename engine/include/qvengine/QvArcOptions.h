// The option containers of the archive operations: QvArcAddOptions (add, move, update, freshen),
// QvArcDeleteOptions, QvArcRenameOptions, QvArcExtractOptions (extract and password check),
// QvArcTestOptions and QvArcEncryptOptions. Each property is stored by QvDynamicContainer and applied
// to the format's own option object only when the operation runs; an option the format does not
// support (see QvArcSupportInfo) makes that operation answer false with code 1. Lists of files are kept
// in the order given and applied after the properties. Reading an unset property answers false, 0 or
// nullopt. Not locked.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "qvengine/QvDynamicContainer.h"
#include "qvengine/QvExport.h"

// Extract and password-check options. A path holding "*" or "?" is applied as a pattern.
class QV_EXPORT QvArcExtractOptions : public QvDynamicContainer {
 public:
  const std::vector<QvOptionProperty>& dynamicTable() const override;

  // Each getter answers the stored value (unset: false, 0 or nullopt); each setter stores the value
  // for the next operation, nullopt removing it. Nothing is checked until the operation runs.
  bool lowercaseNames() const { return boolOption("lowercaseNames"); }
  void setLowercaseNames(bool v) { setBoolOption("lowercaseNames", v); }
  bool noPath() const { return boolOption("noPath"); }
  void setNoPath(bool v) { setBoolOption("noPath", v); }
  bool overwriteNone() const { return boolOption("overwriteNone"); }
  void setOverwriteNone(bool v) { setBoolOption("overwriteNone", v); }
  bool overwriteAll() const { return boolOption("overwriteAll"); }
  void setOverwriteAll(bool v) { setBoolOption("overwriteAll", v); }
  bool caseInsensitive() const { return boolOption("caseInsensitive"); }
  void setCaseInsensitive(bool v) { setBoolOption("caseInsensitive", v); }
  bool onlyNewer() const { return boolOption("onlyNewer"); }
  void setOnlyNewer(bool v) { setBoolOption("onlyNewer", v); }
  bool convertSpaces() const { return boolOption("convertSpaces"); }
  void setConvertSpaces(bool v) { setBoolOption("convertSpaces", v); }
  bool volumeLabels() const { return boolOption("volumeLabels"); }
  void setVolumeLabels(bool v) { setBoolOption("volumeLabels", v); }
  bool update() const { return boolOption("update"); }
  void setUpdate(bool v) { setBoolOption("update", v); }
  bool processAllFiles() const { return boolOption("processAllFiles"); }
  void setProcessAllFiles(bool v) { setBoolOption("processAllFiles", v); }
  bool restoreHRSAttr() const { return boolOption("restoreHRSAttr"); }
  void setRestoreHRSAttr(bool v) { setBoolOption("restoreHRSAttr", v); }
  bool cFlag() const { return boolOption("cFlag"); }
  void setCFlag(bool v) { setBoolOption("cFlag", v); }
  bool matchEntireFilespec() const { return boolOption("matchEntireFilespec"); }
  void setMatchEntireFilespec(bool v) { setBoolOption("matchEntireFilespec", v); }
  bool useExtendedTimes() const { return boolOption("useExtendedTimes"); }
  void setUseExtendedTimes(bool v) { setBoolOption("useExtendedTimes", v); }
  bool inMemoryExtraction() const { return boolOption("inMemoryExtraction"); }
  void setInMemoryExtraction(bool v) { setBoolOption("inMemoryExtraction", v); }
  bool translate() const { return boolOption("translate"); }
  void setTranslate(bool v) { setBoolOption("translate", v); }
  bool crLfConversion() const { return boolOption("crLfConversion"); }
  void setCrLfConversion(bool v) { setBoolOption("crLfConversion", v); }
  std::optional<std::string> encryptionPassword() const { return stringOption("encryptionPassword"); }
  void setEncryptionPassword(const std::optional<std::string>& v) { setStringOption("encryptionPassword", v); }
  std::optional<std::string> extractTo() const { return stringOption("extractTo"); }
  void setExtractTo(const std::optional<std::string>& v) { setStringOption("extractTo", v); }

  // Extracts the member (or pattern) path; strip drops that many leading characters of stored paths.
  void includeFile(const std::string& path) { includes_.push_back({path, std::nullopt}); }
  void includeFile(const std::string& path, int strip) { includes_.push_back({path, strip}); }
  // Leaves the member (or pattern) out.
  void excludeFile(const std::string& path) { excludes_.push_back(path); }

  struct Include {
    std::string path;
    std::optional<int> stripPath;
  };
  const std::vector<Include>& includeFiles() const { return includes_; }
  const std::vector<std::string>& excludeFiles() const { return excludes_; }

 private:
  std::vector<Include> includes_;
  std::vector<std::string> excludes_;
};

// Add, move, update and freshen options. compressionMethod and encryptionMethodOption take the values
// listed in QvArcSupportInfo.h.
class QV_EXPORT QvArcAddOptions : public QvDynamicContainer {
 public:
  const std::vector<QvOptionProperty>& dynamicTable() const override;

  // Each getter answers the stored value (unset: false, 0 or nullopt); each setter stores the value
  // for the next operation, nullopt removing it. Nothing is checked until the operation runs.
  int compressionMethod() const { return intOption("compressionMethod"); }
  void setCompressionMethod(int v) { setIntOption("compressionMethod", v); }
  int compressionLevel() const { return intOption("compressionLevel"); }
  void setCompressionLevel(int v) { setIntOption("compressionLevel", v); }
  bool useDosNames() const { return boolOption("useDosNames"); }
  void setDosNames(bool v) { setBoolOption("useDosNames", v); }
  bool spanning() const { return boolOption("spanning"); }
  void setSpanning(bool v) { setBoolOption("spanning", v); }
  bool includeHiddenSystem() const { return boolOption("includeHiddenSystem"); }
  void setIncludeHiddenSystem(bool v) { setBoolOption("includeHiddenSystem", v); }
  bool clearHRSAttr() const { return boolOption("clearHRSAttr"); }
  void setClearHRSAttr(bool v) { setBoolOption("clearHRSAttr", v); }
  bool archiveAttrOnly() const { return boolOption("archiveAttrOnly"); }
  void setArchiveAttrOnly(bool v) { setBoolOption("archiveAttrOnly", v); }
  bool moveFilesToRecycleBin() const { return boolOption("moveFilesToRecycleBin"); }
  void setMoveFilesToRecycleBin(bool v) { setBoolOption("moveFilesToRecycleBin", v); }
  bool resetArchiveAttr() const { return boolOption("resetArchiveAttr"); }
  void setResetArchiveAttr(bool v) { setBoolOption("resetArchiveAttr", v); }
  bool storeExtendedTimes() const { return boolOption("storeExtendedTimes"); }
  void setStoreExtendedTimes(bool v) { setBoolOption("storeExtendedTimes", v); }
  bool storeUnicodeFilenames() const { return boolOption("storeUnicodeFilenames"); }
  void setStoreUnicodeFilenames(bool v) { setBoolOption("storeUnicodeFilenames", v); }
  std::optional<QvDate> timeBefore() const { return dateOption("timeBefore"); }
  void setTimeBefore(const std::optional<QvDate>& v) { setDateOption("timeBefore", v); }
  std::optional<QvDate> timeAfter() const { return dateOption("timeAfter"); }
  void setTimeAfter(const std::optional<QvDate>& v) { setDateOption("timeAfter", v); }
  int encryptionMethodOption() const { return intOption("encryptionMethodOption"); }
  void setEncryptionMethodOption(int v) { setIntOption("encryptionMethodOption", v); }
  std::optional<std::string> encryptionPassword() const { return stringOption("encryptionPassword"); }
  void setEncryptionPassword(const std::optional<std::string>& v) { setStringOption("encryptionPassword", v); }
  std::optional<QvDate> touchTime() const { return dateOption("touchTime"); }
  void setTouchTime(const std::optional<QvDate>& v) { setDateOption("touchTime", v); }
  bool duplicateReferences() const { return boolOption("duplicateReferences"); }
  void setDuplicateReferences(bool v) { setBoolOption("duplicateReferences", v); }

  // Adds path (file, folder or pattern); stored names are relative to folder (nullopt: empty base).
  void includeFile(const std::string& path, const std::optional<std::string>& folder, bool recurse) {
    includes_.push_back({path, folder.value_or(std::string()), recurse});
  }
  void excludeFile(const std::string& path, bool recurse) { excludes_.push_back({path, std::string(), recurse}); }

  struct Filespec {
    std::string fullpath;
    std::string basepath;
    bool recurse;
  };
  const std::vector<Filespec>& includeFiles() const { return includes_; }
  const std::vector<Filespec>& excludeFiles() const { return excludes_; }

 private:
  std::vector<Filespec> includes_;
  std::vector<Filespec> excludes_;
};

// Delete options: member names or patterns to remove and to keep.
class QV_EXPORT QvArcDeleteOptions : public QvDynamicContainer {
 public:
  void includeFile(const std::string& path, bool recurse) { includes_.push_back({path, recurse}); }
  void excludeFile(const std::string& path, bool recurse) { excludes_.push_back({path, recurse}); }

  struct Filespec {
    std::string path;
    bool recurse;
  };
  const std::vector<Filespec>& includeFiles() const { return includes_; }
  const std::vector<Filespec>& excludeFiles() const { return excludes_; }

 private:
  std::vector<Filespec> includes_;
  std::vector<Filespec> excludes_;
};

// Rename options: pairs of old and new member names (nullopt: a null name). stripPath is kept for the
// caller; the engine's rename takes the names as they are.
class QV_EXPORT QvArcRenameOptions : public QvDynamicContainer {
 public:
  void addRenameFile(const std::optional<std::string>& path, const std::optional<std::string>& newPath,
                     bool stripPath) {
    renames_.push_back({path, newPath, stripPath});
  }

  struct Rename {
    std::optional<std::string> path;
    std::optional<std::string> newPath;
    bool stripPath;
  };
  const std::vector<Rename>& renameFiles() const { return renames_; }

 private:
  std::vector<Rename> renames_;
};

// Test options: the password (set with setEncryptionPassword) and the test option (1 test, 2 test with
// the record-by-record report).
class QV_EXPORT QvArcTestOptions : public QvDynamicContainer {
 public:
  const std::vector<QvOptionProperty>& dynamicTable() const override;

  // Each getter answers the stored value (unset: false, 0 or nullopt); each setter stores the value
  // for the next operation, nullopt removing it. Nothing is checked until the operation runs.
  std::optional<std::string> password() const { return stringOption("password"); }
  void setEncryptionPassword(const std::optional<std::string>& v) { setStringOption("password", v); }
  int testOption() const { return intOption("testOption"); }
  void setTestOption(int v) { setIntOption("testOption", v); }
};

// Options to encrypt an archive's members. The engine always works in the system temporary folder,
// whatever tempPath holds.
class QV_EXPORT QvArcEncryptOptions : public QvDynamicContainer {
 public:
  const std::vector<QvOptionProperty>& dynamicTable() const override;

  // Each getter answers the stored value (unset: false, 0 or nullopt); each setter stores the value
  // for the next operation, nullopt removing it. Nothing is checked until the operation runs.
  std::optional<std::string> tempPath() const { return stringOption("tempPath"); }
  void setTempPath(const std::optional<std::string>& v) { setStringOption("tempPath", v); }
  std::optional<std::string> password() const { return stringOption("password"); }
  void setPassword(const std::optional<std::string>& v) { setStringOption("password", v); }
  int encryptionMethod() const { return intOption("encryptionMethod"); }
  void setEncryptionMethod(int v) { setIntOption("encryptionMethod", v); }
};
