// The desktop's side of an installation: our desktop entry naming the installed copy (with the MIME
// types of the handled extensions and the sign-in redirect schemes), our MIME package, the icon, the
// default handlers, and their removal (our mimeapps.list lines included).
#pragma once

#include <QString>
#include <QStringList>

namespace quova::DesktopIntegration {

// The handled extensions, in the order their defaults are set.
const QStringList& handledExtensions();
// The MIME types of the handled extensions, each once.
QStringList handledMimeTypes();
// True when our desktop entry's Exec names the program of `appFolder`.
bool entryNamesCopy(const QString& appFolder);
// Writes the entry for `appFolder` and its icon, then refreshes the desktop database.
bool writeEntry(const QString& appFolder, QString* error);
// Puts our MIME package into $XDG_DATA_HOME/mime and refreshes the MIME database.
bool installMimePackage(const QString& appFolder);
// Makes our entry the default of every handled extension.
void setDefaults();
// Removes the entry, the icon, the MIME package and every mimeapps.list line of ours.
void removeAll();

}  // namespace quova::DesktopIntegration
