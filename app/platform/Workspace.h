// The desktop's workspace services: open a file or URL with its default application, reveal files in
// the file manager (org.freedesktop.FileManager1.ShowItems, else the folder opened), the file's icon,
// and moving to the trash of the freedesktop.org Trash specification: the user's trash in the XDG data
// folder for items on its file system, else the trash at the top of the item's own file system.
#pragma once

#include <QDBusConnection>
#include <QIcon>
#include <QStringList>
#include <functional>

namespace quova::Workspace {

bool openUrl(const QUrl& url);
// Asks the file manager on the bus to show the files selected, and opens their folder when none answers.
// Returns at once (false only for no paths): the answer comes to the calling thread's event loop, as a
// file manager started for the call can take seconds.
bool revealInFileManager(const QStringList& paths, QDBusConnection bus = QDBusConnection::sessionBus());
QIcon iconForFile(const QString& path);
// Moves the item (a link itself, never what it leads to) to the desktop's trash, making the trash's
// folders (mode 0700) as needed; false (with the item left in place, and why in `error`) when it
// cannot: errno is then EXDEV when the item's file system has no trash Quova may use.
bool moveToTrash(const QString& path, QString* trashedPath = nullptr, QString* error = nullptr);
// The same for a path as the file system's bytes (a name need not be valid text).
bool moveToTrash(const QByteArray& localPath, QByteArray* trashedPath, QString* error);
// Tests: a check before every move to the trash; false refuses the move with its error text. An empty
// function restores the plain move.
using TrashCheck = std::function<bool(const QString& path, QString* error)>;
void setTrashCheckForTests(TrashCheck check);

}  // namespace quova::Workspace
