// The folder the pane shows at its top. Made, it gathers every file below it on a worker and hands the
// sorted list to the main thread, where it becomes the flat list (subFilesChanged). A new root starts
// over; a root that goes away stops its gathering.
#pragma once

#include <atomic>

#include "core/filespane/QXNodeFolder.h"

namespace quova {

class QXRootNodeFolder;
using RootPtr = std::shared_ptr<QXRootNodeFolder>;

class QXRootNodeFolder : public QXNodeFolder {
  Q_OBJECT
 public:
  // Must be called on the main thread; the gathering starts at once.
  static RootPtr make(const QString& path);
  static RootPtr make(const QByteArray& localPath);
  ~QXRootNodeFolder() override;

  // Whether the gathering has handed its list over.
  bool hasGathered() const { return gathered_; }

 signals:
  void gatheringFinished();

 private:
  explicit QXRootNodeFolder(const QByteArray& localPath) : QXNodeFolder(localPath) {}
  void startGathering();
  std::shared_ptr<std::atomic<bool>> stop_ = std::make_shared<std::atomic<bool>>(false);
  bool gathered_ = false;
};

}  // namespace quova
