// Opening and adding from the cloud in the archive window: the picked items are downloaded into a
// time-named work folder on the archive's queue, then either added to the archive with their cloud
// modification dates, or opened: an archive (by its extension, in any case) is recorded among the
// recent cloud files, kept in its cache folder and loaded into this window as a cloud archive, any
// other file opens with the chosen application (a desktop entry's id or path) or the default one.
// Several archives opened at once each pair with the picked item of their own name.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "core/cloud/QXPickerItem.h"

namespace quova {

class QXZipArchiveViewController;

namespace ArchiveCloudDownloads {

// `picker` is the picker's own object when one sent it (unused here: the picker closed already).
void downloadAndAddCloudItemsWithPickerWindowController(QXZipArchiveViewController* vc, const void* picker,
                                                        const QList<PickerItemRef>& items, bool isOpen,
                                                        const QString& application, int addWay, bool tracked);
inline void downloadAndAddCloudItemsWithPickerWindowController(QXZipArchiveViewController* vc, const void* picker,
                                                               const QList<PickerItemRef>& items, bool isOpen,
                                                               const QString& application, int addWay) {
  downloadAndAddCloudItemsWithPickerWindowController(vc, picker, items, isOpen, application, addWay, false);
}
inline void downloadAndAddCloudItemsWithPickerWindowController(QXZipArchiveViewController* vc, const void* picker,
                                                               const QList<PickerItemRef>& items, bool isOpen,
                                                               const QString& application) {
  downloadAndAddCloudItemsWithPickerWindowController(vc, picker, items, isOpen, application, 0, false);
}

// The window's add-from-cloud commands ("addFilesFromDropbox:", its "SubMenuItem:" form, ...): the
// cloud's picker in its add mode for the account (a sender without one takes the cloud's only account,
// its first of several, or a new identifier), then the picked items are downloaded and added with the
// add way, the add tracked. False for any other action; an account submenu's parent does nothing.
bool performAddFromCloudCommand(QXZipArchiveViewController* vc, const QString& action, const QString& accountIdentifier = {});

// Gives each local file (and folder) the modification date of the picked item of its name, and the
// files below a folder those of its cloud folder's items, at every level; a path no item names keeps
// its date. Lists cloud folders and waits for them: not on the main thread.
void restoreDateOfCloudFiles(const QList<PickerItemRef>& items, const QStringList& files);

// The picked item a downloaded file stands for: the one of its name, else the first.
PickerItemRef pickedItemFor(const QList<PickerItemRef>& items, const QString& fileName);

}  // namespace ArchiveCloudDownloads

}  // namespace quova
