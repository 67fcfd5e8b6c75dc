// The capability answers of LHA archives: the read-only formats' extraction options, testing (kinds 0
// and 1), adding, moving, updating and freshening with their filespec, level, store, temporary-folder,
// new-name, exclude, attribute, Trash and exclusive options, and deleting with its own.
#pragma once

#include "QvArcLib/ReadOnly/QvReadOnlySupportInfo.h"

namespace QvArcLib {

class QvLhaSupportInfo : public QvReadOnlySupportInfo {
 public:
  bool SupportsAddFiles() const override { return true; }
  bool SupportsMoveFiles() const override { return true; }
  bool SupportsUpdateFiles() const override { return true; }
  bool SupportsFreshenFiles() const override { return true; }
  bool SupportsFilespecOptions() const override { return true; }
  bool SupportsAddCompressionMethodOption(QvCompressionMethodOption m) const override {
    return m == kQvCompDefault || m == kQvCompBest || m == kQvCompStore;
  }
  bool SupportsAddCompressionLevel(int level) const override { return level >= 0 && level <= 9; }
  bool SupportsAddTempPath() const override { return true; }
  bool SupportsAddNewArchiveName() const override { return true; }
  bool SupportsAddExcludeFilespecs() const override { return true; }
  bool SupportsAddIncludeHiddenSystem() const override { return true; }
  bool SupportsAddArchiveAttrOnly() const override { return true; }
  bool SupportsAddResetArchiveAttr() const override { return true; }
  bool SupportsAddMoveFilesToRecycleBin() const override { return true; }
  bool SupportsAddExclusive() const override { return true; }
  bool SupportsDeleteFiles() const override { return true; }
  bool SupportsDeleteNewArchiveName() const override { return true; }
  bool SupportsDeleteFilespecOptions() const override { return true; }
  bool SupportsDeleteExcludeFilespecs() const override { return true; }
  bool SupportsDeleteTempPath() const override { return true; }
  bool SupportsTestArchive() const override { return true; }
  bool SupportsTestArchiveOption(QvTestOption kind) const override { return kind == 0 || kind == 1; }
};

}  // namespace QvArcLib
