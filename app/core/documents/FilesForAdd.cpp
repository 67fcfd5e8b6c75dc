// The taken names are compared as the folder compares them (exactly), so two files of one name give
// one copy and one left-out file rather than a copy listed twice.
#include "core/documents/FilesForAdd.h"

#include <QFileInfo>
#include <QSet>

#include "base/shell/PathUtilities.h"
#include "base/shell/TemporaryFolders.h"
#include "core/documents/QXFilterOperation.h"

namespace quova {

FilesForAdd copyFilesForAdd(const QStringList& files, const std::optional<QVariantMap>& filter) {
  FilesForAdd out;
  out.folder = TemporaryFolders::pathForTemporaryFolderWithTemplate("qvFO.XXXXXX");
  if (out.folder.isEmpty()) {
    out.leftOut = files;
    return out;
  }
  QStringList copies;
  QSet<QString> taken;
  for (const QString& path : files) {
    const QString name = QFileInfo(path).fileName();
    const QString copy = out.folder + "/" + name;
    if (name.isEmpty() || taken.contains(name) || !PathUtilities::copyItem(path, copy)) {
      out.leftOut << path;
      continue;
    }
    taken.insert(name);
    copies << copy;
  }
  if (filter) {
    QXFilterOperation op;
    op.setFilter(*filter);
    op.filterFiles(copies);
  }
  for (const QString& c : copies)
    if (QFileInfo::exists(c) || QFileInfo(c).isSymLink()) out.copies << c;
  return out;
}

std::optional<QVariantMap> storedFilterAt(qint64 index) {
  const QVariantList filters = QXFilterOperation::filterList();
  if (index < 0 || index >= filters.size()) return std::nullopt;
  return filters.at(int(index)).toMap();
}

}  // namespace quova
