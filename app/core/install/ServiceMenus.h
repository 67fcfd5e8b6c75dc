// The file managers' service menus: entries named "Quova…" in $XDG_DATA_HOME's kio/servicemenus,
// nautilus/scripts and nemo/actions, put there by extracting the app folder's services.zip through the
// extract operation on the archive's own queue (the main thread does not wait for it).
#pragma once

#include <QStringList>
#include <functional>

namespace quova::ServiceMenus {

// The three folders, under the user's data folder.
QStringList folders();
// Every item of ours in them ("Quova" at the start of its name), sorted case-insensitively.
QStringList installedItems();
// Unless more than five are present: extracts `archive` into the data folder, replacing our items,
// then keeps the executable modes and dates the items a minute apart. `done` gets the outcome.
void install(const QString& archive, std::function<void(bool installed)> done = {});
void uninstall();

}  // namespace quova::ServiceMenus
