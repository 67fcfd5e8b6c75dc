// A name's extension is greyed only when it is one of the archive extensions, matched exactly and
// only after the last "/".
#include "core/window/FileNameStyle.h"

#include <QStringList>

namespace quova {

int grayExtensionStart(const QString& name) {
  static const QStringList kArchive{"zip", "zipx", "lha", "lzh", "rar", "7z",  "gz",  "tgz", "tar", "z",
                                    "tz",  "taz",  "xz",  "txz", "bz",  "bz2", "tbz", "tbz2", "vhd", "vmdk"};
  const int dot = int(name.lastIndexOf('.'));
  if (dot < 0 || name.indexOf('/', dot) >= 0) return -1;
  return kArchive.contains(name.mid(dot + 1), Qt::CaseSensitive) ? dot : -1;
}

}  // namespace quova
