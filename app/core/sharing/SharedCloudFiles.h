// The cloud file an earlier link share of a document uploaded, kept with the archive file's size,
// modification time, device and inode at that upload. A later link share of the same document to the
// same service reuses it only while all four are unchanged; after an edit (or a save over the file) the
// archive goes up again, so the recipient never gets an old archive. Main thread only; a document that
// goes takes its record with it.
#pragma once

#include <QString>
#include <optional>

#include "core/cloud/QXPickerItem.h"

namespace quova {

class QXZipArchive;

namespace SharedCloudFiles {

struct FileStamp {
  bool valid = false;
  qint64 size = 0, mtimeNs = 0;
  quint64 device = 0, inode = 0;
  bool operator==(const FileStamp& o) const {
    return valid && o.valid && size == o.size && mtimeNs == o.mtimeNs && device == o.device && inode == o.inode;
  }
  // The file's stamp (not valid when it cannot be read).
  static FileStamp of(const QString& path);
};

// The uploaded file of the document's share, with the stamp of the document's file at the upload.
void remember(QXZipArchive* archive, const PickerItemRef& file, const FileStamp& stamp);
// The recorded file when it belongs to the service and the document's file still has its stamp.
std::optional<PickerItemRef> reusable(QXZipArchive* archive, const Stratoline::CloudService* service);
// The recorded file, whatever changed since.
std::optional<PickerItemRef> recorded(QXZipArchive* archive);

}  // namespace SharedCloudFiles

}  // namespace quova
