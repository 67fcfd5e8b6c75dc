// Thumbnails of the files of one folder: each file that has no preview image yet, is no folder and is
// not empty is extracted on its own (no paths) into a private temporary folder, drawn by the platform's
// thumbnailer at 256 pixels on this worker thread, handed to the main thread as the entry's preview
// image (and as its icon when it is an image or a PDF), and its folder removed at once. It never asks
// anything: an encrypted file is tried once with the document's password, and otherwise gets nothing;
// disk and part questions are given up; no progress is shown.
#pragma once

#include <QImage>
#include <QUrl>
#include <functional>

#include "core/documents/PreviewQueueOperation.h"

namespace quova {

class QXFilePreviewOperation : public PreviewQueueOperation {
 public:
  QXFilePreviewOperation(QXZipArchive* archive, const EntryList& fileEntries);

  static ExtractEntryList filePreviewsForFileEntries(const EntryList& entries);
  const ExtractEntryList& filePreviews() const { return filePreviews_; }

  static bool isImageOrPDF(const QUrl& url);
  // Runs the block with the 256-pixel thumbnail of the file (on the calling thread); nothing when none.
  static void generateThumbnailWithFileURL(const QUrl& url, const std::function<void(const QImage&)>& block);
  // The file's picture at 512, else 128, 64 or 32 pixels, on a 512 x 512 image; null when none.
  static QImage imageWithPreviewOfFileURL(const QUrl& url);

  ExtractEntryList filesToExtract() override { return filePreviews_; }
  bool useNoPath() const override { return true; }
  bool isFilePreviewOperation() const override { return true; }
  void didExtractFileFromEntry(const ExtractEntryPtr& entry) override;
  void extractionFailedForEntry(const ExtractEntryPtr& entry, const QvErrorRef& error) override;

  void operationStarted(QvArchive&) override {}
  void operationPercentComplete(QvArchive&, int64_t) override {}
  std::optional<int> passwordForFilename(std::optional<std::string>& password, const std::string& fileName,
                                         int promptOption) override;
  std::optional<int> promptsForDiskId(QvArchive&, int64_t, const std::string&) override { return 2; }
  std::optional<int> promptsForDiskOne(QvArchive&, const std::string&) override { return 2; }
  std::optional<std::string> extractLocationOfPartId(QvArchive&, int64_t, const std::vector<std::string>&) override {
    return std::nullopt;
  }

 private:
  static void removeFolderOf(const ExtractEntryPtr& entry);
  ExtractEntryList filePreviews_;
  std::atomic<bool> passwordAnswered_{false};
};

}  // namespace quova
