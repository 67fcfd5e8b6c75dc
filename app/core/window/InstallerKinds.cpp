// Read in place: the archive's walk for installers looks at every entry whenever the view is updated.
#include "core/window/InstallerKinds.h"

namespace quova::InstallerKinds {

const QStringList& applicationKinds() {
  static const QStringList kinds{"appimage"};
  return kinds;
}

const QStringList& packageKinds() {
  static const QStringList kinds{"deb", "rpm", "flatpak"};
  return kinds;
}

const QStringList& all() {
  static const QStringList kinds = applicationKinds() + packageKinds();
  return kinds;
}

bool isInstaller(QStringView path) {
  if (path.isEmpty() || path.endsWith(u'/')) return false;
  const qsizetype dot = path.lastIndexOf(u'.');
  if (dot <= 0 || path[dot - 1] == u'/') return false;
  const QStringView extension = path.sliced(dot + 1);
  for (const QString& kind : all())
    if (extension.compare(kind, Qt::CaseInsensitive) == 0) return true;
  return false;
}

}  // namespace quova::InstallerKinds
