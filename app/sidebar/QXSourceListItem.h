// One row of the sidebar: the file it stands for, its title and picture, and for a row of a cloud
// account or a cloud item the service, the item's and its parent's ids and the account's name and
// identifier. Menu items of cloud accounts carry the account's identifier as "cloudIdentifier".
#pragma once

#include <QIcon>
#include <QObject>
#include <QString>
#include <QUrl>

namespace quova {

struct QXSourceListItem {
  QXSourceListItem() = default;
  explicit QXSourceListItem(const QUrl& url) : fileUrl(url) {}
  QUrl fileUrl;
  QString celltext;
  QIcon itemImage;
  QString cloudName, entryId, parentId, cloudAccountName, cloudAccountIdentifier;
};

// The account identifier a menu item (any object) carries; "" when none.
inline QString cloudIdentifier(const QObject* item) { return item ? item->property("cloudIdentifier").toString() : QString(); }
inline void setCloudIdentifier(QObject* item, const QString& identifier) {
  if (item) item->setProperty("cloudIdentifier", identifier);
}

}  // namespace quova
