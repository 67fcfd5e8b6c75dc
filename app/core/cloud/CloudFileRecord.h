// A stored cloud item as the job files, the duplicate finder's tasks and the download window keep it:
// its entry id, its parent's id, its cloud, its account and the path it was shown under.
#pragma once

#include <QString>

namespace quova {

// One stored cloud item of a job.
struct CloudFileRecord {
  QString fileId;       // "cloudFileId"
  QString parentId;     // "cloudFilePID" (may be empty)
  QString cloud;        // "cloudFileCloud"
  QString identifier;   // "cloudIdentifier" (empty when absent)
  QString displayName;  // "cloudFileDisplayName"
  bool operator==(const CloudFileRecord&) const = default;
};

}  // namespace quova
