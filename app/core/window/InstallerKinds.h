// The kinds of installer an archive may hold, by file extension (case aside): the application kind
// "appimage", which runs as it stands, and the packages "deb", "rpm" and "flatpak", which a package
// tool installs. Anything else, folders included, is an ordinary entry.
#pragma once

#include <QString>
#include <QStringList>

namespace quova::InstallerKinds {

const QStringList& applicationKinds();
const QStringList& packageKinds();
// Every kind: the application kind first, then the packages.
const QStringList& all();
// Whether the entry path (a folder's ends in "/") names an installer: a file of one of the kinds.
bool isInstaller(QStringView path);

}  // namespace quova::InstallerKinds
