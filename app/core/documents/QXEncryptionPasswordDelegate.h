// What the encryption password sheet tells its delegate (the archive view) once two equal, non-empty
// passwords were confirmed: the files to add with their base folder and add way, or the whole archive
// to process with the password.
#pragma once

#include <QStringList>

namespace quova {

class QXZipArchive;

class QXEncryptionPasswordDelegate {
 public:
  virtual ~QXEncryptionPasswordDelegate() = default;
  virtual void encryptFilesWithArchive(QXZipArchive* archive, const QStringList& files, const QString& basePath,
                                       const QString& password, int addWay) = 0;
  virtual void encryptForArchive(QXZipArchive* archive, const QString& password) { (void)archive, (void)password; }
};

}  // namespace quova
