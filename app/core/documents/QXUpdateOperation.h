// Writes files back over one entry of the archive: the files are updated into the entry's parent
// folder, without the document's password when the entry is not encrypted; the password is given back
// however the update ends. Its caption is "Updating".
#pragma once

#include <QStringList>
#include <mutex>

#include "core/documents/QXZipEntry.h"
#include "core/documents/QXZipOperation.h"

namespace quova {

class QXUpdateOperation : public QXZipOperation {
 public:
  QXUpdateOperation(QXZipArchive* archive, const QStringList& files, const QString& basePath, EntryPtr entry);
  QStringList files() const;
  QString basePath() const;
  EntryPtr entry() const;
  QString caption() const override;

 protected:
  void operateOnArchive(QXZipArchive* archive) override;

 private:
  mutable std::mutex mutex_;
  QStringList files_;
  QString basePath_;
  EntryPtr entry_;
};

}  // namespace quova
