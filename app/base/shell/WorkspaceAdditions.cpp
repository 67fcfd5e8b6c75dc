// MIME types of an extension come from the MIME registry (its archive types for setting a default, the
// first for listing), so the answers follow the desktop's own type declarations.
#include "base/shell/WorkspaceAdditions.h"

#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>

#include "platform/DesktopApplications.h"
#include "platform/MimeRegistry.h"
#include "platform/UserDefaults.h"

namespace quova::WorkspaceAdditions {
namespace {

QString baseName(const QString& entryPath) {
  QString n = QFileInfo(entryPath).fileName();
  if (n.endsWith(".desktop")) n.chop(8);
  return n;
}

}  // namespace

const QStringList& sampleExtensions() {
  static const QStringList e = {"zip", "zipx", "lha", "lzh", "rar", "7z",  "gz",  "tgz", "tar", "z",
                                "tz",  "taz",  "bz",  "bz2", "tbz", "tbz2", "xz", "txz", "vhd", "vmdk"};
  return e;
}

QString ownDesktopEntryPath() {
  const QString set = UserDefaults::standard().stringForKey("QuovaDesktopEntry");
  if (!set.isEmpty()) return set;
  QString data = qEnvironmentVariable("XDG_DATA_HOME");
  if (!data.startsWith('/')) data = QDir::homePath() + "/.local/share";
  return data + "/applications/quova.desktop";
}

std::optional<QStringList> applicationListForFileExtension(const QString& extension) {
  if (!sampleExtensions().contains(extension.toLower())) return std::nullopt;
  return applicationListForFileExtension(extension, DesktopApplications::entries());
}

std::optional<QStringList> applicationListForFileExtension(const QString& extension, const QList<DesktopEntry>& entries) {
  if (!sampleExtensions().contains(extension.toLower())) return std::nullopt;
  QStringList out;
  for (const auto& e : DesktopApplications::applicationsForMimeType(MimeRegistry::typeForExtension(extension), entries))
    out << e.path;
  out << ownDesktopEntryPath();
  return out;
}

QString defaultApplicationForFileExtension(const QString& extension) {
  const auto e = DesktopApplications::defaultApplicationForMimeType(MimeRegistry::typeForExtension(extension));
  return e ? e->path : QString();
}

QString defaultApplicationNameForFileExtension(const QString& extension) {
  const QString path = defaultApplicationForFileExtension(extension);
  return path.isEmpty() ? QString() : baseName(path);
}

QString defaultApplicationNameForFileExtension(const QString& extension, const QList<DesktopEntry>& entries) {
  const auto e = DesktopApplications::defaultApplicationForMimeType(MimeRegistry::typeForExtension(extension), entries);
  return e ? baseName(e->path) : QString();
}

QIcon smallIconForFile(const QString& path) {
  if (path.endsWith(".desktop")) {
    const auto e = DesktopApplications::entryForPath(path);
    if (e && !e->icon.isEmpty()) {
      const QIcon themed = QIcon::fromTheme(e->icon);
      if (!themed.isNull()) return themed;
    }
  }
  static QFileIconProvider provider;
  return provider.icon(QFileInfo(path));
}

bool setDefaultApplication(const QString& name, const QString& extension) {
  const QStringList list = applicationListForFileExtension(extension).value_or(QStringList());
  QString chosen;
  for (const QString& p : list) {
    if (p.contains(name)) {
      chosen = p;
      break;
    }
  }
  if (chosen.isEmpty()) return true;
  if (!QFileInfo::exists(chosen)) return false;
  const QString id = QFileInfo(chosen).fileName();
  bool ok = true;
  for (const QString& t : MimeRegistry::archiveTypesForExtension(extension))
    ok = DesktopApplications::setDefaultApplicationForMimeType(t, id) && ok;
  return ok;
}

}  // namespace quova::WorkspaceAdditions
