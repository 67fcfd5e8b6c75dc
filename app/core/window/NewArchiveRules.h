// The rules of the new-archive window that need no widgets: the archive type of a format choice, the
// name of an archive made for burning (one file name: "/" and "\" become "-", "." and ".." are
// refused, and a name without extension takes the type's), and the panel frame of the burn page (the
// frame grown by the difference of the two pages' sizes, its top edge kept).
#pragma once

#include <QRect>
#include <QSize>
#include <QString>

namespace quova::NewArchiveRules {

// 0 "zip", 1 "zipx", 2 "lha"; any other value (negative ones too) none.
QString archiveTypeFromFormat(qint64 format);
// Whether the burn page's New is enabled for the typed name.
bool burnNameAllowed(const QString& typed);
// The archive's path in the folder for the typed name.
QString burnArchivePath(const QString& folder, const QString& typed, const QString& type);
// The frame showing a page of size `to` in place of one of size `from`.
QRect grownFrame(const QRect& frame, const QSize& from, const QSize& to);

}  // namespace quova::NewArchiveRules
