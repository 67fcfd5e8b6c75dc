// Editing opened entries in place: the window's copies of opened entries are watched, and a scan
// (started whenever a window becomes active, and before the window closes) asks whether a changed copy
// goes back into the archive, remembers the answer per entry path and queues the update. One scan runs
// at a time on a thread of its own; a trigger during a scan runs one more after it. The scan thread
// waits for the user's answer with the handling lock released; the main thread never waits for it.
#pragma once

#include <QObject>
#include <QPointer>
#include <QSet>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include "core/documents/QXExtractEntry.h"
#include "core/documents/QXOpenFileMonitor.h"

class QWidget;

namespace quova {

class QXZipArchive;

class InPlaceEditing : public std::enable_shared_from_this<InPlaceEditing> {
 public:
  // What the window gives it; each runs on the main thread.
  struct Host {
    std::function<QWidget*()> sheetWindow;
    // Queues the update of the entry from the copy.
    std::function<void(const EntryPtr& entry, const QString& copy)> updateEntry;
    std::function<void(bool)> setNeedUpdateFiles;
  };
  InPlaceEditing(QXZipArchive* archive, Host host);
  ~InPlaceEditing();

  // Main thread: watches the copies of a finished open (bundle helpers aside); true when any was opened.
  bool registerNewlyOpenedFiles(const ExtractEntryList& entries, QSet<QString>* temporaryOpenedFiles);
  // Main thread: a scan, or one more after the running one; `done` runs on the main thread after it.
  void triggerScanForChanges(std::function<void()> done = {});
  bool hasFilesChanged() { return monitor_.hasFilesChanged(); }
  void cleanFileList() { monitor_.cleanFileList(); }
  bool isScanning() const;
  // The window goes: a scan waiting for an answer gives up, and nothing more is shown or queued.
  void close();
  QXOpenFileMonitor& monitor() { return monitor_; }
  QSet<QString> alwaysUpdateOpenFiles() const;
  QSet<QString> alwaysIgnoreOpenFiles() const;

  // The name a question shows for an entry path: a bundle's name without its extension, else the last
  // component.
  static QString nameShownForEntryPath(const QString& path);

 private:
  void runScans();
  void entryEdited(const EntryPtr& entry, const QString& path, bool showDialog);
  // On the scan thread with `lock` held: shows the sheet through the main thread and waits (lock
  // released) until its answer came or the window went.
  void askAndWait(std::unique_lock<std::mutex>& lock, std::function<void(std::function<void()> answered)> show);
  void updateEntry(const EntryPtr& entry, const QString& path);

  QPointer<QXZipArchive> archive_;
  Host host_;
  QXOpenFileMonitor monitor_;
  mutable std::mutex mutex_;  // the handling of one edited entry, the choices and the scan state
  std::condition_variable answered_;
  QSet<QString> alwaysUpdate_, alwaysIgnore_;
  bool running_ = false, again_ = false, closed_ = false;
  std::uint64_t answers_ = 0;
  QList<std::function<void()>> waiting_;  // done blocks of the scans asked for
};

}  // namespace quova
