// The menu item of a cloud that may have several accounts (the "MultiCloudIdentifiers" of the cloud
// registry): with no account it carries a new account identifier, with one that account's; with several
// it gets a sub-menu with one item per account, titled with its e-mail address, and carries none itself.
// The identifier is the item's data.
#pragma once

#include <QString>
#include <functional>

class QAction;

namespace quova::CloudAccountMenuItem {

// Sets the item up afresh (a sub-menu made before goes); a sub-menu item calls `choose` with its account.
void configure(QAction* item, const QString& cloudName, std::function<void(const QString& identifier)> choose);

}  // namespace quova::CloudAccountMenuItem
