// Two user-defaults keys, one per kind of place.
#include "base/shell/PanelFolders.h"

#include <QDir>
#include <QStandardPaths>

#include "base/shell/ShellSettings.h"
#include "platform/UserDefaults.h"

namespace quova::PanelFolders {

// Remembers one panel folder for the cloud drive and one for everywhere else, and gives a default
// while none is stored. The choice rests on an exact match with kCloudDriveBasePath, so any other
// base path, even one without the final slash, uses the general key.
void saveDefaultDirctoryURL(const QUrl& folder, const QString& basePath) {
  UserDefaults::standard().setUrl(basePath == kCloudDriveBasePath ? "OpenPanelDefaultICloudDirKey"
                                                                  : "OpenPanelDefaultMacDirKey",
                                  folder);
}

QUrl defaultDirctoryURLWithBasePath(const QString& basePath) {
  UserDefaults& d = UserDefaults::standard();
  if (basePath == kCloudDriveBasePath) {
    const QUrl stored = d.urlForKey("OpenPanelDefaultICloudDirKey");
    if (stored.isValid() && !stored.isEmpty()) return stored;
    const QString library = ShellSettings::libraryFolder();
    // Without this check the result would be a path directly below the root.
    if (library.isEmpty()) return {};
    // cleanPath drops a trailing slash, so "/home/u/Library/" and "/home/u/Library" both give
    // "/home/u/Library/Mobile Documents/com~apple~CloudDocs/".
    return QUrl::fromLocalFile(QDir::cleanPath(library) + "/" + kCloudDriveBasePath);
  }
  const QUrl stored = d.urlForKey("OpenPanelDefaultMacDirKey");
  if (stored.isValid() && !stored.isEmpty()) return stored;
  return QUrl::fromLocalFile(QDir::homePath());
}

namespace {
QString expanded(QStandardPaths::StandardLocation location) {
  return QDir::cleanPath(QStandardPaths::writableLocation(location));
}
}  // namespace

QString desktopPath() { return expanded(QStandardPaths::DesktopLocation); }
QString documentsPath() { return expanded(QStandardPaths::DocumentsLocation); }
QString downloadsPath() { return expanded(QStandardPaths::DownloadLocation); }

// Gives the cloud drive itself and does not look at the folder stored for panels.
QString cloudDrivePath() {
  const QString library = ShellSettings::libraryFolder();
  if (library.isEmpty()) return {};
  return QDir::cleanPath(library) + "/" + kCloudDriveBasePath;
}

}  // namespace quova::PanelFolders
