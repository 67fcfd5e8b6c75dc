// Each thumbnail's folder goes as soon as its file has been drawn, whether a picture came of it or not,
// so browsing a large folder never piles up extracted copies.
#include "core/documents/QXFilePreviewOperation.h"

#include <QDir>

#include "core/documents/EntryPreviewImages.h"
#include "core/documents/MainHop.h"
#include "platform/Thumbnailer.h"

namespace quova {

// Turns zip entries into thumbnails held as preview images. The constructor fixes the list of
// entries to extract; the two callbacks then deal with one entry at a time, and both end in
// removeFolderOf. After a successful extraction the picture is drawn in the calling thread and
// only the storing of it is deferred through hopLater, so the extracted file may be deleted before
// the preview is set. Once cancelled, an entry is no longer drawn, but its folder is still
// removed.
QXFilePreviewOperation::QXFilePreviewOperation(QXZipArchive* archive, const EntryList& fileEntries)
    : PreviewQueueOperation(archive), filePreviews_(filePreviewsForFileEntries(fileEntries)) {}

ExtractEntryList QXFilePreviewOperation::filePreviewsForFileEntries(const EntryList& entries) {
  ExtractEntryList out;
  for (const EntryPtr& entry : entries) {
    if (!entry || entry->isFolder() || entry->uncompressedBytes() == 0 || EntryPreviewImages::hasPreviewImage(entry.get()))
      continue;
    auto e = std::make_shared<QXExtractEntry>();
    e->archiveEntry = entry;
    e->path = entry->path();
    e->isFolder = false;
    out << e;
  }
  return out;
}

bool QXFilePreviewOperation::isImageOrPDF(const QUrl& url) { return Thumbnailer::isImageOrPdf(url.toLocalFile()); }

void QXFilePreviewOperation::generateThumbnailWithFileURL(const QUrl& url,
                                                          const std::function<void(const QImage&)>& block) {
  const QImage image = Thumbnailer::thumbnail(url.toLocalFile(), 256);
  if (!image.isNull() && block) block(image);
}

QImage QXFilePreviewOperation::imageWithPreviewOfFileURL(const QUrl& url) {
  return Thumbnailer::imageWithPreview(url.toLocalFile());
}

void QXFilePreviewOperation::removeFolderOf(const ExtractEntryPtr& entry) {
  // The check for an empty path matters: QDir takes an empty path as the current directory, and
  // removeRecursively would then delete that.
  if (!entry->extractToRoot.isEmpty()) QDir(entry->extractToRoot).removeRecursively();
  entry->extractedToURL.clear();
}

void QXFilePreviewOperation::didExtractFileFromEntry(const ExtractEntryPtr& entry) {
  if (!isCancelled()) {
    const QUrl url = entry->extractedToURL;
    const bool iconToo = isImageOrPDF(url);
    const EntryPtr target = entry->archiveEntry;
    // The block may capture by reference because generateThumbnailWithFileURL calls it before
    // returning. The inner hop runs later, so it holds its own copies of the entry pointer, the
    // picture and the flag.
    generateThumbnailWithFileURL(url, [&](const QImage& image) {
      if (!target) return;
      hopLater([target, image, iconToo] { EntryPreviewImages::setPreview(target, image, iconToo ? image : QImage()); });
    });
  }
  removeFolderOf(entry);
}

void QXFilePreviewOperation::extractionFailedForEntry(const ExtractEntryPtr& entry, const QvErrorRef& error) {
  PreviewQueueOperation::extractionFailedForEntry(entry, error);
  removeFolderOf(entry);
}

std::optional<int> QXFilePreviewOperation::passwordForFilename(std::optional<std::string>& out, const std::string&,
                                                              int) {
  const QString known = password();
  if (known.isEmpty() || passwordAnswered_.exchange(true)) return 0;
  out = known.toStdString();
  return 1;
}

}  // namespace quova
