// One entry a background extraction takes out to a temporary place, and where it went.
#pragma once

#include <QString>
#include <QUrl>
#include <memory>

#include "core/documents/QXZipEntry.h"

namespace quova {

struct QXExtractEntry {
  EntryPtr archiveEntry;  // the tree's entry, or null for items that only carry a path
  QString path;           // the member's path inside the archive
  bool isFolder = false;
  bool isBundleChild = false;  // extracted because a bundle needs it; not opened itself
  QString extractToRoot;       // the temporary folder it was extracted under
  QUrl extractedToURL;         // where the copy is; empty when extraction failed
  bool shouldKeep = false;     // the clean-up leaves the copy in place
};

using ExtractEntryPtr = std::shared_ptr<QXExtractEntry>;
using ExtractEntryList = QList<ExtractEntryPtr>;

}  // namespace quova
