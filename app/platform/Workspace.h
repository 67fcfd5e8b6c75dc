// The desktop's workspace services: open a file or URL with its default application, reveal files in
// the file manager (org.freedesktop.FileManager1.ShowItems, else the folder opened), the file's icon,
// and moving to the trash.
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
// Moves the file to the desktop's trash; false (with the file left in place, and why in `error`) when
// it cannot.
bool moveToTrash(const QString& path, QString* trashedPath = nullptr, QString* error = nullptr);
// Tests: a check before every move to the trash; false refuses the move with its error text. An empty
// function restores the plain move.
using TrashCheck = std::function<bool(const QString& path, QString* error)>;
void setTrashCheckForTests(TrashCheck check);

}  // namespace quova::Workspace
