// The step before an add, on the archive's queue: every source is copied alone (never hard-linked)
// into a "qvFO.XXXXXX" folder under its own name, the named filter thins the copies, and when files
// are left the add is handed its list and queued behind. A source that cannot be copied, or whose name
// an earlier source took, is left out and named in one warning; the others go on. Stop ends the step
// between two copies, removes its folder and adds nothing. The zip bar follows the copies.
#pragma once

#include <QHash>
#include <QVariantMap>
#include <functional>

#include "core/documents/QXZipOperation.h"

namespace quova {

class FilterStageOperation : public QXZipOperation {
 public:
  struct Outcome {
    QString folder;          // the copies' folder (removed again when nothing is added)
    QStringList copies;      // the copies left after the filter, in the sources' order
    QStringList sources;     // the source of each copy
    QStringList leftOut;     // sources that could not be copied
    // For a source folder the filter thinned: the source paths of the files it kept.
    QHash<QString, QStringList> keptInside;
  };

  FilterStageOperation(QXZipArchive* archive, QStringList sources, QVariantMap filter);

  // Runs on the step's thread when copies are left (not after Stop); it queues the add.
  void setThen(std::function<void(const Outcome&)> then);
  Outcome outcome() const;
  QString caption() const override;

  static QString leftOutMessage() { return QStringLiteral("Some files could not be added - They were left out."); }
  static QString nothingToDoMessage() { return QStringLiteral("No files were found for this operation - Nothing to do."); }

 protected:
  void operateOnArchive(QXZipArchive* archive) override;
  // Nothing of the engine runs here: Stop is read between copies.
  void cancelOperationOnArchive(QXZipArchive*) override {}

 private:
  void progress(int64_t remaining, int64_t percent);

  const QStringList sources_;
  const QVariantMap filter_;
  mutable std::mutex mutex_;
  Outcome outcome_;
  std::function<void(const Outcome&)> then_;
};

}  // namespace quova
