// Icons are looked up once per icon name.
#include "ui/window/EntryItemDelegate.h"

#include <QApplication>
#include <QHash>
#include <QStyle>

#include "core/window/EntryModels.h"

namespace quova {

// Sets the first column's icon after the base class has filled the option; other columns keep the
// base result.
void EntryItemDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
  QStyledItemDelegate::initStyleOption(option, index);
  if (index.column() != 0) return;
  static QHash<QString, QIcon> icons;
  const QString name = index.data(IconNameRole).toString();
  const bool folder = index.data(IsFolderRole).toBool();
  // The slash keeps a folder and a file with the same icon name apart, since their fallbacks
  // differ: "zip/" and "zip".
  const QString key = name + (folder ? "/" : "");
  auto it = icons.find(key);
  if (it == icons.end()) {
    const QIcon fallback = QApplication::style()->standardIcon(folder ? QStyle::SP_DirIcon : QStyle::SP_FileIcon);
    it = icons.insert(key, name.isEmpty() ? fallback : QIcon::fromTheme(name, fallback));
  }
  option->icon = *it;
  option->features |= QStyleOptionViewItem::HasDecoration;
}

}  // namespace quova
