// One row of the sidebar: the file it stands for, its title and the name of its picture, and for a row
// of a recent cloud archive or a cloud account the cloud's name, the archive's and its folder's entry
// ids and the account's name and identifier. Menu items of cloud accounts carry the account's
// identifier as "cloudIdentifier".
#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariant>

namespace quova {

struct QXSourceListItem {
  QXSourceListItem() = default;
  explicit QXSourceListItem(const QUrl& url) : fileUrl(url) {}
  QUrl fileUrl;
  QString celltext;
  QString itemImage;  // "SidebarHomeFolder", "share-menu-dropbox", ...
  QString cloudName, entryId, parentId, cloudAccountName, cloudAccountIdentifier;
};

// The account identifier a menu item (any object) carries; "" when none.
inline QString cloudIdentifier(const QObject* item) { return item ? item->property("cloudIdentifier").toString() : QString(); }
inline void setCloudIdentifier(QObject* item, const QString& identifier) {
  if (item) item->setProperty("cloudIdentifier", identifier);
}

}  // namespace quova
