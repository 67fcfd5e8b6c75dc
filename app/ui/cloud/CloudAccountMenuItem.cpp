// The sub-menu belongs to the item's own menu when it has one, so it goes with it.
#include "ui/cloud/CloudAccountMenuItem.h"

#include <QAction>
#include <QMenu>

#include "core/cloud/QXSingletonCloudServiceDictionary.h"

namespace quova::CloudAccountMenuItem {

void configure(QAction* item, const QString& cloudName, std::function<void(const QString&)> choose) {
  using Registry = QXSingletonCloudServiceDictionary;
  const QStringList ids = Registry::getInstance().getMutliCloudIdentifierDictionary().value(cloudName).toStringList();
  if (QMenu* old = item->menu()) {
    item->setMenu(nullptr);
    old->deleteLater();
  }
  if (ids.size() <= 1) {
    item->setData(ids.isEmpty() ? Registry::generateAccountIdentiferWithCloudName(cloudName) : ids.first());
    return;
  }
  item->setMenu(accountsMenu(ids, item->text(), qobject_cast<QWidget*>(item->parent()), std::move(choose)));
  item->setData(QString());
}

QMenu* accountsMenu(const QStringList& identifiers, const QString& title, QWidget* parent,
                    std::function<void(const QString&)> choose) {
  auto* menu = new QMenu(title, parent);
  for (const QString& id : identifiers) {
    QAction* a = menu->addAction(QXSingletonCloudServiceDictionary::getCloudAccountEmailWithAccountIdentifier(id));
    a->setData(id);
    QObject::connect(a, &QAction::triggered, a, [choose, id] {
      if (choose) choose(id);
    });
  }
  return menu;
}

}  // namespace quova::CloudAccountMenuItem
