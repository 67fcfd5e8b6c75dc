// Places and values of this installation that the shell reads from the user defaults, with the values
// they have when nobody set them: the installed location (what the desktop build calls its applications
// folder bundle), the user's Library folder (unset: the branches without one apply), the product's web
// host, the system configuration folder, and the OAuth clients, which come from the build configuration.
#pragma once

#include <QString>

namespace quova::ShellSettings {

// "QuovaInstalledLocation", by default ~/.local/opt/Quova.
QString installedLocation();
// "QuovaLibraryFolder"; empty when unset.
QString libraryFolder();
// "QuovaWebHost", by default the build's QUOVA_WEB_HOST (empty: no host of ours, the network as a whole).
QString webHost();
// "QuovaKnowledgeBaseLocation", by default the build's QUOVA_KB_LOCATION: the knowledge-base page the
// product's web host forwards to.
QString knowledgeBaseLocation();
// "QuovaSystemConfigFolder", by default /etc/quova.
QString systemConfigFolder();
// The folder of the running program's own layout (bin/.. of the executable).
QString bundlePath();
// The quova that schedules start: the installed one when it is there, else the running program.
QString scheduledProgram();

QString dropboxClientId();
QString dropboxClientSecret();
QString googleClientId();
QString googleClientSecret();
QString oneDriveClientId();
QString oneDriveClientSecret();
// The redirect schemes of the sign-ins: "db-" with the Dropbox key, the reversed Google client id.
QString dropboxRedirectScheme();
QString googleRedirectScheme();

}  // namespace quova::ShellSettings
