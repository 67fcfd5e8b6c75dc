// Adds an empty folder of a given name to a folder of the archive: the folder is made inside a new
// "ziptemp.XXXXXX" folder of the private temporary directory, added from there, and the temporary
// folder is removed whatever happened. A name that is no single path component is refused.
#pragma once

#include "core/documents/QXZipOperation.h"

namespace quova {

class QXAddEmptyFolderOperation : public QXZipOperation {
 public:
  QXAddEmptyFolderOperation(QXZipArchive* archive, const QString& newFolderName);
  QString newFolderName() const { return name_; }
  // The target folder's path inside the archive ("": the root).
  QString folder() const;
  void setFolder(const QString& folderPath);
  QString caption() const override;
  // The engine's error as "Error creating folder in archive." and its description.
  static QvErrorRef processError(const QvErrorRef& error);

 protected:
  void operateOnArchive(QXZipArchive* archive) override;
  void afterOperateOnArchive(QXZipArchive* archive) override;

 private:
  const QString name_;
  mutable std::mutex mutex_;
  QString folder_;
};

}  // namespace quova
