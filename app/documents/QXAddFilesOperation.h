// Adds files and folders to an archive document: each path goes under the target folder with its name
// relative to the base path, in one engine call, and the tree then takes in the added paths.
#pragma once

#include "documents/QXZipOperation.h"

namespace quova {

class QXZipFolder;

class QXAddFilesOperation : public QXZipOperation {
 public:
  enum AddWay { Add = 0, Update = 1, Freshen = 2, Move = 3, Paste = 4 };
  QXAddFilesOperation(QXZipArchive* archive, QStringList filesToAdd);
  int fileCount() const { return int(files_.size()); }
  const QStringList& files() const { return files_; }
  void setFolder(const QString& folderPath) { folder_ = folderPath; }
  QString folder() const { return folder_; }
  void setBasePath(const QString& basePath) { basePath_ = basePath; }
  QString basePath() const { return basePath_; }
  void setAddWay(AddWay way) { addWay_ = way; }
  AddWay addWay() const { return addWay_; }
  bool isAddFilesOperation() const override { return true; }
  QString caption() const override;

 protected:
  void operateOnArchive(QXZipArchive* archive) override;

 private:
  QStringList files_;
  QString folder_;
  QString basePath_;
  AddWay addWay_ = Add;
};

}  // namespace quova
