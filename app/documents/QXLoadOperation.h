// The load of an archive document: reads the directory (asking for the password while the archive
// needs one) and then rebuilds the entry tree.
#pragma once

#include "documents/QXZipOperation.h"

namespace quova {

class QXLoadOperation : public QXZipOperation {
 public:
  explicit QXLoadOperation(QXZipArchive* archive);
  bool needDoAutoOpenOperation() const { return autoOpen_.load(); }
  void setNeedDoAutoOpenOperation(bool open) { autoOpen_.store(open); }
  QString caption() const override;

 protected:
  void operateOnArchive(QXZipArchive* archive) override;

 private:
  std::atomic<bool> autoOpen_{true};
};

}  // namespace quova
