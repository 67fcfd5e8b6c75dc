// The menu item of a cloud that may have several accounts (the "MultiCloudIdentifiers" of the cloud
// registry): with no account it carries a new account identifier, with one that account's; with several
// it gets a sub-menu with one item per account, titled with its e-mail address, and carries none itself.
// The identifier is the item's data.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QAction;
class QMenu;
class QWidget;

namespace quova::CloudAccountMenuItem {

// Sets the item up afresh (a sub-menu made before goes); a sub-menu item calls `choose` with its account.
void configure(QAction* item, const QString& cloudName, std::function<void(const QString& identifier)> choose);

// A menu of the accounts, one item per identifier titled with its e-mail address and carrying it as its
// data; an item calls `choose` with its account.
QMenu* accountsMenu(const QStringList& identifiers, const QString& title, QWidget* parent,
                    std::function<void(const QString& identifier)> choose);

}  // namespace quova::CloudAccountMenuItem
