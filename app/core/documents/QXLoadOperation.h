// The first operation of every opened archive: loads the engine archive's directory (asking for the
// password for as long as it is wrong), moves a multi-volume RAR archive opened at a later volume to
// its first volume, rebuilds the entry tree, and, when the archive holds exactly one office document,
// queues its opening. Engine messages during the load are never shown. A load into a window that
// showed another archive goes back to that one when it fails, and the window stays open.
#pragma once

#include <mutex>

#include "core/documents/QXZipArchive.h"
#include "core/documents/QXZipOperation.h"

namespace quova {

class QXLoadOperation : public QXZipOperation {
 public:
  explicit QXLoadOperation(QXZipArchive* archive);
  bool needDoAutoOpenOperation() const { return autoOpen_.load(); }
  void setNeedDoAutoOpenOperation(bool open) { autoOpen_.store(open); }
  QString caption() const override;
  // The archive the document showed before this load's file: a failed load alerts, then loads that one
  // again (no auto-open) instead of closing the document.
  void setRestoreOnFailure(const QXZipArchive::ShownArchive& shown) { restore_ = shown; }
  // Whether the load failed and went back to the archive shown before (set when the run has ended).
  bool restoredAfterFailure() const { return restored_.load(); }

  // The first-volume name of a loaded RAR document opened at a later volume: the document is renamed
  // and an error (code -1) keeps the load going. Null when nothing was renamed.
  static QvErrorRef updateTheNameForMultiPartsArchives(QXZipArchive* archive);
  // The first-volume name of one file name ("x.part3.rar" gives "x.part1.rar"); the name itself when it
  // is no later volume (the part number must be digits ending the name without its extension).
  static QString firstVolumeName(const QString& fileName);
  // The 25 office and iWork extensions that open on their own when they are an archive's only member.
  static const QStringList& autoOpenExtensions();

  // The engine's error that ended a failed load, with its text (kept when the run's own error is
  // cleared after the alert); null when the load worked.
  QvErrorRef loadError() const;

  std::optional<bool> responseForMessage(QvArchive& archive, const std::string& text, int64_t level,
                                         int64_t messageId) override;

 protected:
  void operateOnArchive(QXZipArchive* archive) override;

 private:
  void reloadSpannedArchive(QXZipArchive* archive);
  void autoOpen(QXZipArchive* archive);

  void setLoadError(const QvErrorRef& error);

  // Points the document back at the archive shown before; the loop then loads it.
  void restoreShown(QXZipArchive* archive);

  std::atomic<bool> autoOpen_{true};
  std::optional<QXZipArchive::ShownArchive> restore_;
  std::atomic<bool> restored_{false};
  mutable std::mutex loadErrorMutex_;
  QvErrorRef loadError_;
};

}  // namespace quova
