// The applications that can open a kind of file, for the Open With menus and the file-types page: the
// desktop entries of the extension's MIME type, the default one, and making one of them the default.
// An extension is offered only when it is one of the archive extensions the application handles (the
// "sample files" set). Applications are named by their desktop entry's path.
#pragma once

#include <QIcon>
#include <QStringList>
#include <optional>

#include "platform/DesktopApplications.h"

namespace quova::WorkspaceAdditions {

// The extensions whose applications are listed.
const QStringList& sampleExtensions();
// This application's own desktop entry ("QuovaDesktopEntry", by default quova.desktop in
// XDG_DATA_HOME/applications).
QString ownDesktopEntryPath();

// Entry paths for the extension, this application's entry appended at the end; nothing for an
// extension outside the set.
std::optional<QStringList> applicationListForFileExtension(const QString& extension);
// The default application's entry path; empty when there is none.
QString defaultApplicationForFileExtension(const QString& extension);
// Its entry's file name without ".desktop".
QString defaultApplicationNameForFileExtension(const QString& extension);
// The same two over desktop entries already read (DesktopApplications::entries()), for a caller that
// asks about many extensions.
std::optional<QStringList> applicationListForFileExtension(const QString& extension, const QList<DesktopEntry>& entries);
QString defaultApplicationNameForFileExtension(const QString& extension, const QList<DesktopEntry>& entries);
QIcon smallIconForFile(const QString& path);
// Makes the first listed application whose path contains `name` the default of every archive MIME type
// of the extension (no text type that shares it). True when nothing matched; false when an entry is
// unreadable or a type could not be set.
bool setDefaultApplication(const QString& name, const QString& extension);

}  // namespace quova::WorkspaceAdditions
