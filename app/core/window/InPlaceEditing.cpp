// The questions and notices go through the prompter as sheets of the archive's window; their answers
// come back on the main thread and wake the scan thread. A copy that is gone is never written back:
// it gets the removed notice once (the monitor then forgets it), whatever was chosen for its entry.
#include "core/window/InPlaceEditing.h"

#include <QFileInfo>
#include <thread>

#include "base/shell/PathUtilities.h"
#include "core/documents/DocumentLog.h"
#include "core/documents/DocumentStrings.h"
#include "core/documents/QXNoUpdateController.h"
#include "core/documents/QXZipArchive.h"
#include "platform/MainThread.h"
#include "platform/Prompter.h"
#include "platform/UserDefaults.h"

namespace quova {

// Carries edits of opened copies back towards the archive: copies are registered with the monitor,
// a detached thread scans them, and each reported change reaches entryEdited, which asks, applies
// a remembered answer or shows a notice. Windows and sheets are touched only in blocks posted to
// the main thread. One mutex guards the scan flags, the remembered choices and the answer count.
// The scan thread holds a shared_ptr to the object, which must therefore be owned by one before a
// scan is triggered.
InPlaceEditing::InPlaceEditing(QXZipArchive* archive, Host host) : archive_(archive), host_(std::move(host)) {}

InPlaceEditing::~InPlaceEditing() = default;

QString InPlaceEditing::nameShownForEntryPath(const QString& path) {
  if (PathUtilities::pathIsInBundle(path)) {
    // chop(1) relies on the root ending in "/": "a/Foo.app/" becomes "a/Foo.app", then "Foo.app",
    // then "Foo". The test dot > 0 keeps a name such as ".app" whole instead of returning nothing.
    QString root = PathUtilities::pathBundleRoot(path);
    root.chop(1);
    const QString last = root.section('/', -1);
    const qsizetype dot = last.lastIndexOf('.');
    return dot > 0 ? last.left(dot) : last;
  }
  // Folder paths end in "/", which would make the last section empty; "docs/img/" has to become
  // "docs/img" to give "img".
  QString p = path;
  while (p.endsWith('/')) p.chop(1);
  return p.section('/', -1);
}

bool InPlaceEditing::registerNewlyOpenedFiles(const ExtractEntryList& entries, QSet<QString>* temporaryOpenedFiles) {
  for (const ExtractEntryPtr& e : entries) {
    if (e->isBundleChild || e->extractedToURL.isEmpty()) continue;
    const QString copy = e->extractedToURL.toLocalFile();
    logAt(__func__, __LINE__, QString("%1 was opened at path %2").arg(e->path, copy));
    monitor_.monitorFile(copy, e->archiveEntry);
    if (temporaryOpenedFiles) temporaryOpenedFiles->insert(copy);
  }
  // Reflects the list, not the loop: entries skipped above count too.
  return !entries.isEmpty();
}

bool InPlaceEditing::isScanning() const {
  std::lock_guard lock(mutex_);
  return running_;
}

QSet<QString> InPlaceEditing::alwaysUpdateOpenFiles() const {
  std::lock_guard lock(mutex_);
  return alwaysUpdate_;
}

QSet<QString> InPlaceEditing::alwaysIgnoreOpenFiles() const {
  std::lock_guard lock(mutex_);
  return alwaysIgnore_;
}

void InPlaceEditing::close() {
  {
    std::lock_guard lock(mutex_);
    // Set under the mutex so that a waiter cannot test closed_, miss the change and then sleep
    // through the notification.
    closed_ = true;
  }
  answered_.notify_all();
}

void InPlaceEditing::triggerScanForChanges(std::function<void()> done) {
  std::lock_guard lock(mutex_);
  if (closed_) {
    // A caller still gets its callback after closing, posted rather than run here, because mutex_
    // is held.
    if (done) MainThread::post(std::move(done));
    return;
  }
  if (done) waiting_ << std::move(done);
  if (running_) {
    // A flag, not a count: five triggers during one scan lead to a single further scan, which
    // covers them all.
    again_ = true;
    return;
  }
  running_ = true;
  std::thread([self = shared_from_this()] { self->runScans(); }).detach();
}

void InPlaceEditing::runScans() {
  monitor_.setDelegate([this](const EntryPtr& entry, const QString& path, bool showDialog) {
    entryEdited(entry, path, showDialog);
  });
  for (;;) {
    // Runs without mutex_, because entryEdited locks it and std::mutex is not recursive.
    monitor_.scanForChanges();
    std::lock_guard lock(mutex_);
    if (again_ && !closed_) {
      again_ = false;
      continue;
    }
    again_ = false;
    // Cleared under the same lock that tested again_, so a trigger either is seen by this loop or
    // finds running_ false and starts a new thread. None falls in between.
    running_ = false;
    // Reached only when no further round is due, so a callback from the first trigger also waits
    // for the repeated scan. After close() the repeat is dropped but the callbacks are still
    // posted.
    for (auto& done : waiting_) MainThread::post(std::move(done));
    waiting_.clear();
    return;
  }
}

void InPlaceEditing::askAndWait(std::unique_lock<std::mutex>& lock,
                                std::function<void(std::function<void()> answered)> show) {
  // Read before the sheet is posted and with the lock held, so even an immediate answer changes
  // the count. If it is 4 here, the answer makes it 5 and the wait ends; a spurious wake-up still
  // finds 4 and sleeps on.
  const std::uint64_t before = answers_;
  // A sheet may be answered after the object is gone; the weak pointer turns that answer into
  // nothing.
  std::weak_ptr<InPlaceEditing> weak = weak_from_this();
  auto answered = [weak] {
    if (auto self = weak.lock()) {
      {
        std::lock_guard l(self->mutex_);
        ++self->answers_;
      }
      self->answered_.notify_all();
    }
  };
  MainThread::post([show = std::move(show), answered] { show(answered); });
  answered_.wait(lock, [&] { return answers_ != before || closed_; });
}

void InPlaceEditing::entryEdited(const EntryPtr& entry, const QString& path, bool showDialog) {
  if (!entry) return;
  std::unique_lock lock(mutex_);
  if (closed_) return;
  const QString entryPath = entry->path();
  if (alwaysIgnore_.contains(entryPath)) {
    logAt(__func__, __LINE__, entryPath + " was updated, but the user already said to ignore it");
    return;
  }
  const QString name = nameShownForEntryPath(entryPath);
  QPointer<QXZipArchive> archive = archive_;
  const Host host = host_;
  if (!QFileInfo::exists(path)) {
    // The window may go before the main thread gets here (its copies are removed as it closes): then
    // nothing is shown, on it or on another window.
    std::weak_ptr<InPlaceEditing> weak = weak_from_this();
    MainThread::post([weak, host, name] {
      const auto self = weak.lock();
      if (!self) return;
      {
        // This block runs later on the main thread, so closed_ is tested afresh instead of relying
        // on the scan thread's earlier test.
        std::lock_guard closing(self->mutex_);
        if (self->closed_) return;
      }
      AlertRequest alert{localizedString("'%@' was removed while editing it.").replace("%@", name),
                         localizedString("This file was removed, stopped monitoring it for changes."),
                         {"Ok"}, AlertRequest::Style::Warning};
      Prompter::shared().beginAlertSheet(host.sheetWindow ? host.sheetWindow() : nullptr, alert, {});
    });
  } else if (!showDialog || alwaysUpdate_.contains(entryPath)) {
    logAt(__func__, __LINE__,
          entryPath + " was updated, and the user already said to always update it or it's in bundle");
    lock.unlock();
    updateEntry(entry, path);
    return;
  } else if (!archive) {
    return;
  } else if (!archive->spansMultipleFiles() && archive->supportInfo() && archive->supportInfo()->supportsUpdateFiles()) {
    // Shared with the sheet's callback, which can outlive this call when close() ends the wait. It
    // is -1 until a button is chosen.
    auto choice = std::make_shared<int>(-1);
    askAndWait(lock, [host, name, choice](std::function<void()> answered) {
      AlertRequest alert{
          localizedString("Do you want to update \"%@\" in the Zip file?").replace("%@", name),
          localizedString("\"%@\" has been modified using another application. Choose Update to have Quova update "
                          "the Zip file when you modify \"%@\".")
              .replace("%@", name),
          {localizedString("Update"), localizedString("Don't Update")}, AlertRequest::Style::Warning};
      Prompter::shared().beginAlertSheet(host.sheetWindow ? host.sheetWindow() : nullptr, alert,
                                         [choice, answered](int code) {
                                           *choice = code;
                                           answered();
                                         });
    });
    // The wait also ends on closing, with no answer given; returning here keeps that from being
    // remembered as a refusal.
    if (closed_) return;
    if (*choice == kAlertFirstButton) {
      logAt(__func__, __LINE__, "User said to update zip entry");
      alwaysUpdate_.insert(entryPath);
      lock.unlock();
      updateEntry(entry, path);
      // The common ending below reads closed_ and calls lock.unlock(), which throws if the lock is
      // not owned.
      lock.lock();
    } else {
      logAt(__func__, __LINE__, "User said to not update zip entry");
      // Any result but the first button lands here, and later changes to this entry path are then
      // skipped without a question.
      alwaysIgnore_.insert(entryPath);
    }
  } else if (UserDefaults::standard().boolForKey("prefsNoUpdateRemindMe")) {
    // No choice is stored, so the next reported change shows the notice again while the preference
    // stays on.
    askAndWait(lock, [host, archive, name](std::function<void()> answered) {
      auto* notice = new QXNoUpdateController(host.sheetWindow ? host.sheetWindow() : nullptr);
      notice->setText(localizedString("\"%@\" won't be updated because this archive is read-only.").replace("%@", name));
      notice->setAttribute(Qt::WA_DeleteOnClose);
      Prompter::shared().beginDialogSheet(host.sheetWindow ? host.sheetWindow() : nullptr, notice,
                                          [notice, answered](int) {
                                            // WA_DeleteOnClose lets Qt free the notice once it
                                            // closes, so nothing may use the pointer after this.
                                            notice->close();
                                            answered();
                                          });
    });
  }
  if (closed_) return;
  // Released before the half-second pause, otherwise close() or a new trigger would block the main
  // thread for that long.
  lock.unlock();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  MainThread::post([host] {
    if (host.setNeedUpdateFiles) host.setNeedUpdateFiles(false);
  });
}

void InPlaceEditing::updateEntry(const EntryPtr& entry, const QString& path) {
  logAt(__func__, __LINE__, QString("Updating %1 with contents from %2").arg(entry->path(), path));
  const Host host = host_;
  // Captures copies of host, entry and path instead of this, so the block does not depend on the
  // object's lifetime.
  MainThread::post([host, entry, path] {
    if (host.updateEntry) host.updateEntry(entry, path);
  });
}

}  // namespace quova
