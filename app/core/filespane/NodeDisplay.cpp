// Icons come from the MIME type of the name, cached per type; a node with a thumbnail shows it.
#include "core/filespane/NodeDisplay.h"

#include <QApplication>
#include <QHash>
#include <QStyle>
#include <QLocale>
#include <QMimeDatabase>
#include <QPixmap>

#include "base/shell/TextUtilities.h"
#include "core/filespane/QXFileNode.h"

namespace quova::NodeDisplay {

// The order of the titles must match the Column enum; an index outside 0 to 3, such as 4, gives an
// empty string.
QString columnTitle(int column) {
  static const char* const titles[] = {"Name", "Date Modified", "Size", "Kind"};
  return column >= 0 && column < ColumnCount ? QObject::tr(titles[column]) : QString();
}

namespace {
// The style's file and folder pictures, where the desktop has no icon theme.
QIcon fallbackIcon(bool folder) {
  QIcon themed = QIcon::fromTheme(folder ? "folder" : "text-x-generic");
  if (!themed.isNull()) return themed;
  // Only a QApplication has a widget style, so under a plain core or GUI application the cast is
  // null and the icon stays empty.
  if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
    return app->style()->standardIcon(folder ? QStyle::SP_DirIcon : QStyle::SP_FileIcon);
  return {};
}
}  // namespace

// The static cache has no lock, so calls must stay on one thread.
QIcon typeIcon(const QXBaseNode& node) {
  static QHash<QString, QIcon> cache;
  static const QMimeDatabase db;
  QString key;
  QString themeName;
  // A package is a folder too, but takes its icon from its name's extension, as a file does.
  if (node.isFolder() && !node.isPackage()) {
    key = themeName = "folder";
  } else {
    const QMimeType t = db.mimeTypeForFile(node.name(), QMimeDatabase::MatchExtension);
    key = t.name();
    themeName = t.iconName();
    // Names of one type share an entry: a.txt and b.txt both look up text/plain.
    if (!cache.contains(key)) {
      // Tried in order: the type's own icon, its generic icon, then the fallback, which is built
      // even when unused, though only once per type.
      QIcon icon = QIcon::fromTheme(themeName, QIcon::fromTheme(t.genericIconName(), fallbackIcon(false)));
      cache.insert(key, icon);
    }
    return cache.value(key);
  }
  // The key "folder" cannot meet a MIME name, since those contain a slash.
  if (!cache.contains(key)) cache.insert(key, QIcon::fromTheme(themeName, fallbackIcon(true)));
  return cache.value(key);
}

QVariant data(const QXBaseNode& node, int column, int role) {
  if (role == Qt::DecorationRole && column == Name) {
    if (auto* f = qobject_cast<const QXFileNode*>(&node))
      if (auto t = f->qlThumbnail(); t && !t->isNull()) return QIcon(QPixmap::fromImage(*t));
    return typeIcon(node);
  }
  if (role == Qt::ToolTipRole && column == Name) return TextUtilities::plainToolTip(node.path());
  // Editing starts from the same text that is displayed.
  if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
  switch (column) {
    case Name: return node.name();
    case DateModified: {
      const QDateTime d = node.modificationDate();
      return d.isValid() ? QLocale().toString(d, QLocale::ShortFormat) : QString("--");
    }
    case Size: return node.formattedFileSize();
    case Kind: return node.documentKind();
  }
  return {};
}

}  // namespace quova::NodeDisplay
