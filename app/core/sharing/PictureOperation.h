// The base of the picture tools' operations: the paths to work on and the folder they lie under, the
// run on the caller's own thread (the add, the backup runs and the other tools call it directly on
// their operation's thread), progress messages to the delegate, and the run's one failure, which ends
// the run with success NO and is shown as an alert on the document's window unless the caller turned
// alerts off. eachFile is the walk the resize and the watermark share: in place, or into a new
// "qvRO.XXXXXX" folder with the same layout that is removed again when the run does not end well, the
// paths and the base path then re-rooted in it. Every write goes through the run's WorkFolder (the
// base path in place, the new folder otherwise), and none through a link: in place a link among the
// files is left as it is; into a new folder (which serves the user's own files) a link to a picture or
// a PDF file is worked on as the file it leads to, the result written as a file, and any other link is
// copied as the link it is.
#pragma once

#include <QStringList>
#include <functional>

#include "core/documents/QXZipOperation.h"
#include "core/sharing/WorkFolder.h"

namespace quova {

class PictureOperation : public QXZipOperation {
 public:
  PictureOperation(QXZipArchive* archive, QStringList paths) : QXZipOperation(archive), paths_(std::move(paths)) {}

  // Runs the work here; true when it succeeded.
  bool runHere();
  // The text of the failure that ended the last run ("" after a success).
  QString failureText() const;
  // The files a run that did not end well left as they were: the one it stopped at and those after it
  // (every file of a run into a new folder, whose output goes again). Empty after a success.
  QStringList untouched() const;

  QStringList paths() const;
  QString basePath() const;
  void setBasePath(const QString& basePath);
  bool overwriteFiles() const { return overwriteFiles_.load(); }
  void setOverwriteFiles(bool on) { overwriteFiles_.store(on); }

 protected:
  void operateOnArchive(QXZipArchive* archive) final;
  // The work; returns false after fail().
  virtual bool work() = 0;
  bool fail(const QString& text);
  void setUntouched(const QStringList& files);
  void reportStarted();
  // Sends the usage event "feature.conversion" with the type ("resize", "convert", ...).
  static void trackFeatureConversion(const QString& type);
  // (i · 100 / n) truncated, as 32-bit floats.
  void reportProgress(qsizetype index, qsizetype count);
  // Calls `each` with every file below the paths, its target (the file itself in place) and the folder
  // writes may go to, reporting progress after each; `each` answers "" or the failure's text. False
  // when a file failed or the run was cancelled.
  bool eachFile(
      const std::function<QString(const QString& path, const QString& target, const WorkFolder& folder)>& each);

 private:
  mutable std::mutex mutex_;
  QStringList paths_;
  QString basePath_;
  QString failure_;
  QStringList untouched_;
  std::atomic<bool> overwriteFiles_{false};
};

}  // namespace quova
