// Every file below a folder, for the flat list: one recursive pass that skips invisible items, folders
// whose names begin with "_" with all below them, and the kernel's pseudo file systems (proc, sysfs,
// devtmpfs, cgroup ...), and that follows no link (a link is an item, never entered). A folder it cannot
// read is logged and skipped; the pass goes on. Runs on any thread.
#pragma once

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <atomic>

namespace quova::FileGathering {

// The mount points of the pseudo file systems.
QSet<QByteArray> pseudoMountPoints();
// The files' paths (the file system's bytes), sorted in the pane's order by name. `stop`, when given,
// ends the pass early.
QList<QByteArray> gather(const QByteArray& root, const std::atomic<bool>* stop = nullptr);

}  // namespace quova::FileGathering
