// The copies of archive entries that are open in other applications, each with the modification time
// seen at its last check. A scan (on the thread it is started on) notes every copy whose time moved (a
// copy that can no longer be read counts as changed), tells the delegate of each, once per bundle with
// the question flag, and forgets the copies that are gone. One scan runs at a time, holding the scan
// lock while its delegate may wait for the user; registrations take only a short lock of the set, so
// the main thread never waits for a scan.
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <memory>
#include <mutex>
#include <optional>

#include "core/documents/QXZipEntry.h"

namespace quova {

// Its entry and path are fixed; the date and the flag are read and written under its own lock (a scan
// and the main thread's hasFilesChanged may meet on one copy).
class QXOpenFileEntry {
 public:
  QXOpenFileEntry(EntryPtr zipEntry, QString path);
  const EntryPtr& zipEntry() const { return zipEntry_; }
  QString path() const { return path_; }
  std::optional<QDateTime> lastModificationDate() const;
  bool wasChanged() const;
  // The file's modification time; none when its attributes cannot be read (logged).
  std::optional<QDateTime> currentModificationDate() const;
  void checkFileChanged();
  void update();

 private:
  const EntryPtr zipEntry_;
  const QString path_;
  mutable std::mutex mutex_;
  std::optional<QDateTime> last_;
  bool wasChanged_ = false;
};

class QXOpenFileMonitor {
 public:
  // Sent on the scanning thread with the scan lock held.
  using Delegate = std::function<void(const EntryPtr& entry, const QString& path, bool showDialog)>;
  explicit QXOpenFileMonitor(Delegate delegate = {});

  void setDelegate(Delegate delegate);
  void monitorFile(const QString& path, const EntryPtr& entry);
  void unmonitorFile(const QString& path) { (void)path; }
  void cleanFileList();
  bool hasFilesChanged();
  void scanForChanges();
  // The paths watched, in registration order.
  QStringList watchedPaths() const;

 private:
  mutable std::mutex setMutex_;  // the set and the delegate; held only for a copy or a change
  std::mutex scanMutex_;         // one scan at a time
  QList<std::shared_ptr<QXOpenFileEntry>> entries_;
  Delegate delegate_;
};

}  // namespace quova
