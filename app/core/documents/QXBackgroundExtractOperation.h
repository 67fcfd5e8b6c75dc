// The base of every operation that takes single entries out to temporary folders to look at them
// (open, previews). It never uses the document's engine object: it makes a second engine object for
// the same file, loads it (asking for the password) and extracts each wanted entry on its own into a
// "qvQL.XXXXXX" folder of the private temporary directory, telling the subclass each outcome through
// hooks. When the engine finds nothing to load in an entry (message 693), the archive is reloaded and
// the entry tried once more. Cancelling aborts the running extraction except for 7z archives, whose
// extraction is left to finish. Every path made below a temporary folder comes from the member's safe
// path, so a stored name that climbs with ".." makes nothing outside it.
#pragma once

#include <QFileInfo>

#include "core/documents/QXExtractEntry.h"
#include "core/documents/QXZipOperation.h"

namespace quova {

class QXBackgroundExtractOperation : public QXZipOperation {
 public:
  explicit QXBackgroundExtractOperation(QXZipArchive* archive);
  ~QXBackgroundExtractOperation() override;

  // Hooks.
  virtual ExtractEntryList filesToExtract() { return {}; }
  virtual bool useNoPath() const { return true; }
  virtual bool useArchiveWideExtractTo() const { return false; }
  virtual void didExtractFileFromEntry(const ExtractEntryPtr&) {}
  virtual void extractionFailedForEntry(const ExtractEntryPtr& entry, const QvErrorRef& error);

  bool loadFiles();
  bool extractTemporaryFiles();
  void extractEntry(const ExtractEntryPtr& entry);
  // Removes every extracted copy not marked shouldKeep, then the empty folders under each root.
  void releaseTemporaryFiles();
  // Depth first: sweeps every sub-folder, then removes the folder when it is empty. Never a file.
  static void removeEmptyFoldersForPath(const QString& path);
  // A member's stored path as it may be used below a folder: empty and "." components dropped, and
  // each ".." taking back the component before it, never one above the folder.
  static QString safeMemberPath(const QString& stored);

  ExtractEntryPtr currentOperateEntry() const;
  void setCurrentOperateEntry(const ExtractEntryPtr& entry);
  // The operation's own engine object (null before the run).
  QvArchive* extractArchive() const { return extractArchive_.get(); }

  // Engine callbacks.
  void operationStarted(QvArchive& archive) override;
  std::optional<int> msgBox(QvArchive& archive, const std::string& text, const std::string& caption,
                            int options) override;
  std::optional<bool> responseForMessage(QvArchive& archive, const std::string& text, int64_t level,
                                         int64_t messageId) override;
  std::optional<int> passwordForFilename(std::optional<std::string>& password, const std::string& fileName,
                                         int promptOption) override;

 protected:
  void operateOnArchive(QXZipArchive* archive) override;
  void cancelOperationOnArchive(QXZipArchive* archive) override;

 private:
  std::unique_ptr<QvArchive> extractArchive_;
  QString archiveWideFolder_;
  std::atomic<bool> resetAndRetry_{false};
  std::atomic<bool> startGate_{true};
  std::atomic<bool> isSevenZip_{false};
  mutable std::mutex entryMutex_;
  std::weak_ptr<QXExtractEntry> current_;
  ExtractEntryList extracted_;  // every entry of filesToExtract, for the clean-up
};

}  // namespace quova
