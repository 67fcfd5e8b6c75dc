// A scan works on a copy of the set taken under the short lock, so registrations made meanwhile go in
// at once and are seen by the next scan; only the copies it found gone are taken out afterwards.
#include "core/documents/QXOpenFileMonitor.h"

#include <QFileInfo>
#include <QSet>

#include "base/shell/PathUtilities.h"
#include "core/documents/DocumentLog.h"

namespace quova {

// Compares the modification time of each registered file with the one stored for it, and reports
// differences as a yes/no answer or through the delegate. hasFilesChanged leaves the stored times
// alone, so it can go on answering true until a scan; scanForChanges moves them on, so one save is
// reported once. Where a scan needs both locks of the monitor, scanMutex_ comes before setMutex_.
// The constructor can read the first date because path_ is declared, and so initialised, before
// last_.
QXOpenFileEntry::QXOpenFileEntry(EntryPtr zipEntry, QString path)
    : zipEntry_(std::move(zipEntry)), path_(std::move(path)), last_(currentModificationDate()) {}

std::optional<QDateTime> QXOpenFileEntry::currentModificationDate() const {
  const QFileInfo info(path_);
  if (!info.exists()) {
    logAt(__func__, __LINE__, QString("[attributesOfItemAtPath:%1] returned error: no such file").arg(path_));
    return std::nullopt;
  }
  return info.fileTime(QFileDevice::FileModificationTime);
}

std::optional<QDateTime> QXOpenFileEntry::lastModificationDate() const {
  std::lock_guard lock(mutex_);
  return last_;
}

bool QXOpenFileEntry::wasChanged() const {
  std::lock_guard lock(mutex_);
  return wasChanged_;
}

void QXOpenFileEntry::checkFileChanged() {
  const auto now = currentModificationDate();
  std::lock_guard lock(mutex_);
  wasChanged_ = !now || !last_ || *now != *last_;
}

void QXOpenFileEntry::update() {
  const auto now = currentModificationDate();
  std::lock_guard lock(mutex_);
  // Must compare before the next line replaces the old time. With 10:00 stored and a save at
  // 10:05, the first update sets the flag and stores 10:05, and the second clears it. A missing
  // file has no time and is flagged at each check.
  wasChanged_ = !now || !last_ || *now != *last_;
  last_ = now;
}

QXOpenFileMonitor::QXOpenFileMonitor(Delegate delegate) : delegate_(std::move(delegate)) {}

void QXOpenFileMonitor::setDelegate(Delegate delegate) {
  std::lock_guard lock(setMutex_);
  delegate_ = std::move(delegate);
}

void QXOpenFileMonitor::monitorFile(const QString& path, const EntryPtr& entry) {
  // Made before the lock is taken, since its constructor reads the disk. A path registered twice
  // gets two entries.
  auto e = std::make_shared<QXOpenFileEntry>(entry, path);
  std::lock_guard lock(setMutex_);
  entries_ << e;
}

void QXOpenFileMonitor::cleanFileList() {
  std::lock_guard lock(setMutex_);
  entries_.clear();
}

QStringList QXOpenFileMonitor::watchedPaths() const {
  std::lock_guard lock(setMutex_);
  QStringList paths;
  for (const auto& e : entries_) paths << e->path();
  return paths;
}

bool QXOpenFileMonitor::hasFilesChanged() {
  QList<std::shared_ptr<QXOpenFileEntry>> copies;
  {
    std::lock_guard lock(setMutex_);
    copies = entries_;
  }
  bool any = false;
  for (const auto& e : copies) {
    e->checkFileChanged();
    any = any || e->wasChanged();
  }
  return any;
}

void QXOpenFileMonitor::scanForChanges() {
  std::lock_guard scan(scanMutex_);
  QList<std::shared_ptr<QXOpenFileEntry>> copies;
  Delegate delegate;
  {
    std::lock_guard lock(setMutex_);
    copies = entries_;
    delegate = delegate_;
  }
  for (const auto& e : copies) e->update();
  QList<std::shared_ptr<QXOpenFileEntry>> reported;
  QSet<QXOpenFileEntry*> vanished;
  for (const auto& e : copies) {
    if (!e->wasChanged()) continue;
    const QString entryPath = e->zipEntry() ? e->zipEntry()->path() : QString();
    bool showDialog = true;
    if (PathUtilities::pathIsInBundle(entryPath)) {
      const QString root = PathUtilities::pathBundleRoot(entryPath);
      // Of three changed members of one bundle, the first gets true and the other two false.
      for (const auto& r : reported) {
        const QString other = r->zipEntry() ? r->zipEntry()->path() : QString();
        if (PathUtilities::pathIsInBundle(other) &&
            PathUtilities::pathBundleRoot(other).compare(root, Qt::CaseInsensitive) == 0) {
          showDialog = false;
          break;
        }
      }
    }
    if (showDialog) reported << e;
    // Runs without setMutex_, so the delegate may call monitorFile or cleanFileList, but not
    // scanForChanges, which would lock scanMutex_ again on the same thread.
    if (delegate) delegate(e->zipEntry(), e->path(), showDialog);
    if (!QFileInfo::exists(e->path())) vanished.insert(e.get());
  }
  if (vanished.isEmpty()) return;
  std::lock_guard lock(setMutex_);
  // Matches by object, not by path, so a new registration of the same path stays. The list of
  // copies still owns the objects, so none of their addresses can be reused meanwhile.
  entries_.removeIf([&](const std::shared_ptr<QXOpenFileEntry>& e) { return vanished.contains(e.get()); });
}

}  // namespace quova
