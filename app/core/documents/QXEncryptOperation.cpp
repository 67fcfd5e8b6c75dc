// The document encrypts; the operation hands it the password and reports.
#include "core/documents/QXEncryptOperation.h"

#include "core/documents/DocumentStrings.h"
#include "core/documents/QXZipArchive.h"

namespace quova {

QString QXEncryptOperation::caption() const { return localizedString("Encrypting"); }

void QXEncryptOperation::operateOnArchive(QXZipArchive* archive) {
  archive->setPassword(password());
  const QvErrorRef error = archive->encryptArchive();
  setLastError(error);
  setSuccess(!error);
}

void QXEncryptOperation::afterOperateOnArchive(QXZipArchive* archive) {
  if (archive->alreadyExists()) archive->forceLoadChildrenOf(std::nullopt, false);
}

}  // namespace quova
