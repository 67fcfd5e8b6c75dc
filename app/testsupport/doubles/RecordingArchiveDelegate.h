// An archive document's view-controller delegate: each call recorded as a line, from any thread.
#pragma once

#include <QStringList>
#include <mutex>

#include "core/documents/QXZipArchive.h"
#include "core/documents/ZipArchiveDelegate.h"

namespace quova {

// Turns each delegate call into a short line and passes it through add, which appends it under the
// mutex. Readers take a copy under the same mutex, so a test can look at the calls while a worker
// thread is still reporting. The order of the lines is the order in which the calls got the lock.
class RecordingArchiveDelegate : public ZipArchiveDelegate {
 public:
  void updateView() override { add("updateView"); }
  void reDoPresentPanelToRenameZipArchive() override { add("reDoPresentPanelToRenameZipArchive"); }
  void refreshExpandedViewActiveNode() override { add("refreshExpandedViewActiveNode"); }
  void updatePathBar() override { add("updatePathBar"); }
  void showRenameSheetForArchive(QXZipArchive*, const EntryPtr& entry) override {
    add("showRenameSheet " + entry->path());
  }
  void showMoveSheetForArchive(QXZipArchive*, const EntryList& entries) override {
    // Keeps how many entries were passed, not which: three entries give "showMoveSheet 3".
    add("showMoveSheet " + QString::number(entries.size()));
  }
  void archivingOperationStartedArchivingFileCount(QXZipOperation*, int64_t) override { add("started"); }
  void archivingOperationHasRemainingFileCount(QXZipOperation*, int64_t, int64_t p) override {
    // The line holds the last argument alone, as in "progress 5".
    add("progress " + QString::number(p));
  }
  void archivingOperationFinished(QXZipOperation*) override { add("finished"); }
  void archivingOperationCancelled(QXZipOperation*) override { add("cancelled"); }
  void correctPassword(const QString& password, const QString& file) override {
    add("correctPassword " + password + " " + file);
  }
  void add(const QString& call) {
    std::lock_guard lock(mutex_);
    calls_ << call;
  }
  QStringList calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }
  // Counts whole lines that are equal, so "progress 1" does not count "progress 10". The lock is
  // taken inside calls(); taking it here as well would deadlock, since the mutex is not recursive.
  int count(const QString& call) const { return int(calls().count(call)); }

 private:
  mutable std::mutex mutex_;
  QStringList calls_;
};

}  // namespace quova
