// The folder an open or save panel starts in: the last one chosen while browsing the cloud-drive base
// path ("Mobile Documents/com~apple~CloudDocs/" below the Library folder) or anywhere else.
#pragma once

#include <QUrl>

namespace quova::PanelFolders {

inline const QString kCloudDriveBasePath = QStringLiteral("Mobile Documents/com~apple~CloudDocs/");

void saveDefaultDirctoryURL(const QUrl& folder, const QString& basePath);
// Empty when the cloud drive is asked for and no Library folder is set.
QUrl defaultDirctoryURLWithBasePath(const QString& basePath);

// The user's standard folders (xdg-user-dirs), and the cloud drive below the Library folder ("" when no
// Library folder is set), as the unzip destinations name them.
QString desktopPath();
QString documentsPath();
QString downloadsPath();
QString cloudDrivePath();

}  // namespace quova::PanelFolders
