// The base of the picture tools' operations: the run on the caller's own thread (the add, the backup
// runs and the other tools call it directly on their operation's thread), progress messages to the
// delegate, and the run's one failure, which ends the run with success NO and is shown as an alert on
// the document's window unless the caller turned alerts off.
#pragma once

#include "documents/QXZipOperation.h"

namespace quova {

class PictureOperation : public QXZipOperation {
 public:
  explicit PictureOperation(QXZipArchive* archive) : QXZipOperation(archive) {}

  // Runs the work here; true when it succeeded.
  bool runHere();
  // The text of the failure that ended the last run ("" after a success).
  QString failureText() const;

 protected:
  void operateOnArchive(QXZipArchive* archive) final;
  // The work; returns false after fail().
  virtual bool work() = 0;
  bool fail(const QString& text);
  void reportStarted();
  // (i · 100 / n) truncated, as 32-bit floats.
  void reportProgress(qsizetype index, qsizetype count);

 private:
  mutable std::mutex failureMutex_;
  QString failure_;
};

}  // namespace quova
