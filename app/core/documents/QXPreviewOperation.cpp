// The copies stay for the panel while it shows them; the wait for the end is the cancel itself.
#include "core/documents/QXPreviewOperation.h"

#include <QDir>
#include <QFile>

#include "base/shell/TemporaryFolders.h"
#include "core/documents/MainHop.h"

namespace quova {

namespace {
// Extracts the chosen entries for a preview panel and holds the copies until the operation is
// cancelled. previews_ is fixed by the constructor, and filesToExtract hands out the same item
// objects, so a URL set on one during extraction is what previewItemURL returns. operateOnArchive
// runs the extraction, calls the hook, waits and then releases the files. The hook is shared by
// the whole process and has no lock; it is read on the main thread and should be set there.
std::function<void(QXPreviewOperation*)>& refreshHook() {
  static std::function<void(QXPreviewOperation*)> hook;
  return hook;
}
// Trailing slashes go first, so "docs/a/" gives "a". A name without a slash comes back whole, and
// a path of slashes alone gives an empty string.
QString lastComponent(QString path) {
  while (path.endsWith('/')) path.chop(1);
  return path.mid(path.lastIndexOf('/') + 1);
}
}  // namespace

void QXPreviewOperation::setRefreshHook(std::function<void(QXPreviewOperation*)> hook) { refreshHook() = std::move(hook); }

QXPreviewOperation::QXPreviewOperation(QXZipArchive* archive, const EntryList& fileEntries)
    : PreviewQueueOperation(archive), previews_(entryPreviewArrayForFileEntries(fileEntries)) {
  for (const EntryPtr& e : fileEntries) encrypted_ += e && e->isEncrypted();
}

QList<QXZipEntryPreview> QXPreviewOperation::entryPreviewArrayForFileEntries(const EntryList& entries) {
  QList<QXZipEntryPreview> out;
  for (const EntryPtr& entry : entries) {
    // Null entries are left out, so indexes count the kept ones: for A, null, B the index of B is
    // 1.
    if (!entry) continue;
    auto item = std::make_shared<QXExtractEntry>();
    item->archiveEntry = entry;
    item->path = entry->path();
    item->isFolder = entry->isFolder();
    out << QXZipEntryPreview{item, entry->filename()};
  }
  return out;
}

QUrl QXPreviewOperation::previewItemURL(int index) const {
  const QXZipEntryPreview p = previewItemAtIndex(index);
  // An index out of range yields a default preview with a null item, hence an empty URL.
  return p.item ? p.item->extractedToURL : QUrl();
}

ExtractEntryList QXPreviewOperation::filesToExtract() {
  ExtractEntryList out;
  for (const auto& p : previews_) out << p.item;
  return out;
}

void QXPreviewOperation::extractionFailedForEntry(const ExtractEntryPtr& entry, const QvErrorRef& error) {
  PreviewQueueOperation::extractionFailedForEntry(entry, error);
  // An entry that already has a copy keeps it.
  if (!entry->extractedToURL.isEmpty()) return;
  QString folder = entry->extractToRoot;
  if (folder.isEmpty() || !QFileInfo(folder).isDir())
    folder = TemporaryFolders::pathForTemporaryFolderWithTemplate("qvQLPreview.XXXXXX");
  if (folder.isEmpty()) return;
  // Taking the last part puts the placeholder directly in the folder, so no subfolders have to be
  // made.
  const QString name = lastComponent(safeMemberPath(entry->path));
  if (name.isEmpty()) return;
  const QString empty = folder + "/" + name;
  QFile file(empty);
  if (file.open(QIODevice::WriteOnly)) {
    file.close();
    // Set only once the file could be created; otherwise the URL stays empty.
    entry->extractedToURL = QUrl::fromLocalFile(empty);
    entry->shouldKeep = false;
    if (entry->extractToRoot.isEmpty()) entry->extractToRoot = folder;
  }
}

std::optional<int> QXPreviewOperation::passwordForFilename(std::optional<std::string>& out, const std::string& name,
                                                          int) {
  const QString known = password();
  // The count is shared by all entries. With two encrypted entries and a known password, the first
  // two requests get that password and the third opens the sheet.
  if (!known.isEmpty() && triedPasswords_.load() < encrypted_) {
    ++triedPasswords_;
    out = known.toStdString();
    return 1;
  }
  const int code = askPasswordSheetMarked();
  if (code != 1) return 2;
  const QString typed = password();
  out = typed.toStdString();
  // The typed password is stored on the current entry only if its name is the one asked about.
  if (const auto current = currentOperateEntry();
      current && current->archiveEntry && current->archiveEntry->filename() == QString::fromStdString(name))
    current->archiveEntry->setPassword(typed);
  return 1;
}

void QXPreviewOperation::operateOnArchive(QXZipArchive* archive) {
  PreviewQueueOperation::operateOnArchive(archive);
  if (!isCancelled()) {
    hopAndWait([this] {
      if (refreshHook()) refreshHook()(this);
    });
    // Until the window cancels it (the panel went, or another preview starts).
    while (!waitForCancel(std::chrono::seconds(2))) {
    }
  }
  // Reached after a cancelled extraction as well; after a completed one it must follow the wait,
  // because the panel reads these files until then.
  releaseTemporaryFiles();
}

}  // namespace quova
