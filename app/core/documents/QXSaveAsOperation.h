// Saves an open archive under a new name in another format (Zip, Zipx, LHA). The engine converts
// nothing, so the whole archive is extracted into a private "qvSaveAs.XXXXXX" folder and added into a
// new archive of the chosen type, encrypted members again with their own password and method. The new
// archive is written into a pending file beside the target, made before anything else (an unwritable
// folder fails at once), and renamed over the target only after the last add succeeded: any failure
// leaves the old file, the source window and the archive as they were. A failed extraction ends the
// run with its alert. Into a format without encryption, a source with encrypted members is first asked
// about. Then, in save-only mode, the completion block runs; otherwise the new archive opens in a
// window of its own, the completion block runs and the source document closes.
#pragma once

#include "core/documents/NewArchiveOperation.h"

namespace quova {

class QXSaveAsOperation : public NewArchiveOperation {
 public:
  explicit QXSaveAsOperation(QXZipArchive* archive) : NewArchiveOperation(archive) {}

  void setSaveOnly(bool saveOnly) { saveOnly_ = saveOnly; }
  bool saveOnly() const { return saveOnly_; }
  // Runs on the main thread once the new archive is complete (and open, unless in save-only mode).
  void setOnCompleteBlock(std::function<void()> block) { onComplete_ = std::move(block); }
  // Where the extraction went (removed as the run ends; after a success, on a thread of its own).
  QString archiveWideExtractTo() const { return extractTo_; }

  // The question asked before an archive with encrypted members goes into a format without encryption;
  // its second button (the default) cancels.
  static AlertRequest withoutEncryptionQuestion(const QString& archiveName, const QString& formatName);
  // "LHA" for "lha"; the upper-cased extension otherwise.
  static QString formatName(const QString& extension);
  static bool formatHasEncryption(const QString& extension) { return extension != "lha"; }

 protected:
  void operateOnArchive(QXZipArchive* archive) override;
  void afterOperateOnArchive(QXZipArchive* archive) override;
  int64_t scaledProgress(int64_t percent) const override;

 private:
  bool saveOnly_ = false;
  std::function<void()> onComplete_;
  QString extractTo_;
  std::atomic<int> stage_{0};
};

}  // namespace quova
