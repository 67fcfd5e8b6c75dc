// A cloud's entry is set up by the cloud widgets' account menu item; the pull-down's sub-menus are its
// children, so the ones of the last filling go with it.
#include "ui/backup/BackupCloudMenus.h"

#include "base/shell/PanelFolders.h"
#include "ui/cloud/CloudAccountMenuItem.h"

namespace quova::BackupCloudMenus {
namespace {

void addCloudEntries(QMenu* menu, const Chosen& chosen) {
  menu->addAction("Linkora...", menu, [chosen] { chosen("Linkora", QString()); });
  for (const QString& cloud : {QString("Dropbox"), QString("Google Drive"), QString("OneDrive")}) {
    QAction* item = menu->addAction(cloud + "...");
    CloudAccountMenuItem::configure(item, cloud, [chosen, cloud](const QString& id) { chosen(cloud, id); });
    // With several accounts the entry only opens its sub-menu.
    if (item->menu()) {
      item->setText(cloud);
      continue;
    }
    const QString id = item->data().toString();
    QObject::connect(item, &QAction::triggered, menu, [chosen, cloud, id] { chosen(cloud, id); });
  }
}

}  // namespace

void keepFilled(QMenu* menu, std::function<void(QMenu*)> fixed, Chosen chosen) {
  auto fill = [menu, fixed, chosen] {
    menu->clear();
    for (QMenu* sub : menu->findChildren<QMenu*>(Qt::FindDirectChildrenOnly)) sub->deleteLater();
    if (fixed) fixed(menu);
    addCloudEntries(menu, chosen);
  };
  QObject::connect(menu, &QMenu::aboutToShow, menu, fill);
  fill();
}

void keepFilledWithLocal(QMenu* menu, std::function<void(const QString&)> local, Chosen chosen) {
  auto fixed = [local](QMenu* m) {
    m->addAction("This computer...", m, [local] { local(QString()); });
    QAction* icloud = m->addAction("iCloud Drive...", m, [local] { local(PanelFolders::cloudDrivePath()); });
    icloud->setEnabled(!PanelFolders::cloudDrivePath().isEmpty());
  };
  keepFilled(menu, fixed, std::move(chosen));
}

}  // namespace quova::BackupCloudMenus
