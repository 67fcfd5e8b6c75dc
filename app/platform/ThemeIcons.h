// Icons by their freedesktop icon-theme names ("document-open", "archive-extract", ...): the desktop
// theme's icon where the theme has one, else our own picture of that name from app/resources/icons, so
// a desktop without an icon theme (a bare window manager, or Qt's "hicolor" alone) still shows every
// toolbar and menu icon. A few names share one picture of ours ("folder-music" is "folder").
#pragma once

#include <QIcon>
#include <QString>
#include <QStringList>

namespace quova::ThemeIcons {

// The theme's icon, else ours; a null icon only for a name we have no picture of that the theme lacks.
QIcon icon(const QString& name);
// Whether we ship a picture for the name (directly or through a shared one).
bool hasOwnPicture(const QString& name);
// The names we ship pictures for.
QStringList ownNames();
// The program's icon ("quova"): the installed theme's copy, else ours. Windows, About and the desktop
// entry show it.
QIcon applicationIcon();

}  // namespace quova::ThemeIcons
