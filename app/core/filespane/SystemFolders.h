// The user's standard folders (the XDG Desktop, Documents, Downloads, Videos, Music, Pictures and
// Public folders), which the pane never renames, deletes or schedules for deletion, and whether a path
// lies on a mounted volume other than the home folder's.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace quova::SystemFolders {

// The standard folders as the user's settings name them now (a folder that is the home folder itself
// is left out).
QStringList standardFolders();
// Whether the path is exactly one of them; their contents are not.
bool isSystemPath(const QString& path);
// Whether the path (or, when it is gone, its nearest existing folder) is on another device than the
// home folder.
bool isOnOtherVolume(const QString& path);
// Tests: answers isOnOtherVolume instead of the devices (an empty function restores them).
void setOtherVolumeCheckForTests(std::function<bool(const QString&)> check);

}  // namespace quova::SystemFolders
