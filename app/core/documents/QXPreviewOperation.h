// Quick Look of the selected entries: they are extracted with their paths into one private temporary
// folder each, the preview panel is told to show them (a hook of the panel's owner, on the main thread),
// and the copies are kept until the operation is cancelled, which happens when the panel goes or
// another preview starts; then they are removed. An entry that cannot be extracted shows as an empty
// file of its name. Encrypted entries are answered with the known password once each before the
// password sheet is asked. The operation waits on a condition that cancelling wakes, so a window that
// cancels it never waits for a sleep to run out.
#pragma once

#include <QUrl>
#include <functional>

#include "core/documents/PreviewQueueOperation.h"

namespace quova {

struct QXZipEntryPreview {
  ExtractEntryPtr item;  // the extraction and its copy
  QString title;         // the entry's display name
};

class QXPreviewOperation : public PreviewQueueOperation {
 public:
  QXPreviewOperation(QXZipArchive* archive, const EntryList& fileEntries);

  static QList<QXZipEntryPreview> entryPreviewArrayForFileEntries(const EntryList& entries);
  // The panel's data source: fixed at initialisation.
  int numberOfPreviewItems() const { return int(previews_.size()); }
  QXZipEntryPreview previewItemAtIndex(int index) const { return previews_.value(index); }
  QUrl previewItemURL(int index) const;
  int encryptedFileCount() const { return encrypted_; }

  // Where the panel is told to show the items (main thread); tests and the panel's owner set it.
  static void setRefreshHook(std::function<void(QXPreviewOperation*)> hook);

  ExtractEntryList filesToExtract() override;
  bool useNoPath() const override { return false; }
  void extractionFailedForEntry(const ExtractEntryPtr& entry, const QvErrorRef& error) override;
  std::optional<int> passwordForFilename(std::optional<std::string>& password, const std::string& fileName,
                                         int promptOption) override;

 protected:
  void operateOnArchive(QXZipArchive* archive) override;

 private:
  QList<QXZipEntryPreview> previews_;
  int encrypted_ = 0;
  std::atomic<int> triedPasswords_{0};
};

}  // namespace quova
