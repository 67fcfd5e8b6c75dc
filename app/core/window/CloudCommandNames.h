// The window's cloud commands by their action names: the word a cloud goes by in them ("GoogleDrive")
// after a prefix ("saveFilesTo", "extractFilesTo", "addFilesFrom") and before a tail (":",
// "SubMenuItem:", "FromToolbarItem:"), and the account a command works with when its sender names none.
#pragma once

#include <QString>
#include <QStringList>

namespace quova::CloudCommandNames {

// The display name of the cloud the action names between the prefix and one of the tails ("" when none).
QString cloudOf(const QString& action, const QString& prefix, const QStringList& tails);
// The account of a sender without one: the cloud's first registered account, else a new identifier.
QString defaultAccount(const QString& cloudName);

}  // namespace quova::CloudCommandNames
