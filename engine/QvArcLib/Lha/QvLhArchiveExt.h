// QvLhArchiveExt: the LhArchive an LHA archive object works through. Its hooks route the library's
// messages, progress, abort questions, pre-add notices and Trash requests to the archive object's
// callback wrappers, choosing texts and the progress rule by the object's running operation.
#pragma once

#include "QvArcLib/Lha/LhArchive.h"

namespace QvArcLib {

class QvLhaFile;

class QvLhArchiveExt : public LhArchive {
 public:
  QvLhArchiveExt(const std::string& name, QvLhaFile& file) : LhArchive(name), file_(&file) {}
  ~QvLhArchiveExt() override { file_ = nullptr; }

  void MessageLog(LhErrorLevel level, LhError code, const std::string& text, const std::string& a1,
                  const std::string& a2) override;
  bool CheckAbort() override;
  bool StartIndicator(const std::string& name, uint64_t size, const char* verb) override;
  bool ProgressIndicator(uint64_t bytes) override;
  bool PreAddNotification(const std::string& name) override;
  bool MoveToRecycle(const std::string& name, bool folder) override;

 private:
  QvLhaFile& File() const;
  QvLhaFile* file_;
};

}  // namespace QvArcLib
