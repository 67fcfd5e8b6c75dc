// The OAuth values are compile definitions from CMake cache variables (empty unless the builder sets
// them), so no client secret lives in the repository.
#include "base/shell/ShellSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include "platform/UserDefaults.h"

#ifndef QUOVA_WEB_HOST
// Supplies the shell's locations, hosts and OAuth client values. Getters that can be overridden go
// through setting, which prefers the user defaults to a compile definition or built-in path.
// Values are looked up at each call, so a changed setting shows at the next one. The redirect
// schemes are derived from the client ids and follow an overridden id.
#define QUOVA_WEB_HOST ""
#endif
#ifndef QUOVA_KB_LOCATION
#define QUOVA_KB_LOCATION ""
#endif
#ifndef QUOVA_DROPBOX_KEY
#define QUOVA_DROPBOX_KEY ""
#endif
#ifndef QUOVA_DROPBOX_SECRET
#define QUOVA_DROPBOX_SECRET ""
#endif
#ifndef QUOVA_GOOGLE_CLIENT_ID
#define QUOVA_GOOGLE_CLIENT_ID ""
#endif
#ifndef QUOVA_GOOGLE_SECRET
#define QUOVA_GOOGLE_SECRET ""
#endif
#ifndef QUOVA_ONEDRIVE_ID
#define QUOVA_ONEDRIVE_ID ""
#endif
#ifndef QUOVA_ONEDRIVE_SECRET
#define QUOVA_ONEDRIVE_SECRET ""
#endif

namespace quova::ShellSettings {
namespace {

// A stored empty string counts as not set, so a setting cannot blank out its fallback.
QString setting(const char* key, const QString& fallback) {
  const QString v = UserDefaults::standard().stringForKey(QString::fromLatin1(key));
  return v.isEmpty() ? fallback : v;
}

}  // namespace

QString installedLocation() { return setting("QuovaInstalledLocation", QDir::homePath() + "/.local/opt/Quova"); }
// Has no fallback: an empty result means that no folder is set, and callers must test for it
// before building a path.
QString libraryFolder() { return setting("QuovaLibraryFolder", QString()); }
QString webHost() { return setting("QuovaWebHost", QStringLiteral(QUOVA_WEB_HOST)); }
QString knowledgeBaseLocation() { return setting("QuovaKnowledgeBaseLocation", QStringLiteral(QUOVA_KB_LOCATION)); }
QString systemConfigFolder() { return setting("QuovaSystemConfigFolder", QStringLiteral("/etc/quova")); }

QString bundlePath() {
  const QString dir = QCoreApplication::applicationDirPath();
  // cleanPath folds the ".." in the text: "/opt/Quova/bin" gives "/opt/Quova".
  return QDir::cleanPath(dir + "/..");
}

QString scheduledProgram() {
  const QString installed = QDir::cleanPath(installedLocation() + "/bin/quova");
  // Prefers the installed copy and falls back to the running program when that file is missing or
  // not executable.
  return QFileInfo(installed).isExecutable() ? installed : QCoreApplication::applicationFilePath();
}

QString dropboxClientId() { return setting("QuovaDropboxClientId", QStringLiteral(QUOVA_DROPBOX_KEY)); }
// Reads no user setting, unlike the id, so overriding the id leaves the secret as built.
QString dropboxClientSecret() { return QStringLiteral(QUOVA_DROPBOX_SECRET); }
QString googleClientId() { return setting("QuovaGoogleClientId", QStringLiteral(QUOVA_GOOGLE_CLIENT_ID)); }
QString googleClientSecret() { return QStringLiteral(QUOVA_GOOGLE_SECRET); }
QString oneDriveClientId() { return setting("QuovaOneDriveClientId", QStringLiteral(QUOVA_ONEDRIVE_ID)); }
QString oneDriveClientSecret() { return QStringLiteral(QUOVA_ONEDRIVE_SECRET); }

QString dropboxRedirectScheme() {
  const QString key = dropboxClientId();
  // Without a key there is no scheme at all, rather than a bare "db-".
  return key.isEmpty() ? QString() : "db-" + key;
}

QString googleRedirectScheme() {
  // "NNN-xxxx.apps.googleusercontent.com" redirects to "com.googleusercontent.apps.NNN-xxxx".
  const QString id = googleClientId();
  if (id.isEmpty()) return {};
  QStringList parts = id.split('.');
  // Only the order of the dot-separated parts changes; the hyphen within a part stays, and an id
  // without dots comes back unchanged.
  std::reverse(parts.begin(), parts.end());
  return parts.join('.');
}

}  // namespace quova::ShellSettings
