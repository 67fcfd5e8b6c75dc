// The cloud entries of the job wizard's pull-downs (items to add, the zip's folder, the copy's folder,
// the log's folder): Linkora, then Dropbox, Google Drive and OneDrive with their accounts. A cloud
// with no account offers a new identifier (its picker then signs in), one account its identifier, and
// several a submenu of their e-mail addresses (the entry itself does nothing). The entries are made
// again each time the menu opens, so they follow accounts added or removed meanwhile.
#pragma once

#include <QMenu>
#include <QString>
#include <functional>

namespace quova::BackupCloudMenus {

using Chosen = std::function<void(const QString& cloudName, const QString& identifier)>;
// Clears the menu and fills it again with `fixed` (the entries before the clouds) and the clouds,
// every time it is about to show, and once now.
void keepFilled(QMenu* menu, std::function<void(QMenu*)> fixed, Chosen chosen);
// keepFilled with "This computer..." and "iCloud Drive..." (enabled while a Library folder is set) before
// the clouds; `local` gets the folder its panel starts in ("" for the panel's own, else iCloud Drive's).
void keepFilledWithLocal(QMenu* menu, std::function<void(const QString& directory)> local, Chosen chosen);

}  // namespace quova::BackupCloudMenus
