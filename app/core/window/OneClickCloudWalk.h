// The cloud side of one-click unzip: from an account's top folder down the names of the last unzip
// folder's path and the archive's folder, one cloud folder at a time, each existing folder reused and
// each missing one created. The listings and creations answer on the main thread. A file where a
// folder should be, a listing that fails or a folder that cannot be created ends the walk with a
// message naming it.
#pragma once

#include <QStringList>
#include <functional>

#include "core/cloud/QXPickerItem.h"

namespace quova {

class OneClickCloudWalk {
 public:
  struct Failure {
    QString message;
    QString informativeText;
  };
  // The folder names below the top for the last unzip folder's path and the archive's base name (one
  // extension off; "Unzipped" when that leaves no usable name), empty components dropped.
  static QStringList folderNames(const QString& cloudPath, const QString& baseName);
  static void walk(QStringList names, PickerItemRef from, std::function<void(PickerItemRef folder)> done,
                   std::function<void(Failure failure)> failed);
  // Creates a folder in the item (an account's top folder or a cloud folder); `done` on the main thread
  // with the new folder, or none and the error text.
  static void createSubFolder(const PickerItemRef& in, const QString& name,
                              std::function<void(std::optional<PickerItemRef> folder, QString error)> done);
};

}  // namespace quova
