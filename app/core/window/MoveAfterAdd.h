// Which sources of a move-add go: a source goes when an added item carries its name (with image
// conversion on, an image whose name without extension matches an added image). A source folder goes
// whole only when nothing in it was left out of the archive; otherwise only the files of it that were
// added go, one by one, and the rest stays. Removing them is the caller's: the Trash first, and a
// source on another mount than the home folder's that the Trash refuses is deleted outright.
#pragma once

#include <QHash>
#include <QStringList>

namespace quova::MoveAfterAdd {

// Whether the extension (without dot) is one of the picture types.
bool isImageExtension(const QString& extension);
// The sources matched by the added paths, in the sources' order.
QStringList matchedSources(const QStringList& sources, const QStringList& added, bool convertedImages);
// What goes to the Trash for the matched sources: each whole, or the kept files of a thinned folder.
QStringList itemsToRemove(const QStringList& matched, const QHash<QString, QStringList>& keptInside);
// Whether the path lies on a mount other than the one of the home folder.
bool isOnOtherVolume(const QString& path);

}  // namespace quova::MoveAfterAdd
