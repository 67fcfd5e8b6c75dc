// Encrypts the archive's entries with the operation's password (the document's encryption method),
// then reads the tree again.
#pragma once

#include "core/documents/QXZipOperation.h"

namespace quova {

class QXEncryptOperation : public QXZipOperation {
 public:
  explicit QXEncryptOperation(QXZipArchive* archive) : QXZipOperation(archive) {}
  QString caption() const override;

 protected:
  void operateOnArchive(QXZipArchive* archive) override;
  void afterOperateOnArchive(QXZipArchive* archive) override;
};

}  // namespace quova
