// Reads the children of one folder path again with the insides of bundles listed as ordinary
// entries: the window's "show package contents".
#pragma once

#include "core/documents/QXZipOperation.h"

namespace quova {

class QXForceLoadChildrenOperation : public QXZipOperation {
 public:
  QXForceLoadChildrenOperation(QXZipArchive* archive, const QString& childrenOfPath);
  QString parentPath() const;
  void setParentPath(const QString& path);

 protected:
  void operateOnArchive(QXZipArchive* archive) override;

 private:
  mutable std::mutex mutex_;
  QString parentPath_;
};

}  // namespace quova
