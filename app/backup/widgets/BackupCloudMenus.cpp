// The accounts come from the registry's identifier table and their e-mail addresses.
#include "backup/widgets/BackupCloudMenus.h"

#include "cloud/QXSingletonCloudServiceDictionary.h"
#include "shell/PanelFolders.h"

namespace quova::BackupCloudMenus {

using Registry = QXSingletonCloudServiceDictionary;

// Fills menus with cloud accounts and reports a pick through one callback, as cloud name and
// account identifier. keepFilled rebuilds its menu before each showing, so accounts added or
// removed meanwhile are reflected, and keepFilledWithLocal puts the local choices in front.
QStringList accountsOf(const QString& cloudName) {
  return Registry::getInstance().getMutliCloudIdentifierDictionary().value(cloudName).toStringList();
}

void addCloudEntries(QMenu* menu, const Chosen& chosen) {
  menu->addAction("Linkora...", menu, [chosen] { chosen("Linkora", QString()); });
  for (const QString& cloud : {QString("Dropbox"), QString("Google Drive"), QString("OneDrive")}) {
    const QStringList ids = accountsOf(cloud);
    // With no account the entry carries a generated identifier, and with one it carries that
    // account's. From two on, a submenu lists them by e-mail address.
    if (ids.size() < 2) {
      const QString id = ids.isEmpty() ? Registry::generateAccountIdentiferWithCloudName(cloud) : ids.first();
      QAction* a = menu->addAction(cloud + "...", menu, [chosen, cloud, id] { chosen(cloud, id); });
      a->setData(id);
      continue;
    }
    QMenu* sub = menu->addMenu(cloud);
    sub->menuAction()->setData(QString());
    for (const QString& id : ids) {
      QAction* a = sub->addAction(Registry::getCloudAccountEmailWithAccountIdentifier(id), menu,
                                  [chosen, cloud, id] { chosen(cloud, id); });
      a->setData(id);
    }
  }
}

void keepFilled(QMenu* menu, std::function<void(QMenu*)> fixed, Chosen chosen) {
  // Captures by value because the connection outlives this call; with menu as its context, it ends
  // when the menu is destroyed.
  auto fill = [menu, fixed, chosen] {
    menu->clear();
    if (fixed) fixed(menu);
    addCloudEntries(menu, chosen);
  };
  QObject::connect(menu, &QMenu::aboutToShow, menu, fill);
  // Filled once now, so the entries exist before the first showing.
  fill();
}

void keepFilledWithLocal(QMenu* menu, std::function<void(const QString&)> local, Chosen chosen) {
  auto fixed = [local](QMenu* m) {
    m->addAction("This computer...", m, [local] { local(QString()); });
    QAction* icloud = m->addAction("iCloud Drive...", m, [local] { local(PanelFolders::cloudDrivePath()); });
    // An empty path is what "This computer" passes, so without a cloud folder this entry would act
    // like that one.
    icloud->setEnabled(!PanelFolders::cloudDrivePath().isEmpty());
  };
  keepFilled(menu, fixed, std::move(chosen));
}

}  // namespace quova::BackupCloudMenus
