// Copies the selected members of an open archive into a new archive of a chosen format (Zip, Zipx,
// LHA), optionally shrinking the pictures among them, keeping only the files that pass a named filter,
// and encrypting everything with a new password. Without a new password each member that was
// encrypted keeps its password and kind of encryption. The members are extracted into a private
// "qvConvert.XXXXXX" folder; the new archive is written into a pending file beside the target (made
// first, so an unwritable folder fails at once) and renamed over the target once complete; only then
// does it open in a window of its own. The source stays open and unchanged. A failed extraction ends
// the run with its alert; a filter that leaves nothing alerts and writes nothing.
#pragma once

#include "core/documents/NewArchiveOperation.h"
#include "core/documents/QXZipEntry.h"

namespace quova {

class QXConvertOperation : public NewArchiveOperation {
 public:
  explicit QXConvertOperation(QXZipArchive* archive) : NewArchiveOperation(archive) {}

  // 0 leaves the pictures as they are; another option is the resize's quality.
  void setSelectedResizeOption(int option) { resizeOption_ = option; }
  int selectedResizeOption() const { return resizeOption_; }
  void setSelectedFiles(const EntryList& files) { selectedFiles_ = files; }
  EntryList selectedFiles() const { return selectedFiles_; }
  void setTheNewPassword(const QString& password) { newPassword_ = password; }
  QString theNewPassword() const { return newPassword_; }
  // The index of a named filter of the user default "Filter"; -1 for none.
  void setSelectFilterIndex(qint64 index) { filterIndex_ = index; }
  qint64 selectFilterIndex() const { return filterIndex_; }
  // The selection is the whole archive: the filter takes or leaves every member (otherwise a selected
  // file is taken as chosen, and only the files in selected folders are filtered).
  void setWholeArchive(bool whole) { wholeArchive_ = whole; }
  // Opens the new archive once it is complete (main thread); by default the document controller of the
  // source opens it in a window.
  void setOpenNewArchive(std::function<void(const QString& path)> open) { open_ = std::move(open); }

  static AlertRequest nothingToDoAlert(const QString& archiveName);

 protected:
  void operateOnArchive(QXZipArchive* archive) override;
  void afterOperateOnArchive(QXZipArchive* archive) override;
  int64_t scaledProgress(int64_t percent) const override;
  QString extractedPath(const QString& member) const override;

 private:
  QString newPassword_;
  int resizeOption_ = 0;
  EntryList selectedFiles_;
  qint64 filterIndex_ = -1;
  bool wholeArchive_ = false;
  std::function<void(const QString&)> open_;
  std::atomic<int> stage_{0};
  // The parent folder of each selected entry, stripped from its members' paths by the extraction.
  QStringList strippedParents_;
  QStringList selectedPaths_;
};

}  // namespace quova
