// The copies an add works on, so the user's files are never changed: each file is copied, in order,
// into a fresh private "qvFO.XXXXXX" folder under its own name, the copies are filtered with the
// chosen include/exclude filter (which deletes the ones that fail), and only copies still there are
// kept. A file that could not be copied, or whose name an earlier file already took, is left out and
// named, never listed. Runs on any thread (the filter is read by the caller); the drop window runs it
// away from the main thread, the scripted add on it.
#pragma once

#include <QStringList>
#include <QVariantMap>
#include <optional>

namespace quova {

struct FilesForAdd {
  QString folder;        // the temporary folder of the copies; empty when it could not be made
  QStringList copies;    // the copies that passed the filter
  QStringList leftOut;   // the sources that were not copied
};

// `filter`: the filter dictionary to apply, or nothing to keep every copy.
FilesForAdd copyFilesForAdd(const QStringList& files, const std::optional<QVariantMap>& filter);
// The stored filter at the index (read on the main thread), or nothing when the index is outside the list.
std::optional<QVariantMap> storedFilterAt(qint64 index);

}  // namespace quova
